// Automatic compression: the quality that brings a photo into the size
// window.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "photo/pixel_canvas.h"

namespace xj {

struct QualityChoice {
  int quality = 0;
  std::string jpeg;
};

// What the search found: the choice, or how near the sizes came.
struct QualitySearch {
  std::optional<QualityChoice> choice;
  // The largest and smallest size any quality gave, in bytes (when no
  // choice).
  uint64_t largestBytes = 0;
  uint64_t smallestBytes = 0;
};

// The highest quality from 100 down to 10 whose JPEG lands inside the
// window, with that JPEG. Every quality is tried from the top, since a
// file does not always grow with its quality; each encode of a
// photo-sized picture takes well under a millisecond.
QualitySearch SearchQuality(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb,
                            std::string_view comment = {});
std::optional<QualityChoice> HighestQualityInWindow(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb);

// When no quality reached the window, which end it could not reach and
// the nearest size: "最高质量也只有3KB，小于最小值10KB" or
// "最低质量仍有75KB，大于最大值60KB" (see SizeAgainstLimit); empty when the
// sizes reached both sides of the window (it lies between two qualities)
// or a choice exists.
std::string OutOfReachText(const QualitySearch& search, int64_t minimumKb, int64_t maximumKb);

// A size that the window refused, told against the limit it failed:
// "3KB，小于最小值10KB". The window judges whole KB, so a size that rounds
// to the limit itself is told with one decimal ("9.6KB，小于最小值10KB"),
// and one whose decimals lie on the window's side says how it was counted
// ("10.3KB，按整KB计为10KB，须大于最小值10KB").
std::string SizeAgainstLimit(uint64_t bytes, int64_t limit, bool belowMinimum);

}  // namespace xj
