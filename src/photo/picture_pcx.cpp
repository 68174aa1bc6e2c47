// PCX: run-length encoded planes; 1-bit, 16-colour, 256-colour (palette at
// the end) and 24- or 32-bit pictures.
#include <vector>

#include "photo/picture_decoders.h"

namespace xj::decode {

// This reads the 128-byte header: encoding at 2, bits per plane at 3, window corners at 4 to 11,
// plane count at 65 and bytes per plane line at 66. A window from x 0 to 639 is 640 wide.
PictureResult Pcx(Bytes bytes) {
  if (bytes.size() < 128) return std::nullopt;
  const uint8_t* h = bytes.data();
  const bool rle = h[2] == 1;
  const int bits = h[3];
  const int64_t width = int64_t{Le16(h + 8)} - Le16(h + 4) + 1;
  const int64_t height = int64_t{Le16(h + 10)} - Le16(h + 6) + 1;
  const int planes = h[65];
  const size_t lineBytes = Le16(h + 66);
  const bool known =
      (bits == 1 && (planes == 1 || planes == 4)) || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
  // Each plane line must hold a whole row, so lineBytes * 8 must be at least width * bits.
  if (!known || lineBytes == 0 || width <= 0 || lineBytes * 8 < static_cast<size_t>(width) * bits) return std::nullopt;
  auto picture = NewPicture(width, height);
  if (!picture) return Refused(width, height);

  // 256 colours sit after the image, behind the byte 12.
  const uint8_t* palette = h + 16;
  if (bits == 8 && planes == 1) {
    // The file must end with the byte 12 followed by 768 palette bytes. The other indexed kinds
    // use the 16-colour palette at header offset 16.
    if (bytes.size() < 128 + 769 || bytes[bytes.size() - 769] != 12) return std::nullopt;
    palette = bytes.data() + bytes.size() - 768;
  }

  const size_t scan = lineBytes * planes;
  std::vector<uint8_t> line(scan);
  size_t at = 128;
  for (int y = 0; y < picture->height; ++y) {
    // All planes of a row decode into line. A run longer than what is left of the row is cut there
    // and not carried into the next row.
    for (size_t filled = 0; filled < scan;) {
      if (at >= bytes.size()) return std::nullopt;
      uint8_t value = bytes[at++];
      size_t run = 1;
      // A byte with its top two bits set holds a count in its low six bits: C3 7F gives three 7F
      // bytes, and C0 gives none.
      if (rle && value >= 0xC0) {
        run = value & 0x3F;
        if (at >= bytes.size()) return std::nullopt;
        value = bytes[at++];
      }
      for (; run > 0 && filled < scan; --run) line[filled++] = value;
    }
    for (int x = 0; x < picture->width; ++x) {
      if (bits == 8 && planes >= 3) {
        // Three or four planes are separate R, G, B (and alpha) lines, lineBytes apart.
        const uint8_t alpha = planes == 4 ? line[3 * lineBytes + x] : 255;
        Put(*picture, x, y, line[x], line[lineBytes + x], line[2 * lineBytes + x], alpha);
        continue;
      }
      int index = 0;
      if (bits == 8) {
        index = line[x];
      } else {
        // The bit of plane p becomes bit p of the index. A bit set in planes 0 and 2 gives colour
        // 5 out of 16.
        for (int p = 0; p < planes; ++p) index |= (line[p * lineBytes + x / 8] >> (7 - x % 8) & 1) << p;
      }
      if (bits == 1 && planes == 1) {
        const uint8_t v = index ? 255 : 0;
        Put(*picture, x, y, v, v, v);
      } else {
        const uint8_t* c = palette + index * 3;
        Put(*picture, x, y, c[0], c[1], c[2]);
      }
    }
  }
  return picture;
}

}  // namespace xj::decode
