#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// Another program opens the file with these share flags and closes it
// 100 ms later; join the thread to know it has.
std::thread HoldOpenFor100Ms(const std::string& path, DWORD share) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  return std::thread([file] {
    Sleep(100);
    CloseHandle(file);
  });
}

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

// Another program reading the file at the moment of the write (a test
// polling the settings, a virus scanner) must not make the write fail.
TEST(SettingsFileOnWindows, WritesWhileAnotherProgramHoldsTheFileOpen) {
  test::TempDir dir;
  const SettingsFile settings(dir / "设置.kym");
  ASSERT_TRUE(settings.WriteValue("位置设置", "类别码", "1"));
  std::thread letGo = HoldOpenFor100Ms(settings.Path(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(settings.WriteValue("位置设置", "类别码", "2"));
  letGo.join();
  EXPECT_EQ(settings.ReadValue("位置设置", "类别码"), "2");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"设置.kym"});
}

// A program that holds the file shut, even for a moment, must not cost the
// other keys: the write cannot read them then.
TEST(SettingsFileOnWindows, KeepsEveryKeyWhenAnotherProgramHoldsTheFileShut) {
  test::TempDir dir;
  const SettingsFile settings(dir / "设置.kym");
  ASSERT_TRUE(settings.WriteValues({{"位置设置", "类别码", "1"}, {"次数设置", "使用次数", "7"}}));
  std::thread letGo = HoldOpenFor100Ms(settings.Path(), 0);
  EXPECT_FALSE(settings.WriteValue("位置设置", "当前位置", "3"));
  letGo.join();
  EXPECT_EQ(settings.ReadValue("次数设置", "使用次数"), "7");
  EXPECT_EQ(settings.ReadValue("位置设置", "类别码"), "1");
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
