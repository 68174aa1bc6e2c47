// What the bulletin's text may hold: UTF-8 whose every character GB2312
// can encode. The set comes from iconv's "GB2312", built into the program.
#pragma once
#include <string>
#include <string_view>

namespace xj {

bool IsGb2312Character(char32_t c);

// The body as text when it is valid UTF-8 and GB2312 holds every
// character, cut at the first NUL; empty otherwise (all or nothing).
std::string Gb2312CheckedText(std::string_view body);

}  // namespace xj
