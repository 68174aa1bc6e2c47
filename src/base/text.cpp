/*
 * Turns typed text into numbers and compares ASCII text. TextToInt reads UTF-8 one code point at a
 * time, folding full-width forms so that a digit such as ５ reads as 5, and stops at the first
 * character that cannot continue the number. NumberInRange is the strict counterpart: it refuses
 * anything but a whole ASCII number inside the range. The case and blank helpers touch ASCII bytes
 * only, so multibyte UTF-8 passes through unchanged.
 */
#include "base/text.h"

#include <algorithm>
#include <limits>

namespace xj {
namespace {

// Decodes one UTF-8 character at `pos`; returns its code point and advances
// `pos`. A malformed byte decodes as itself so that it simply ends a number.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  // The lead byte gives the count of continuation bytes; ASCII and a stray continuation byte count
  // as one byte.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text also decodes as its lead byte.
  if (extra == 0 || pos + extra >= s.size()) {
    ++pos;
    return lead;
  }
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return lead;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

// Full-width ASCII forms and the ideographic space fold to ASCII.
char32_t FoldFullWidth(char32_t cp) {
  // The full-width block mirrors ASCII 0x21–0x7E in order: U+FF10 gives 0xFF10 - 0xFF01 + 0x21 =
  // 0x30, the digit 0.
  if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFF01 + 0x21;
  if (cp == 0x3000) return U' ';
  return cp;
}

}  // namespace

int32_t TextToInt(std::string_view text) {
  size_t pos = 0;
  char32_t cp = 0;
  const auto next = [&]() {
    // Zero marks the end of the text and ends every loop below.
    cp = pos < text.size() ? FoldFullWidth(NextCodePoint(text, pos)) : 0;
    return cp;
  };
  next();
  while (cp == U' ') next();
  bool negative = false;
  if (cp == U'+' || cp == U'-') {
    negative = cp == U'-';
    next();
  }
  int64_t value = 0;
  // Clamping at 2^31 rather than INT32_MAX lets "-2147483648" come out exact after negation, while
  // a positive 2147483648 is cut back to INT32_MAX below.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (cp >= U'0' && cp <= U'9') {
    value = std::min(kLimit, value * 10 + (cp - U'0'));
    next();
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::optional<int32_t> NumberInRange(std::string_view text, int32_t minimum, int32_t maximum) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Ten digits hold any int32 and keep the int64 sum from overflowing.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < minimum || value > maximum) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string IntToText(int64_t value) { return std::to_string(value); }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace xj
