// Our settings file and the system's profile-string functions must read
// each other's files, with code page 936 as the system code page.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_io.h"
#include "base/gbk.h"
#include "base/wide_win32.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// One value under one key and section, in UTF-8.
struct Entry {
  const char* section;
  const char* key;
  const char* value;
};

// The values include a negative number, an empty value, a value containing a space, and several
// keys in one section.
constexpr Entry kEntries[] = {
    {"位置设置", "当前位置", "0"},     {"位置设置", "类别码", "2"}, {"位置设置", "压缩比", "-15"},
    {"自定尺寸", "宽", "154"},         {"自定尺寸", "高", ""},      {"次数设置", "使用次数", "10239"},
    {"班级", "名称", "2019级一班 乗"},  // 乗 has a backslash trail byte
};

// Converts the section, key and path to GBK, reads through the ANSI profile function into a
// 10240-byte buffer, and converts the n bytes read back to UTF-8; a missing key gives "". Every
// input must be representable in GBK, because the conversions are dereferenced unchecked.
std::string SystemRead(const std::string& path, const char* section, const char* key) {
  std::vector<char> buffer(10240);
  const DWORD n = GetPrivateProfileStringA(Utf8ToGbk(section)->c_str(), Utf8ToGbk(key)->c_str(), "", buffer.data(),
                                           static_cast<DWORD>(buffer.size()), Utf8ToGbk(path)->c_str());
  return GbkToUtf8(std::string(buffer.data(), n));
}

TEST(ProfileApi, ReadsEveryValueWeWrite) {
  // The ANSI profile functions use the system code page, so only with 936 do their bytes match our
  // GBK.
  ASSERT_EQ(GetACP(), 936u) << "the tests run with the Chinese system code page";
  test::TempDir dir;
  const SettingsFile settings(dir / "设置.kym");
  for (const Entry& e : kEntries) ASSERT_TRUE(settings.WriteValue(e.section, e.key, e.value));
  for (const Entry& e : kEntries) EXPECT_EQ(SystemRead(settings.Path(), e.section, e.key), e.value) << e.key;
}

TEST(ProfileApi, WeReadEveryValueItWrites) {
  test::TempDir dir;
  const std::string path = dir / "设置.kym";
  for (const Entry& e : kEntries)
    ASSERT_TRUE(WritePrivateProfileStringW(Widen(e.section).c_str(), Widen(e.key).c_str(), Widen(e.value).c_str(),
                                           Widen(path).c_str()));
  const SettingsFile settings(path);
  for (const Entry& e : kEntries) EXPECT_EQ(settings.ReadValue(e.section, e.key), e.value) << e.key;
}

TEST(ProfileApi, AgreesOnTrimmingQuotesAndLength) {
  test::TempDir dir;
  const std::string path = dir / "设置.kym";
  const std::string longValue = std::string(10300, '7');
  ASSERT_TRUE(ReplaceFileContents(
      path, *Utf8ToGbk("[位置设置]\r\n  类别码  =   2  \r\n压缩比=\"75\"\r\n长=" + longValue + "\r\n")));
  const SettingsFile settings(path);
  for (const char* key : {"类别码", "压缩比", "长", "缺"})
    EXPECT_EQ(settings.ReadValue("位置设置", key), SystemRead(path, "位置设置", key)) << key;
  // The long value is cut to kMaxValueBytes, and the comparison above shows the system cuts it at
  // the same length.
  EXPECT_EQ(settings.ReadValue("位置设置", "长").size(), SettingsFile::kMaxValueBytes);
}

}  // namespace
}  // namespace xj
