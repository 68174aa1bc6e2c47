// Automatic compression: the quality that brings a photo into the size
// window.
#pragma once
#include <optional>
#include <string>

#include "photo/pixel_canvas.h"

namespace xj {

struct QualityChoice {
  int quality = 0;
  std::string jpeg;
};

// The highest quality from 100 down to 10 whose JPEG lands inside the
// window, with that JPEG; nullopt when none does. Every quality is tried
// from the top, since a file does not always grow with its quality; each
// encode of a photo-sized picture takes well under a millisecond.
std::optional<QualityChoice> HighestQualityInWindow(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb);

}  // namespace xj
