#include "photo/quality_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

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

// When no quality reaches the window, the message names the end it could
// not reach and the nearest size any quality gave.
// Every pixel drawn at random: no quality makes it small.
PixelCanvas Static(int width, int height) {
  PixelCanvas canvas(width, height, Bgr{0, 0, 0});
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  uint32_t state = 12345;
  for (uint8_t& b : px) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  canvas.Paste(px.data(), width, height, static_cast<size_t>(width) * 4, 0, 0);
  return canvas;
}

TEST(QualitySearchTest, SaysWhichEndOfTheWindowCannotBeReached) {
  const PixelCanvas blank(154, 189, Bgr{255, 255, 255});
  const PixelCanvas noisy = Static(154, 189);
  int64_t blankLargest = 0, noisySmallest = INT64_MAX;
  for (int q = 10; q <= 100; ++q) {
    blankLargest = std::max(blankLargest, Kb(blank, q));
    noisySmallest = std::min(noisySmallest, Kb(noisy, q));
  }
  ASSERT_LT(blankLargest, 10);
  ASSERT_GE(noisySmallest, 3);
  const struct {
    const PixelCanvas* photo;
    int64_t minimum, maximum;
    std::string text;
  } cases[] = {
      {&blank, 10, 60, "最高质量也只有" + std::to_string(blankLargest) + "KB，小于最小值10KB"},
      {&noisy, 0, 2, "最低质量仍有" + std::to_string(noisySmallest) + "KB，大于最大值2KB"},
      {&noisy, 0, 500, ""},  // reachable: nothing to say
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QualitySearch search = SearchQuality(*c.photo, c.minimum, c.maximum);
    EXPECT_EQ(search.choice.has_value(), c.text.empty());
    EXPECT_EQ(OutOfReachText(search, c.minimum, c.maximum), c.text);
  }
}

// The window judges whole KB: where the whole number would read as the
// limit itself, the size has one decimal, and says how it was counted
// when the decimals lie on the window's side of the limit.
TEST(QualitySearchTest, TellsASizeBesideTheLimitItFailed) {
  const struct {
    uint64_t bytes;
    int64_t limit;
    bool belowMinimum;
    const char* text;
  } cases[] = {
      {3072, 10, true, "3KB，小于最小值10KB"},
      {9830, 10, true, "9.6KB，小于最小值10KB"},
      {10200, 10, true, "9.9KB，小于最小值10KB"},  // 9.96 would round to 10.0
      {10240, 10, true, "10.0KB，按整KB计为10KB，须大于最小值10KB"},
      {10547, 10, true, "10.3KB，按整KB计为10KB，须大于最小值10KB"},
      {76800, 60, false, "75KB，大于最大值60KB"},
      {61850, 60, false, "60.4KB，大于最大值60KB"},
      {61450, 60, false, "60.1KB，大于最大值60KB"},  // 60.01 would round to 60.0
      {61000, 60, false, "59.6KB，按整KB计为60KB，须小于最大值60KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeAgainstLimit(c.bytes, c.limit, c.belowMinimum), c.text) << c.bytes;
}

}  // namespace
}  // namespace xj
