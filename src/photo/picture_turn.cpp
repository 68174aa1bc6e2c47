/*
 * Turns pixel buffers by quarter turns through pure index remapping, with no resampling.
 * TurnPicture sizes the result, swapping width and height for odd turns, and hands the copy to
 * TurnPixels. TurnPoint maps a coordinate the same way, so a point on the stored picture can be
 * found in the turned one.
 */
#include "photo/picture_turn.h"

#include <cstring>

namespace xj {

void TurnPixels(const uint8_t* in, int width, int height, int bytesPerPixel, uint8_t* out, int quarters) {
  quarters = NormalQuarters(quarters);
  const size_t w = width, h = height, n = bytesPerPixel;
  const size_t turnedWidth = quarters % 2 ? h : w;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = in + y * w * n;
    for (size_t x = 0; x < w; ++x) {
      size_t tx = x, ty = y;
      switch (quarters) {
        // Worked case for one quarter turn right: with w = 4 and h = 3, the source pixel (0, 0)
        // lands at tx = 2, ty = 0 in a picture 3 pixels wide.
        case 1: tx = h - 1 - y, ty = x; break;
        case 2: tx = w - 1 - x, ty = h - 1 - y; break;
        case 3: tx = y, ty = w - 1 - x; break;
      }
      std::memcpy(out + (ty * turnedWidth + tx) * n, row + x * n, n);
    }
  }
}

Picture TurnPicture(const Picture& picture, int quarters) {
  Picture turned;
  const bool across = NormalQuarters(quarters) % 2 == 1;
  turned.width = across ? picture.height : picture.width;
  turned.height = across ? picture.width : picture.height;
  turned.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  TurnPixels(picture.pixels.data(), picture.width, picture.height, 4, turned.pixels.data(), quarters);
  return turned;
}

TurnedPoint TurnPoint(double x, double y, int width, int height, int quarters) {
  switch (NormalQuarters(quarters)) {
    // This uses height - y rather than height - 1 - y because points are continuous. In a picture
    // 4 wide, the pixel centre 0.5 maps to 3.5, the centre of the far pixel.
    case 1: return {height - y, x};
    case 2: return {width - x, height - y};
    case 3: return {y, width - x};
  }
  return {x, y};
}

}  // namespace xj
