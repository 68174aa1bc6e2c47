// GBK conversion through the code-page API (code page 936 is there on
// every Windows, whatever the system code page).
#include <windows.h>

#include "base/gbk.h"

namespace xj {
namespace {
constexpr UINT kGbk = 936;

// Decodes in two passes, a sizing call and then a filling one; MB_ERR_INVALID_CHARS makes any byte
// sequence that is invalid in `codePage` fail the call, so bad input gives false instead of
// U+FFFD.
bool ToWide(UINT codePage, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(n);
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out.data(), n) == n;
}

bool FromWide(UINT codePage, std::wstring_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  const bool utf8 = codePage == CP_UTF8;
  // WC_ERR_INVALID_CHARS is accepted only with UTF-8, where it refuses lone surrogates; for GBK,
  // WC_NO_BEST_FIT_CHARS stops lookalike substitutions and usedDefault reports a character with no
  // GBK form.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  // The used-default argument must be null for UTF-8, or the API rejects the call.
  BOOL* usedDefaultArg = utf8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, usedDefaultArg);
  if (n <= 0 || usedDefault) return false;
  out.resize(n);
  return WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr, usedDefaultArg) == n &&
         !usedDefault;
}

}  // namespace

bool StrictGbkToUtf8(std::string_view gbk, std::string& out) {
  std::wstring wide;
  return ToWide(kGbk, gbk, wide) && FromWide(CP_UTF8, wide, out);
}

bool StrictUtf8ToGbk(std::string_view utf8, std::string& out) {
  std::wstring wide;
  return ToWide(CP_UTF8, utf8, wide) && FromWide(kGbk, wide, out);
}

}  // namespace xj
