// Display scale: places and sizes are designed in pixels at 96 DPI and
// scaled for the screen's DPI, so at 125 % or 150 % text and controls keep
// their proportions.
#pragma once
#include <cstdint>

namespace xj {

inline constexpr int kDesignDpi = 96;

// `designPixels` at 96 DPI, at `dpi`, rounded to the nearest pixel.
inline int Scaled(int designPixels, int dpi) {
  const int64_t product = int64_t{designPixels} * dpi;
  return static_cast<int>((product + (product >= 0 ? kDesignDpi / 2 : -kDesignDpi / 2)) / kDesignDpi);
}

}  // namespace xj
