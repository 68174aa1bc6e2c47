/*
 * Checks how the four typed photo settings are parsed: width and height must be ASCII digits from
 * 1 to 2000 after spaces are trimmed, the minimum and maximum must be numbers with room between
 * them, and each failing group gets its own message while the other group's values still come
 * through.
 */
#include "photo/photo_settings.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

TEST(PhotoSettings, EachFieldIsCheckedOnceAndABadOneGetsItsMessage) {
  const char* kSize = "照片的宽度和高度须是 1 到 2000 之间的数字。";
  const char* kNotNumbers = "照片大小的最小值和最大值须是数字。";
  // A window needs a whole kilobyte strictly between its bounds: 10 and 11 leave none and are
  // refused, while -1 and 1 leave 0.
  const char* kNoWindow = "照片大小的最小值须小于最大值。";
  const struct {
    const char *width, *height, *minimum, *maximum;
    int usedWidth;
    int64_t usedMinimum, usedMaximum;
    const char *sizeFault, *windowFault;
  } cases[] = {
      {"154", "189", "10", "60", 154, 10, 60, "", ""},
      {" 2000 ", "1", "-1", "1", 2000, -1, 1, "", ""},  // the narrowest window that holds a size: 0 KB
      {"0", "189", "10", "60", 0, 10, 60, kSize, ""},
      {"2001", "189", "10", "60", 0, 10, 60, kSize, ""},
      {"154", "", "10", "60", 154, 10, 60, kSize, ""},
      {"１５４", "189", "10", "60", 0, 10, 60, kSize, ""},  // full-width digits are no size
      {"154", "189", "abc", "60", 154, 0, 0, "", kNotNumbers},
      {"154", "189", "10", "60KB", 154, 0, 0, "", kNotNumbers},
      {"154", "189", "10", "11", 154, 0, 0, "", kNoWindow},
      {"154", "189", "60", "10", 154, 0, 0, "", kNoWindow},
      {"x", "189", "60", "10", 0, 0, 0, kSize, kNoWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + c.height + " " + c.minimum + " " + c.maximum);
    const PhotoSettings s = ReadPhotoSettings({c.width, c.height, c.minimum, c.maximum}, {});
    // A refused width reads as 0, and a refused window reads as 0 for both bounds.
    EXPECT_EQ(s.width, c.usedWidth);
    EXPECT_EQ(s.minimumKb, c.usedMinimum);
    EXPECT_EQ(s.maximumKb, c.usedMaximum);
    EXPECT_EQ(s.sizeFault, c.sizeFault);
    EXPECT_EQ(s.windowFault, c.windowFault);
    // The size is told first, as saving tells it.
    EXPECT_EQ(s.Fault(), *c.sizeFault ? c.sizeFault : c.windowFault);
  }
}

}  // namespace
}  // namespace xj
