/*
 * Tests IniText, which holds an INI file's bytes. Value(section, key, limit) reads a setting as a
 * std::optional, which is empty when the section or key is missing. SetValue rewrites only the
 * affected line, or appends a line or a section, and Bytes returns the result. Files are GBK
 * unless they start with a UTF-8 byte-order mark, while section and key names in calls are UTF-8
 * either way.
 */
#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include "base/gbk.h"

namespace xj {
namespace {

// Byte limit given to every Value call; longer values come back cut, as the long-value test shows.
constexpr size_t kMax = 10239;

// Turns a UTF-8 literal into the GBK bytes a file would hold; the optional is dereferenced, so
// callers pass only text that GBK can encode.
std::string Gbk(const char* utf8) { return *Utf8ToGbk(utf8); }

TEST(IniTextRead, ReadsAsTheProfileFunctionsDo) {
  // Mixes CRLF and bare LF endings, a comment, a key before any section, a line without '=' and a
  // section named twice, so each case below checks one of these rules.
  const IniText ini(
      Gbk("; 注释\r\n"
          "top=outside any section\r\n"
          "[位置设置]\r\n"
          "当前位置=3\r\n"
          "  类别码  =  2  \r\n"
          "压缩比=\"75\"\r\n"
          "Mixed=case\r\n"
          "empty=\r\n"
          "novalue\r\n"
          "当前位置=second one is ignored\r\n"
          "\r\n"
          "  [ 自定尺寸 ]  \n"
          "宽='154'\n"
          "高=\"189\n"
          "[位置设置]\r\n"
          "extra=in a repeated section\r\n"));
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"位置设置", "当前位置", "3"},
      {"位置设置", "类别码", "2"},    // blanks around names and values
      {"位置设置", "压缩比", "75"},   // one pair of quotes removed
      {"位置设置", "mixed", "case"},  // ASCII case does not matter
      {"位置设置", "empty", ""},
      {"位置设置", "novalue", ""},
      {"位置设置", "missing", std::nullopt},
      {"位置设置", "top", std::nullopt},
      {"位置设置", "extra", std::nullopt},  // only the first section of a name is read
      {"自定尺寸", "宽", "154"},
      {"自定尺寸", "高", "\"189"},  // unmatched quote stays
      {"次数设置", "使用次数", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.Value(c.section, c.key, kMax), c.expected) << c.section << "/" << c.key;
}

TEST(IniTextRead, FindsNamesWhoseGbkBytesLookLikeBrackets) {
  // 乗 is 0x81 0x5C and 亅 is 0x81 0x5D (a "]" trail byte) in GBK.
  const IniText ini(Gbk("[亅乗]\r\n亅=1\r\n"));
  EXPECT_EQ(ini.Value("亅乗", "亅", kMax), "1");
}

TEST(IniTextRead, CutsLongValuesAtACharacterBoundary) {
  const std::string longValue = std::string(10238, 'a') + "照片";
  const IniText ini(Gbk(("[s]\r\nk=" + longValue + "\r\n").c_str()));
  EXPECT_EQ(ini.Value("s", "k", kMax), std::string(10238, 'a'));  // 照 would need bytes 10239 and 10240
  EXPECT_EQ(ini.Value("s", "k", 10240), std::string(10238, 'a') + "照");
}

// Section, key and value arrive as UTF-8 and are written in the file's encoding; after is compared
// with Bytes byte for byte, so untouched lines and their line endings must come out as they went
// in.
TEST(IniTextWrite, ChangesOnlyWhatItMust) {
  const struct {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"new file", "", "位置设置", "当前位置", "0", "[位置设置]\r\n当前位置=0\r\n"},
      {"replace keeps neighbours", "; c\r\n[a]\r\nk = 1 \r\nj=2\r\n", "a", "K", "9", "; c\r\n[a]\r\nk=9\r\nj=2\r\n"},
      {"key goes after the section's last entry", "[a]\r\nk=1\r\n\r\n[b]\r\nx=1\r\n", "a", "n", "5",
       "[a]\r\nk=1\r\nn=5\r\n\r\n[b]\r\nx=1\r\n"},
      {"new section at the end", "[a]\r\nk=1\r\n", "次数设置", "使用次数", "1",
       "[a]\r\nk=1\r\n[次数设置]\r\n使用次数=1\r\n"},
      {"unterminated last line", "[a]\r\nk=1", "a", "n", "2", "[a]\r\nk=1\r\nn=2\r\n"},
      {"bare line ends kept", "[a]\nk=1\n", "a", "k", "", "[a]\nk=\n"},
  };
  for (const auto& c : cases) {
    IniText ini(Gbk(c.before));
    ASSERT_TRUE(ini.SetValue(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ini.Bytes(), Gbk(c.after)) << c.name;
  }
}

// The emoji has no GBK form, so SetValue fails and the bytes stay exactly as they were.
TEST(IniTextWrite, RefusesTextTheFileCannotHold) {
  IniText ini(Gbk("[a]\r\nk=1\r\n"));
  EXPECT_FALSE(ini.SetValue("a", "k", "😀"));
  EXPECT_EQ(ini.Bytes(), Gbk("[a]\r\nk=1\r\n"));
}

TEST(IniTextWrite, KeepsAUtf8FileUtf8) {
  IniText ini("\xEF\xBB\xBF[位置设置]\r\n类别码=1\r\n");
  EXPECT_EQ(ini.Value("位置设置", "类别码", kMax), "1");
  ASSERT_TRUE(ini.SetValue("位置设置", "压缩比", "80"));
  EXPECT_EQ(ini.Bytes(), "\xEF\xBB\xBF[位置设置]\r\n类别码=1\r\n压缩比=80\r\n");
}

// 0xFF 0xFE is not valid GBK, yet the unrelated line holding it is copied through unchanged.
TEST(IniTextWrite, KeepsBytesThatAreNotGbk) {
  IniText ini("[a]\r\nbroken=\xff\xfe\r\nk=1\r\n");
  ASSERT_TRUE(ini.SetValue("a", "k", "2"));
  EXPECT_EQ(ini.Bytes(), "[a]\r\nbroken=\xff\xfe\r\nk=2\r\n");
}

}  // namespace
}  // namespace xj
