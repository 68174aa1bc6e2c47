/*
 * Fills a 154 x 189 canvas from a fixed-seed generator, so every run yields the same detailed
 * picture.
 */
#include "support/noisy_photo.h"

#include <vector>

namespace xj::test {

PixelCanvas NoisyPhoto() {
  constexpr int kWidth = 154, kHeight = 189;
  PixelCanvas canvas(kWidth, kHeight, {0, 0, 0});
  std::vector<uint8_t> px(kWidth * kHeight * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    const size_t pixel = i / 4;
    // Each byte is x + y/2 plus the seed's top six bits (0 to 63), wrapping past 255.
    px[i] = static_cast<uint8_t>(pixel % kWidth + pixel / kWidth / 2 + (seed >> 26));
  }
  canvas.Paste(px.data(), kWidth, kHeight, kWidth * 4, 0, 0);
  return canvas;
}

}  // namespace xj::test
