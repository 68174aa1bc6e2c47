// Turning a picture by quarter turns, pixel for pixel: a photo taken
// sideways whose file says nothing of it is stood upright without any
// resampling, so four quarter turns give back the very same pixels.
#pragma once
#include "photo/picture.h"

namespace xj {

// Quarter turns clockwise, kept in 0..3: 1 turns right, 3 turns left.
inline int NormalQuarters(int quarters) { return ((quarters % 4) + 4) % 4; }

// The picture turned `quarters` quarter turns clockwise (negative: the
// other way). A quarter turn swaps width and height.
Picture TurnPicture(const Picture& picture, int quarters);

// The same for any rows of `bytesPerPixel`-byte pixels without padding;
// `out` holds as many bytes as `in`.
void TurnPixels(const uint8_t* in, int width, int height, int bytesPerPixel, uint8_t* out, int quarters);

// Where the point (x, y) of a picture of `width` x `height` pixels lands
// when the picture is turned so (pixel centres and corners alike).
struct TurnedPoint {
  double x, y;
};
TurnedPoint TurnPoint(double x, double y, int width, int height, int quarters);

}  // namespace xj
