// The decoders behind DecodePicture, one per format, and what they share.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "photo/picture.h"

namespace xj::decode {

using Bytes = std::span<const uint8_t>;

// nullopt converts to a damaged picture.
// At least 1/minDenominator of its size (1, 2, 4 or 8), scaled further
// by the decoder itself while it is above kMaxPicturePixels.
PictureResult Jpeg(Bytes bytes, unsigned minDenominator = 1);
PictureResult Png(Bytes bytes);
PictureResult Gif(Bytes bytes);
PictureResult Bmp(Bytes bytes);
PictureResult Icon(Bytes bytes);
PictureResult Pcx(Bytes bytes);
PictureResult Heif(Bytes bytes);
PictureResult Webp(Bytes bytes);

// The orientation tag (1 to 8) of EXIF data, with or without the
// "Exif\0\0" that JPEG puts before it; 1 when absent or malformed.
int ExifOrientation(const uint8_t* data, size_t size);

// Where pixel (x, y) of the picture as stored lands in the picture as it
// was taken: EXIF orientations 2 to 8 mirror and/or rotate. Rows are
// placed as they are decoded, so no second copy of a large picture is
// ever held.
class Upright {
 public:
  Upright(int orientation, int storedWidth, int storedHeight)
      : orientation_(orientation), width_(storedWidth), height_(storedHeight) {}
  bool Swaps() const { return orientation_ >= 5; }
  int Width() const { return Swaps() ? height_ : width_; }
  int Height() const { return Swaps() ? width_ : height_; }
  // Copies the stored row `y` (4 bytes a pixel) into `out`.
  void PlaceRow(const uint8_t* row, int y, Picture& out) const;

 private:
  int orientation_, width_, height_;
};

// A picture of the given size, white, or nullopt when the size is not
// sensible (nothing is allocated then).
std::optional<Picture> NewPicture(int64_t width, int64_t height);
// Why NewPicture refused this size: too large, or damaged for a size
// that is no size at all.
PictureResult Refused(int64_t width, int64_t height);

// Sets a pixel, laying a partly transparent colour over white.
inline void Put(Picture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  if (a == 255) {
    px[0] = b;
    px[1] = g;
    px[2] = r;
  } else {
    const auto over = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
    px[0] = over(b);
    px[1] = over(g);
    px[2] = over(r);
  }
  px[3] = 255;
}

// Little- and big-endian reads; the caller checks the bounds.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace xj::decode
