// A picture scaled with an area-averaging filter: every output pixel is
// the average of the source area it covers, weighted by coverage. Integer
// arithmetic, so the same input gives the same pixels everywhere. Tiles
// are computed the first time they are shown: a drag copies what is
// ready, a zoom step scales only what the preview shows.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "photo/picture.h"
#include "photo/pixel_canvas.h"

namespace xj {

class ScaledPicture {
 public:
  // `source` must outlive this object.
  ScaledPicture(const Picture& source, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Paints the part that falls on the canvas with the scaled picture's
  // top-left corner at (x, y), copying pixels.
  void DrawOn(PixelCanvas& canvas, int x, int y);

 private:
  static constexpr int kTile = 64;

  // For each output index from `begin` to `end` of `length`: the first
  // source index and the weights of the source indexes it covers (they add
  // up to 65536).
  struct Taps {
    std::vector<int32_t> first;
    std::vector<uint32_t> offset;  // into weights; one extra at the end
    std::vector<uint32_t> weights;
  };
  static Taps MakeTaps(int sourceLength, int length, int begin, int end);

  const std::vector<uint8_t>& Tile(int column, int row);

  const Picture& source_;
  int width_;
  int height_;
  int tileColumns_;
  // The tiles shown so far, by row * tileColumns_ + column: only those
  // ever hold memory, however large the scaled picture.
  std::unordered_map<int64_t, std::vector<uint8_t>> tiles_;
};

}  // namespace xj
