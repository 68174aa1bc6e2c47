/*
 * Scales a picture of 4-byte pixels by area averaging, in 64-pixel tiles that are computed the
 * first time they are drawn and then kept by tile index. MakeTaps turns one axis into, for each
 * output pixel, a first source index and coverage weights in 1/65536 units. Tile runs a horizontal
 * pass over only the source rows its tile needs, then a vertical pass, carrying 8 extra fraction
 * bits between the two. DrawOn walks the tiles that overlap the canvas and pastes each one. The
 * source is held by reference, so it must stay unchanged while tiles are still to be made.
 */
#include "photo/scaled_picture.h"

#include <algorithm>

namespace xj {

ScaledPicture::Taps ScaledPicture::MakeTaps(int sourceLength, int length, int begin, int end) {
  Taps taps;
  taps.first.resize(static_cast<size_t>(end - begin));
  taps.offset.resize(static_cast<size_t>(end - begin) + 1);
  const int64_t s = sourceLength, d = length;
  for (int64_t i = begin; i < end; ++i) {
    // The output pixel covers [i*s, (i+1)*s) in units where source pixel j
    // covers [j*d, (j+1)*d).
    const int64_t start = i * s, stop = (i + 1) * s;
    // These are the first and last source pixels that overlap this output pixel; using stop - 1
    // keeps an exact boundary from pulling in the next pixel with zero overlap. Scaling 1 pixel up
    // to 3 gives one tap of 65536 for each output pixel.
    const int64_t first = start / d, last = (stop - 1) / d;
    taps.first[i - begin] = static_cast<int32_t>(first);
    taps.offset[i - begin] = static_cast<uint32_t>(taps.weights.size());
    uint32_t sum = 0;
    size_t largest = taps.weights.size();
    for (int64_t j = first; j <= last; ++j) {
      const int64_t overlap = std::min(stop, (j + 1) * d) - std::max(start, j * d);
      // A weight is the overlap divided by s, rounded, in 1/65536 units. Scaling 3 pixels to 1:
      // each of the three overlaps is 1, so w = (65536 + 1) / 3 = 21845 and the sum is 65535.
      // Scaling 3 to 2: output 0 takes 43691 from pixel 0 and 21845 from pixel 1, which sum to
      // exactly 65536.
      const auto w = static_cast<uint32_t>((overlap * 65536 + s / 2) / s);
      // largest starts at the slot about to be filled, so the first tap of each pixel is taken and
      // only a strictly larger one replaces it. On ties the earliest wins: the 3-to-1 case becomes
      // 21846, 21845, 21845.
      if (taps.weights.size() == largest || w > taps.weights[largest]) largest = taps.weights.size();
      taps.weights.push_back(w);
      sum += w;
    }
    taps.weights[largest] += 65536 - sum;  // rounding leftovers go to the biggest share
  }
  taps.offset[end - begin] = static_cast<uint32_t>(taps.weights.size());
  return taps;
}

ScaledPicture::ScaledPicture(const Picture& source, int width, int height)
    : source_(source), width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // An empty source makes the scaled size 0 x 0, so DrawOn returns before Tile runs and MakeTaps
  // is never asked to divide by a zero length.
  if (source.width <= 0 || source.height <= 0) width_ = height_ = 0;
  tileColumns_ = (width_ + kTile - 1) / kTile;
}

