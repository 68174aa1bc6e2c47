#include "base/text.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

TEST(TextToInt, FollowsTheProgramsNumberRule) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"154", 154},
      {"  42", 42},
      {"-1", -1},
      {"+7", 7},
      {"12abc", 12},
      {"1.9", 1},
      {"- 5", 0},
      {"\t5", 0},                           // only spaces are skipped
      {"１８９", 189},                      // full-width digits
      {"\u3000\u3000７５", 75},             // ideographic spaces, full-width digits
      {"－３", -3},                         // full-width minus
      {"2\u3000", 2},
      {"99999999999", 2147483647},          // saturates instead of wrapping
      {"-99999999999", -2147483647 - 1},
      {"\xE4", 0},                          // a cut-off character ends the number
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << '"' << c.text << '"';
}

// A stored value is taken only when all of it is a number in range.
TEST(NumberInRange, TakesWholeNumbersInsideTheRangeOnly) {
  const struct {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {
      {"75", 75},       {" 10 ", 10},   {"100", 100},     {"+50", 50},   {"9", std::nullopt},
      {"101", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"7x", std::nullopt},
      {"-", std::nullopt},   {"99999999999", std::nullopt}, {"\xEF\xBC\x95\xEF\xBC\x90", std::nullopt},  // full-width 50
  };
  for (const auto& c : cases) EXPECT_EQ(NumberInRange(c.text, 10, 100), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(NumberInRange("-5", -10, 10), -5);
}

TEST(TextHelpers, TouchOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLower("Photo.JPEG 张三X"), "photo.jpeg 张三x");
  EXPECT_TRUE(AsciiEqualNoCase("Key", "kEY"));
  EXPECT_FALSE(AsciiEqualNoCase("宽", "高"));
  EXPECT_EQ(TrimBlanks(" \t值 a\t "), "值 a");
  EXPECT_EQ(IntToText(-12), "-12");
}

}  // namespace
}  // namespace xj
