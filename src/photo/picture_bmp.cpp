// Windows bitmaps, and the icon and cursor files built from them.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "photo/picture_decoders.h"

namespace xj::decode {
namespace {

// Compression codes of the bitmap header; Dib refuses codes 4 and 5.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// One colour channel of a bitfield pixel: the lowest bit of its mask and how many bits it spans.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // A channel with no bits reads as 255. Wider than 8 bits keeps the top 8, and narrower values
  // stretch to 0..255: a 5-bit 31 gives 255 and a 5-bit 16 gives 16*255/31 = 131.
  uint8_t From(uint32_t value) const {
    if (bits == 0) return 255;
    const uint32_t v = (value & mask) >> shift;
    return static_cast<uint8_t>(bits >= 8 ? v >> (bits - 8) : v * 255 / ((1u << bits) - 1));
  }
};

// A zero mask must return early, or the first loop would never end. The shift is the lowest set
// bit, and bits counts the set bits running on from it, so 0x0F0F yields shift 0 and bits 4, only
// its lowest run.
Channel ChannelOf(uint32_t mask) {
  Channel c{mask};
  if (mask == 0) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1)) ++c.bits;
  return c;
}

struct Rgba {
  uint8_t r, g, b, a;
};

// Expands RLE8 or RLE4 data into one palette index per pixel, rows bottom
// first as stored; what the data leaves out stays index 0.
std::optional<std::vector<uint8_t>> ExpandRle(Bytes data, int width, int height, bool four) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
  int x = 0, y = 0;
  size_t i = 0;
  bool ended = false;
  // Pixels past the row or the bitmap still advance x but are dropped, so a run spilling over the
  // width never writes out of range.
  const auto put = [&](uint8_t index) {
    if (x < width && y < height) out[static_cast<size_t>(y) * width + x] = index;
    ++x;
  };
  while (i + 1 < data.size() && y < height) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // An encoded run repeats one byte; in RLE4 its two nibbles alternate, high first, so count 5
      // with value 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(four ? (k % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      // Escape 0 ends the line, escape 1 ends the bitmap.
      x = 0;
      ++y;
    } else if (value == 1) {
      ended = true;
      break;
    } else if (value == 2) {
      // A delta moves x and y on by the next two bytes; when those bytes are missing the data is
      // damaged.
      if (i + 1 >= data.size()) return std::nullopt;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // An absolute run copies `value` pixels from the data, padded to an even byte count: RLE4
      // with value 5 reads 3 bytes and skips 4.
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (i + bytes > data.size()) return std::nullopt;
      for (int k = 0; k < value; ++k) put(four ? (k % 2 ? data[i + k / 2] & 15 : data[i + k / 2] >> 4) : data[i + k]);
      i += (bytes + 1) & ~size_t{1};
    }
  }
  // Data that stops before the end-of-bitmap mark was cut off.
  if (!ended && y < height) return std::nullopt;
  return out;
}

}  // namespace

