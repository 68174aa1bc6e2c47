#include "bulletin/gb2312.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

TEST(Gb2312CheckedText, KeepsTextGb2312CanHoldAndRefusesTheRest) {
  const struct {
    std::string body;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"plain ASCII <tag>\r\n~", "plain ASCII <tag>\r\n~"},
      {"<公告开始>欢迎使用，请按时上交照片。<公告结束>", "<公告开始>欢迎使用，请按时上交照片。<公告结束>"},
      {"\xEF\xBB\xBF<公告开始>", ""},  // a byte-order mark: U+FEFF is not in GB2312
      {"学\u5803", ""},                // U+5803 is GBK only
      {"\u00B7", ""},                  // iconv's GB2312 holds the middle dot as U+30FB
      {"\u30FB", "\u30FB"},
      {"\u2015", "\u2015"},  // and the dash as U+2015, not U+2014
      {"\u2014", ""},
      {"\u3000全角空格", "\u3000全角空格"},
      {"\xE5\xAD", ""},      // cut off inside a character
      {"\xC0\xAF", ""},      // overlong
      {"\xED\xA0\x80", ""},  // a surrogate
      {"\xFF", ""},
      {"\U0001F600", ""},
      {std::string("ab\0cd", 5), "ab"},  // a NUL ends the text
      {std::string("ab\0\xFF", 4), ""},  // but the whole body must convert
  };
  for (const auto& c : cases) EXPECT_EQ(Gb2312CheckedText(c.body), c.expected) << '"' << c.body << '"';
}

TEST(Gb2312CheckedText, KnowsTheWholeCharacterSet) {
  EXPECT_TRUE(IsGb2312Character(U'啊'));  // first hanzi, B0A1
  EXPECT_TRUE(IsGb2312Character(U'齄'));  // last hanzi, F7FE
  EXPECT_TRUE(IsGb2312Character(U'Ａ'));
  EXPECT_FALSE(IsGb2312Character(U'堃'));  // GBK only
  EXPECT_FALSE(IsGb2312Character(U'€'));
  int hanzi = 0;
  for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) hanzi += IsGb2312Character(c);
  EXPECT_EQ(hanzi, 6763);
}

}  // namespace
}  // namespace xj
