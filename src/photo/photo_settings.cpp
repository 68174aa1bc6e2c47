/*
 * Turns the four size boxes' text into checked numbers on a copy of the caller's settings, leaving
 * a fault message where a box fails.
 */
#include "photo/photo_settings.h"

#include <optional>

#include "base/text.h"
#include "photo/photo_rules.h"

namespace xj {

PhotoSettings ReadPhotoSettings(const SizeTexts& sizes, PhotoSettings s) {
  const auto width = NumberInRange(sizes.width, 1, kMaxPhotoSide);
  const auto height = NumberInRange(sizes.height, 1, kMaxPhotoSide);
  // A box that fails reads as 0 while the other keeps its number, so a width can be set even when
  // sizeFault is too.
  s.width = width.value_or(0);
  s.height = height.value_or(0);
  if (!width || !height) s.sizeFault = "照片的宽度和高度须是 1 到 " + IntToText(kMaxPhotoSide) + " 之间的数字。";

  const auto minimum = NumberInRange(sizes.minimumKb, INT32_MIN, INT32_MAX);
  const auto maximum = NumberInRange(sizes.maximumKb, INT32_MIN, INT32_MAX);
  // Widening to int64_t before subtracting keeps the difference from overflowing, even for
  // INT32_MAX minus INT32_MIN.
  if (!minimum || !maximum) {
    s.windowFault = "照片大小的最小值和最大值须是数字。";
  } else if (int64_t{*maximum} - *minimum < 2) {
    // Both bounds are excluded: a window narrower than 2 KB holds no size.
    s.windowFault = "照片大小的最小值须小于最大值。";
  } else {
    // Only a window at least 2 KB wide is stored; on a fault, s keeps whatever bounds the caller
    // passed in.
    s.minimumKb = *minimum;
    s.maximumKb = *maximum;
  }
  return s;
}

}  // namespace xj