// A device-independent bitmap: its header at `dib`, its pixels at
// `pixelsAt` (0: right after the palette). An icon's image holds twice its
// height: the colours, then a 1-bit mask of what is transparent.
PictureResult Dib(Bytes dib, size_t pixelsAt, bool icon) {
  // Fewer than 12 bytes cannot hold even the smallest header.
  if (dib.size() < 12) return std::nullopt;
  const uint32_t headerSize = Le32(dib.data());
  int64_t width, height;
  uint32_t bpp, compression = kRgb, colorsUsed = 0;
  std::array<uint32_t, 4> masks{};
  size_t paletteEntry = 4;
  // A 12-byte core header has 16-bit sizes, a signed 16-bit height and 3-byte palette entries. Any
  // other header must be at least 40 bytes and fit in the data.
  if (headerSize == 12) {
    width = Le16(dib.data() + 4);
    height = static_cast<int16_t>(Le16(dib.data() + 6));
    bpp = Le16(dib.data() + 10);
    paletteEntry = 3;
  } else if (headerSize >= 40 && headerSize <= dib.size()) {
    width = static_cast<int32_t>(Le32(dib.data() + 4));
    height = static_cast<int32_t>(Le32(dib.data() + 8));
    bpp = Le16(dib.data() + 14);
    compression = Le32(dib.data() + 16);
    colorsUsed = Le32(dib.data() + 32);
  } else {
    return std::nullopt;
  }
  size_t paletteAt = headerSize;
  // The masks are read at offset 40 whatever the header's length; only a bare 40-byte header puts
  // them ahead of the palette, so paletteAt moves past them.
  if (compression == kBitfields || compression == kAlphaBitfields) {
    const size_t count = compression == kAlphaBitfields ? 4 : 3;
    // Masks follow a 40-byte header and are part of longer ones.
    const size_t at = 40;
    if (at + 4 * count > dib.size()) return std::nullopt;
    for (size_t k = 0; k < count; ++k) masks[k] = Le32(dib.data() + at + 4 * k);
    if (headerSize == 40) paletteAt += 4 * count;
  } else if (headerSize >= 56 && bpp == 32) {
    masks[3] = Le32(dib.data() + 52);
  }
  // A negative height means rows are stored top first. An icon's height counts colours and mask
  // together, so it is halved: 32 by 64 becomes 32 by 32.
  const bool topDown = height < 0;
  height = std::abs(height);
  if (icon) height /= 2;
  if (width <= 0 || height <= 0 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
    return std::nullopt;
  // RLE8 needs 8 bits a pixel and RLE4 needs 4; codes 4, 5 and any above 6 are refused.
  if ((compression == kRle8 && bpp != 8) || (compression == kRle4 && bpp != 4) || compression > kAlphaBitfields ||
      compression == 4 || compression == 5)
    return std::nullopt;

  std::vector<Rgba> palette;
  size_t paletteBytes = 0;
  if (bpp <= 8) {
    // A colorsUsed of 0, or one not below 2^bpp, means the full palette. Entries are stored blue
    // first, and a shorter palette is padded with opaque black so every index the bits can form
    // finds a colour.
    const size_t count = colorsUsed && colorsUsed < (1u << bpp) ? colorsUsed : (1u << bpp);
    paletteBytes = count * paletteEntry;
    if (paletteAt + paletteBytes > dib.size()) return std::nullopt;
    for (size_t k = 0; k < count; ++k) {
      const uint8_t* e = dib.data() + paletteAt + k * paletteEntry;
      palette.push_back({e[2], e[1], e[0], 255});
    }
    palette.resize(1u << bpp, {0, 0, 0, 255});
  }
  // With no offset from the caller, the pixels follow the palette.
  if (pixelsAt == 0) pixelsAt = paletteAt + paletteBytes;
  if (pixelsAt > dib.size()) return std::nullopt;
  const Bytes data = dib.subspan(pixelsAt);

  auto picture = NewPicture(width, height);
  if (!picture) return Refused(width, height);
  // Maps an output row to its stored row, since bottom-up files store the last row first.
  const auto rowOf = [&](int y) { return topDown ? y : static_cast<int>(height) - 1 - y; };

  if (compression == kRle8 || compression == kRle4) {
    const auto indexes = ExpandRle(data, picture->width, picture->height, compression == kRle4);
    if (!indexes) return std::nullopt;
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) {
        const Rgba c = palette[(*indexes)[static_cast<size_t>(rowOf(y)) * picture->width + x]];
        Put(*picture, x, y, c.r, c.g, c.b);
      }
    return picture;
  }

  // Stored rows are padded to 4 bytes: 10 pixels at 24 bits are 30 bytes, stored as 32. The 1-bit
  // mask rows are padded the same way, so 10 pixels take 4 bytes.
  const size_t stride = ((static_cast<size_t>(picture->width) * bpp + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(picture->width) + 31) / 32) * 4;
  if (stride * picture->height > data.size()) return std::nullopt;
  // An icon's mask is used only when it fits after the colour rows; a mask that is cut short is
  // ignored rather than refused.
  const bool hasMask = icon && stride * picture->height + maskStride * picture->height <= data.size();
  // Plain 16-bit pixels are 5-5-5. Plain 32-bit pixels are 8-8-8, with alpha from the top byte for
  // an icon or from the header's alpha mask otherwise.
  if (compression == kRgb && bpp == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (compression == kRgb && bpp == 32) masks = {0xFF0000, 0x00FF00, 0x0000FF, icon ? 0xFF000000u : masks[3]};
  const Channel r = ChannelOf(masks[0]), g = ChannelOf(masks[1]), b = ChannelOf(masks[2]), a = ChannelOf(masks[3]);

  // An icon whose 32-bit image has no alpha at all uses its mask instead.
  bool anyAlpha = false;
  // Scans the top byte of every 32-bit pixel; if all are zero, the alpha is unused.
  if (icon && bpp == 32)
    for (size_t k = 3; k < stride * picture->height; k += 4) anyAlpha |= data[k] != 0;

  for (int y = 0; y < picture->height; ++y) {
    const uint8_t* row = data.data() + static_cast<size_t>(rowOf(y)) * stride;
    const uint8_t* mask =
        hasMask ? data.data() + stride * picture->height + static_cast<size_t>(rowOf(y)) * maskStride : nullptr;
    for (int x = 0; x < picture->width; ++x) {
      Rgba c{};
      if (bpp <= 8) {
        const size_t bit = static_cast<size_t>(x) * bpp;
        // Palette pixels are packed high bits first: at 4 bits, x = 3 is the low nibble of byte 1.
        const uint8_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
        c = palette[index];
      } else if (bpp == 24) {
        // 24-bit pixels are stored blue, green, red.
        c = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255};
      } else {
        const uint32_t v = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
        // Alpha comes from its mask only when that mask has bits and, for an icon, some pixel used
        // alpha; otherwise the pixel is opaque.
        c = {r.From(v), g.From(v), b.From(v), a.bits && (!icon || anyAlpha) ? a.From(v) : uint8_t{255}};
      }
      // A set mask bit makes the pixel transparent, and Put then lays it over white; a 32-bit icon
      // with real alpha ignores its mask.
      if (mask && (!anyAlpha || bpp != 32) && (mask[x / 8] >> (7 - x % 8) & 1)) c.a = 0;
      Put(*picture, x, y, c.r, c.g, c.b, c.a);
    }
  }
  return picture;
}

