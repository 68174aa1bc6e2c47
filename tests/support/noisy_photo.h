// A photo-sized picture full of fine detail, about 30 KB as a JPEG at
// quality 100: for tests of sizes and compression.
#pragma once
#include "photo/pixel_canvas.h"

namespace xj::test {

PixelCanvas NoisyPhoto();

}  // namespace xj::test
