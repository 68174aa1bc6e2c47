#include "photo/quality_search.h"

#include <gtest/gtest.h>

#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "support/noisy_photo.h"

namespace xj {
namespace {

int64_t Kb(const PixelCanvas& canvas, int quality) { return KilobytesFromBytes(EncodeJpeg(canvas, quality)->size()); }

TEST(QualitySearchTest, FindsTheHighestQualityInsideTheWindow) {
  const PixelCanvas photo = test::NoisyPhoto();
  ASSERT_GE(Kb(photo, 100), 28);  // too large at the top
  const auto choice = HighestQualityInWindow(photo, 10, 20);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->jpeg, *EncodeJpeg(photo, choice->quality));
  EXPECT_TRUE(InSizeWindow(KilobytesFromBytes(choice->jpeg.size()), 10, 20));
  for (int quality = choice->quality + 1; quality <= 100; ++quality)
    EXPECT_FALSE(InSizeWindow(Kb(photo, quality), 10, 20)) << quality;
}

TEST(QualitySearchTest, AnswersNothingWhenNoQualityReachesTheWindow) {
  EXPECT_FALSE(HighestQualityInWindow(test::NoisyPhoto(), 100, 200));
  EXPECT_FALSE(HighestQualityInWindow(test::NoisyPhoto(), 0, 1));
}

}  // namespace
}  // namespace xj
