#include "base/gbk.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

// Both builds answer from this one table: iconv natively, the code-page
// API on Windows.
TEST(Gbk, ConvertsBothWays) {
  const struct {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"", ""},
      {"abc=1\r\n", "abc=1\r\n"},
      {"位置设置", "\xce\xbb\xd6\xc3\xc9\xe8\xd6\xc3"},
      {"禾页学籍照片", "\xba\xcc\xd2\xb3\xd1\xa7\xbc\xae\xd5\xd5\xc6\xac"},
      {"€", "\x80"},
      {"·", "\xa1\xa4"},
      {"堃", "\x88\xd2"},  // in GBK, not in GB2312
      {"乗", "\x81\x5c"},  // trail byte 0x5C, the backslash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), std::optional<std::string>(c.gbk)) << c.utf8;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(Gbk, RefusesWhatItCannotHold) {
  EXPECT_EQ(Utf8ToGbk("照片😀"), std::nullopt);  // outside GBK
  EXPECT_EQ(Utf8ToGbk("\xff\xfe"), std::nullopt);   // not UTF-8
}

TEST(Gbk, MarksBrokenBytesAndKeepsTheRest) {
  EXPECT_EQ(GbkToUtf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(GbkToUtf8("\xd5\xd5\xc6"), "照\xEF\xBF\xBD");  // cut-off last character
}

}  // namespace
}  // namespace xj
