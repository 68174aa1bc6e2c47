// ID-number text rules.
#pragma once
#include <string>
#include <string_view>

namespace xj {

// The first "x" or "X" becomes "X"; nothing else changes. UTF-8 never
// hides an ASCII letter inside a character, so a byte search is a
// character search.
std::string UpperFirstX(std::string_view id);

}  // namespace xj
