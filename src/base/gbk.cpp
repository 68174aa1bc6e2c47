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
  // Runs of characters convert together; a run that fails is halved until
  // the failing character stands alone, so a long text with a few bad
  // bytes costs a few conversions per bad byte, not one per character.
  size_t run = 1;
  for (size_t pos = 0; pos < gbk.size();) {
    size_t end = pos, count = 0;
    while (end < gbk.size() && count < run) {
      end += GbkCharLength(gbk, end);
      ++count;
    }
    std::string part;
    if (StrictGbkToUtf8(gbk.substr(pos, end - pos), part)) {
      out += part;
      pos = end;
      run *= 2;
      continue;
    }
    if (count > 1) {
      run = count / 2;
      continue;
    }
    out += "\xEF\xBF\xBD";
    // A lead byte whose trail byte may start a character of its own.
    pos += 1;
    run = 1;
  }
  return out;
}

}  // namespace xj
