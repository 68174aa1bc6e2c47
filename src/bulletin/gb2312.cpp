#include "bulletin/gb2312.h"

#include <cstdint>

namespace xj {

extern const uint64_t kGb2312Bitmap[1024];

bool IsGb2312Character(char32_t c) {
  if (c == 0) return true;
  return c < 0x10000 && (kGb2312Bitmap[c / 64] >> (c % 64) & 1);
}

namespace {

// Decodes one strict UTF-8 character; false on a malformed, overlong,
// surrogate or cut-off sequence.
bool NextCharacter(std::string_view s, size_t& pos, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  int extra;
  char32_t minimum;
  if (lead < 0x80) {
    c = lead;
    ++pos;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, minimum = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, minimum = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, minimum = 0x10000, c = lead & 0x07;
  } else {
    return false;
  }
  if (s.size() - pos <= static_cast<size_t>(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    c = c << 6 | (byte(pos + i) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  pos += extra + 1;
  return true;
}

}  // namespace

std::string Gb2312CheckedText(std::string_view body) {
  size_t end = body.size();
  for (size_t pos = 0; pos < body.size();) {
    const size_t start = pos;
    char32_t c;
    if (!NextCharacter(body, pos, c) || !IsGb2312Character(c)) return {};
    if (c == 0 && end == body.size()) end = start;
  }
  return std::string(body.substr(0, end));
}

}  // namespace xj
