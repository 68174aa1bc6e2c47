/*
 * Holds the preview's pixels as width * height * 4 bytes (B, G, R, X, rows top to bottom). Resize
 * and Clear paint from the current background. Paste copies clipped blocks in. ToBmp and
 * IsAllBlack read the result back. Resize sets the fourth byte of each pixel to 255, Clear leaves
 * it alone, and ToBmp drops it.
 */
#include "photo/pixel_canvas.h"

#include <algorithm>
#include <cstring>

namespace xj {
namespace {

// The low byte is written first, so 54 over 4 bytes writes 36 00 00 00.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// width_ and height_ start at 0, so this first Resize has no old rows to copy.
PixelCanvas::PixelCanvas(int width, int height, Bgr background) : width_(0), height_(0), background_(background) {
  Resize(width, height);
}

Bgr PixelCanvas::At(int x, int y) const {
  // Callers keep x and y inside the canvas, because the index is taken as given.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2]};
}

// This builds a new buffer filled with the background, then copies the overlapping top-left
// rectangle row by row, since the row lengths differ.
void PixelCanvas::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<uint8_t> resized(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < resized.size(); i += 4) {
    resized[i] = background_.b;
    resized[i + 1] = background_.g;
    resized[i + 2] = background_.r;
    resized[i + 3] = 255;
  }
  const int keepWidth = std::min(width, width_), keepHeight = std::min(height, height_);
  for (int y = 0; y < keepHeight; ++y)
    std::memcpy(&resized[static_cast<size_t>(y) * width * 4], &pixels_[static_cast<size_t>(y) * width_ * 4],
                static_cast<size_t>(keepWidth) * 4);
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
}

void PixelCanvas::Clear() {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = background_.b;
    pixels_[i + 1] = background_.g;
    pixels_[i + 2] = background_.r;
  }
}

void PixelCanvas::Paste(const uint8_t* block, int blockWidth, int blockHeight, size_t stride, int x, int y) {
  const int left = std::max(x, 0), top = std::max(y, 0);
  // The edges are computed in 64 bits so that x + blockWidth cannot overflow. A block 10 wide at x
  // = -3 on a canvas 5 wide copies 5 pixels, starting at block column 3.
  const int right = std::min<int64_t>(int64_t{x} + blockWidth, width_);
  const int bottom = std::min<int64_t>(int64_t{y} + blockHeight, height_);
  if (left >= right || top >= bottom) return;
  for (int row = top; row < bottom; ++row)
    std::memcpy(&pixels_[(static_cast<size_t>(row) * width_ + left) * 4],
                block + static_cast<size_t>(row - y) * stride + static_cast<size_t>(left - x) * 4,
                static_cast<size_t>(right - left) * 4);
}

std::string PixelCanvas::ToBmp() const {
  // Each row is rounded up to a multiple of 4 bytes: a width of 5 needs 15 bytes, which becomes
  // 16.
  const size_t rowBytes = (static_cast<size_t>(width_) * 3 + 3) & ~size_t{3};
  const size_t imageBytes = rowBytes * height_;
  std::string out;
  out.reserve(54 + imageBytes);
  out += "BM";
  PutLe(out, static_cast<uint32_t>(54 + imageBytes), 4);
  PutLe(out, 0, 4);   // two reserved words
  PutLe(out, 54, 4);  // pixel data offset
  // 40 is the info header's own size, followed by the width, the height, 1 plane and 24 bits.
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(width_), 4);
  PutLe(out, static_cast<uint32_t>(height_), 4);  // positive: rows bottom-up
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // no compression
  PutLe(out, static_cast<uint32_t>(imageBytes), 4);
  // The resolution and palette counts are all zero.
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  std::string row(rowBytes, '\0');
  // Rows are written bottom row first. Padding bytes stay zero because the same row string is
  // reused and only its first width * 3 bytes are written.
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* p = &pixels_[static_cast<size_t>(y) * width_ * 4];
    for (int x = 0; x < width_; ++x) {
      row[x * 3] = static_cast<char>(p[x * 4]);
      row[x * 3 + 1] = static_cast<char>(p[x * 4 + 1]);
      row[x * 3 + 2] = static_cast<char>(p[x * 4 + 2]);
    }
    out += row;
  }
  return out;
}

bool PixelCanvas::IsAllBlack() const {
  // An empty canvas does not count as black. Only the B, G and R bytes are checked.
  if (pixels_.empty()) return false;
  for (size_t i = 0; i < pixels_.size(); i += 4)
    if (pixels_[i] | pixels_[i + 1] | pixels_[i + 2]) return false;
  return true;
}

}  // namespace xj
