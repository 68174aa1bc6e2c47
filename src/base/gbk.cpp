#include "base/gbk.h"

namespace xj {
namespace {

// Length of the GBK character starting at `pos`: 2 for a lead byte with a
// valid trail byte, otherwise 1.
size_t GbkCharLength(std::string_view s, size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x81 || lead > 0xFE || pos + 1 >= s.size()) return 1;
  const auto trail = static_cast<unsigned char>(s[pos + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  std::string out;
  if (!StrictUtf8ToGbk(utf8, out)) return std::nullopt;
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  if (StrictGbkToUtf8(gbk, out)) return out;
  out.clear();
  for (size_t pos = 0; pos < gbk.size();) {
    const size_t len = GbkCharLength(gbk, pos);
    std::string one;
    if (StrictGbkToUtf8(gbk.substr(pos, len), one)) {
      out += one;
    } else {
      out += "\xEF\xBF\xBD";
      if (len == 2) {
        // The trail byte may start a character of its own.
        pos += 1;
        continue;
      }
    }
    pos += len;
  }
  return out;
}

}  // namespace xj
