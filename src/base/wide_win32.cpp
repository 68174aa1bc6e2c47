/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page API in two passes: the first call
 * sizes the output, the second fills it.
 */
#include "base/wide_win32.h"

#include <windows.h>

namespace xj {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // No error flag is passed, so malformed input is converted rather than refused.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace xj
