// UTF-8 <-> UTF-16 at the Win32 boundary. Never keep a pointer into a
// temporary result.
#pragma once
#include <string>
#include <string_view>

namespace xj {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace xj