const std::vector<uint8_t>& ScaledPicture::Tile(int column, int row) {
  // operator[] inserts an empty vector for a new key, and a computed tile is never empty, so an
  // empty entry means the tile is not yet made.
  std::vector<uint8_t>& tile = tiles_[int64_t{row} * tileColumns_ + column];
  if (!tile.empty()) return tile;

  const int x0 = column * kTile, x1 = std::min(x0 + kTile, width_);
  const int y0 = row * kTile, y1 = std::min(y0 + kTile, height_);
  const int tileWidth = x1 - x0, tileHeight = y1 - y0;
  // The taps of this tile's columns and rows only: a picture scaled far
  // beyond the preview (a 65535 x 1 strip fitted to its height) would need
  // hundreds of megabytes of them for the whole width.
  const Taps columns = MakeTaps(source_.width, width_, x0, x1);
  const Taps rows = MakeTaps(source_.height, height_, y0, y1);
  const int srcTop = rows.first[0];
  // One past the last source row the tile reads: the first row of its last output row plus that
  // row's tap count.
  const int srcBottom = rows.first[tileHeight - 1] + static_cast<int>(rows.offset[tileHeight] - rows.offset[tileHeight - 1]);

  // Horizontal pass over the source rows this tile needs: 8 fraction bits.
  std::vector<uint16_t> across(static_cast<size_t>(srcBottom - srcTop) * tileWidth * 3);
  const size_t sourceStride = static_cast<size_t>(source_.width) * 4;
  for (int sy = srcTop; sy < srcBottom; ++sy) {
    const uint8_t* line = &source_.pixels[sy * sourceStride];
    uint16_t* out = &across[static_cast<size_t>(sy - srcTop) * tileWidth * 3];
    for (int x = 0; x < tileWidth; ++x) {
      const uint8_t* p = line + static_cast<size_t>(columns.first[x]) * 4;
      // Only bytes 0 to 2 of each 4-byte source pixel are read. The weights sum to 65536, so a sum
      // reaches at most 255 × 65536; dropping 8 of the 16 fraction bits with rounding leaves at
      // most 65280, which fits uint16.
      uint32_t b = 0, g = 0, r = 0;
      for (uint32_t k = columns.offset[x]; k < columns.offset[x + 1]; ++k, p += 4) {
        const uint32_t w = columns.weights[k];
        b += p[0] * w;
        g += p[1] * w;
        r += p[2] * w;
      }
      *out++ = static_cast<uint16_t>((b + 128) >> 8);
      *out++ = static_cast<uint16_t>((g + 128) >> 8);
      *out++ = static_cast<uint16_t>((r + 128) >> 8);
    }
  }

  // Vertical pass into B, G, R, X pixels.
  tile.resize(static_cast<size_t>(tileWidth) * tileHeight * 4);
  uint8_t* out = tile.data();
  const size_t acrossStride = static_cast<size_t>(tileWidth) * 3;
  for (int y = 0; y < tileHeight; ++y) {
    for (int x = 0; x < tileWidth; ++x) {
      // p starts at the row of `across` for this output row's first source row and steps one row
      // of `across` per tap.
      const uint16_t* p = &across[static_cast<size_t>(rows.first[y] - srcTop) * acrossStride + x * 3];
      // Values of up to 65280 times weights summing to 65536 give at most 4,278,190,080, just
      // inside uint32. Dropping all 24 fraction bits with rounding brings the result back to
      // 0..255.
      uint32_t b = 0, g = 0, r = 0;
      for (uint32_t k = rows.offset[y]; k < rows.offset[y + 1]; ++k, p += acrossStride) {
        const uint32_t w = rows.weights[k];
        b += p[0] * w;
        g += p[1] * w;
        r += p[2] * w;
      }
      *out++ = static_cast<uint8_t>(std::min<uint32_t>((b + (1u << 23)) >> 24, 255));
      *out++ = static_cast<uint8_t>(std::min<uint32_t>((g + (1u << 23)) >> 24, 255));
      *out++ = static_cast<uint8_t>(std::min<uint32_t>((r + (1u << 23)) >> 24, 255));
      *out++ = 255;
    }
  }
  return tile;
}

void ScaledPicture::DrawOn(PixelCanvas& canvas, int x, int y) {
  if (width_ == 0 || height_ == 0) return;
  // Only tiles that land on the canvas.
  const int64_t left = std::max<int64_t>(0, -int64_t{x}), top = std::max<int64_t>(0, -int64_t{y});
  const int64_t right = std::min<int64_t>(width_, int64_t{canvas.Width()} - x);
  const int64_t bottom = std::min<int64_t>(height_, int64_t{canvas.Height()} - y);
  if (left >= right || top >= bottom) return;
  // Drawn at x = -100 on an 800-wide canvas, a 2000-wide picture shows columns 100 to 899, which
  // are tile columns 1 to 14.
  for (int64_t row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
    for (int64_t column = left / kTile; column <= (right - 1) / kTile; ++column) {
      const auto& tile = Tile(static_cast<int>(column), static_cast<int>(row));
      const int tx = static_cast<int>(column) * kTile, ty = static_cast<int>(row) * kTile;
      // Tiles on the right and bottom edges are narrower or shorter, and their stride is their own
      // packed width.
      const int tileWidth = std::min(kTile, width_ - tx), tileHeight = std::min(kTile, height_ - ty);
      canvas.Paste(tile.data(), tileWidth, tileHeight, static_cast<size_t>(tileWidth) * 4, x + tx, y + ty);
    }
  }
}

}  // namespace xj
