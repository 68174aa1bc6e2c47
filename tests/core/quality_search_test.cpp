#include "photo/quality_search.h"

#include <gtest/gtest.h>

#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"

namespace xj {
namespace {

// A 154 x 189 picture with enough fine detail to weigh about 30 KB at
// quality 100.
PixelCanvas DetailedPhoto() {
  PixelCanvas canvas(154, 189, {0, 0, 0});
  std::vector<uint8_t> px(154 * 189 * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    const size_t pixel = i / 4;
    px[i] = static_cast<uint8_t>(pixel % 154 + pixel / 154 / 2 + (seed >> 26));
  }
  canvas.Paste(px.data(), 154, 189, 154 * 4, 0, 0);
  return canvas;
}

int64_t Kb(const PixelCanvas& canvas, int quality) { return KilobytesFromBytes(EncodeJpeg(canvas, quality)->size()); }

TEST(QualitySearchTest, FindsTheHighestQualityInsideTheWindow) {
  const PixelCanvas photo = DetailedPhoto();
  ASSERT_GE(Kb(photo, 100), 28);  // too large at the top
  const auto choice = HighestQualityInWindow(photo, 10, 20);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->jpeg, *EncodeJpeg(photo, choice->quality));
  EXPECT_TRUE(InSizeWindow(KilobytesFromBytes(choice->jpeg.size()), 10, 20));
  for (int quality = choice->quality + 1; quality <= 100; ++quality)
    EXPECT_FALSE(InSizeWindow(Kb(photo, quality), 10, 20)) << quality;
}

TEST(QualitySearchTest, AnswersNothingWhenNoQualityReachesTheWindow) {
  EXPECT_FALSE(HighestQualityInWindow(DetailedPhoto(), 100, 200));
  EXPECT_FALSE(HighestQualityInWindow(DetailedPhoto(), 0, 1));
}

}  // namespace
}  // namespace xj
