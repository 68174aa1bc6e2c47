// GBK conversion through iconv, for the native build.
#include <iconv.h>

#include "base/gbk.h"

namespace xj {
namespace {

// Runs one iconv pass from `from` to `to` and a flush; `out` is cleared first and filled only on
// full success, and empty input succeeds with empty output.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes per input byte plus slack covers either direction, so one call converts
  // everything.
  std::string buffer(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buffer.data();
  size_t dstLeft = buffer.size();
  const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  const size_t flushed = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  iconv_close(cd);
  // An error in the pass or the flush, or any byte left unconverted, fails the whole run.
  if (done == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out.assign(buffer.data(), buffer.size() - dstLeft);
  return true;
}

}  // namespace

bool StrictGbkToUtf8(std::string_view gbk, std::string& out) { return Convert("UTF-8", "CP936", gbk, out); }
bool StrictUtf8ToGbk(std::string_view utf8, std::string& out) { return Convert("CP936", "UTF-8", utf8, out); }

}  // namespace xj
