// The preview's own pixels. Everything painted stays until painted over
// or cleared; the screen only ever shows a copy, so a saved photo never
// depends on what lies over the window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace xj {

struct Bgr {
  uint8_t b, g, r;
};

class PixelCanvas {
 public:
  PixelCanvas(int width, int height, Bgr background);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Bgr Background() const { return background_; }
  // B, G, R, X bytes, rows top to bottom.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  Bgr At(int x, int y) const;

  // Keeps the pixels that still fit at the top-left; new area shows the
  // background. A size of 0 or less leaves an empty canvas.
  void Resize(int width, int height);
  void Clear();
  // What Clear and new area paint from now on.
  void SetBackground(Bgr background) { background_ = background; }
  // True when the canvas has pixels and every one is black.
  bool IsAllBlack() const;

  // Copies a block of B, G, R, X rows (`stride` bytes apart) so that its
  // top-left lands at (x, y); whatever falls outside is cut off.
  void Paste(const uint8_t* block, int blockWidth, int blockHeight, size_t stride, int x, int y);

  // The pixels as a BMP file: 24 bits, rows bottom-up, each padded to a
  // multiple of 4 bytes, 54 bytes of headers.
  std::string ToBmp() const;

 private:
  int width_;
  int height_;
  Bgr background_;
  std::vector<uint8_t> pixels_;
};

}  // namespace xj
