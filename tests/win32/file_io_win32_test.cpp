#include <windows.h>

#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "base/file_io.h"
#include "base/wide_win32.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

TEST(SettingsFileOnWindows, LeavesAReadOnlyFileAlone) {
  test::TempDir dir;
  const SettingsFile settings(dir / "设置.kym");
  ASSERT_TRUE(settings.WriteValue("位置设置", "类别码", "1"));
  const std::wstring path = Widen(settings.Path());
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(settings.WriteValue("位置设置", "类别码", "2"));
  EXPECT_EQ(settings.ReadValue("位置设置", "类别码"), "1");
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"设置.kym"});
}

TEST(EnsureDirectoryOnWindows, AcceptsBothSeparatorsAndDoubledOnes) {
  test::TempDir dir;
  const std::string mixed = dir.Path() + "/甲//乙\\丙\\";
  EXPECT_TRUE(EnsureDirectory(mixed));
  EXPECT_TRUE(IsDirectory(dir.Path() + "\\甲\\乙\\丙"));
}

}  // namespace
}  // namespace xj
