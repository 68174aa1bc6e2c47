// Text rules shared by every part of the program. All text is UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xj {

// The program's text-to-number rule: full-width forms count as their ASCII
// forms (the ideographic space as a space); leading spaces are skipped, an
// optional sign and the digits after it are taken, anything else ends the
// number; no digits gives 0. Out-of-range values saturate.
int32_t TextToInt(std::string_view text);

// The number the whole text is (blanks around it allowed, an optional
// sign, ASCII digits only) when it lies from `minimum` to `maximum`;
// nullopt for anything else, so that a damaged value can fall back.
std::optional<int32_t> NumberInRange(std::string_view text, int32_t minimum, int32_t maximum);

// Decimal text of a number, "-" in front when negative.
std::string IntToText(int64_t value);

// Lower-cases ASCII letters only; every other byte is kept.
std::string AsciiLower(std::string_view text);

// Case-insensitive equality over ASCII letters only.
bool AsciiEqualNoCase(std::string_view a, std::string_view b);

// Removes ASCII spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);

bool EndsWith(std::string_view text, std::string_view tail);

}  // namespace xj