// The 14-byte file header ends with the pixel offset from the file's start. The offset must reach
// past both headers' minimum and lie within the file, and Dib receives it counted from the DIB
// header.
PictureResult Bmp(Bytes bytes) {
  if (bytes.size() < 14 + 12) return std::nullopt;
  const uint32_t pixelsAt = Le32(bytes.data() + 10);
  if (pixelsAt < 14 + 12 || pixelsAt > bytes.size()) return std::nullopt;
  return Dib(bytes.subspan(14), pixelsAt - 14, false);
}

// An icon directory is a 6-byte head, with the count at offset 4, followed by 16-byte entries.
PictureResult Icon(Bytes bytes) {
  if (bytes.size() < 6) return std::nullopt;
  const size_t count = Le16(bytes.data() + 4);
  if (count == 0 || 6 + count * 16 > bytes.size()) return std::nullopt;
  // The largest image, the deepest colours among equals.
  size_t best = count;
  int64_t bestArea = -1;
  uint32_t bestBits = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* e = bytes.data() + 6 + k * 16;
    // A width or height byte of 0 stands for 256, so a 0 by 0 entry counts as 65536 pixels and
    // wins over smaller ones.
    const int64_t area = int64_t{e[0] ? e[0] : 256} * (e[1] ? e[1] : 256);
    const uint32_t bits = Le16(e + 6);
    if (area > bestArea || (area == bestArea && bits > bestBits)) {
      best = k;
      bestArea = area;
      bestBits = bits;
    }
  }
  const uint8_t* e = bytes.data() + 6 + best * 16;
  const size_t size = Le32(e + 8), offset = Le32(e + 12);
  // Comparing size with the bytes left after offset keeps offset plus size from wrapping.
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  const Bytes image = bytes.subspan(offset, size);
  // An entry may hold a whole PNG instead of a bitmap.
  if (image.size() >= 8 && std::memcmp(image.data(), "\x89PNG\r\n\x1A\n", 8) == 0) return Png(image);
  // Icon images carry no pixel offset: pixels follow the palette, and the mask follows the
  // colours.
  return Dib(image, 0, true);
}

}  // namespace xj::decode
