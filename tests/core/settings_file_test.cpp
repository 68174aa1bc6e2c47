/*
 * Checks the settings file: sections and keys kept as GBK text with CRLF line ends.
 * CreateDefaultSettings fills in the defaults only when the file does not exist yet, and
 * CountStart then raises the stored start count. A write replaces the whole file and leaves no
 * temporary file behind. It is skipped when every value is already stored, and it fails without
 * change when the folder is missing or a value cannot be encoded.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/file_io.h"
#include "base/gbk.h"
#include "settings/startup.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// The file is compared byte for byte as GBK; the test assumes every literal here converts.
std::string SettingsGbk(const char* utf8) { return *Utf8ToGbk(utf8); }

class SettingsFileTest : public testing::Test {
 protected:
  test::TempDir dir_;
  // Declared after dir_, so the settings path is built from a temporary folder that already
  // exists.
  SettingsFile settings_{SettingsPathFor(dir_.Path())};
  // A marker that no GBK settings content in these tests equals, so a missing file cannot pass for
  // an empty one.
  std::string Content() const { return ReadFileBytes(settings_.Path()).value_or("<missing>"); }
};

TEST_F(SettingsFileTest, FirstStartWritesTheDefaultsThenCounts) {
  CreateDefaultSettings(settings_);
  CountStart(settings_);
  EXPECT_EQ(Content(), SettingsGbk("[位置设置]\r\n当前位置=0\r\n类别码=0\r\n压缩比=0\r\n"
                                   "[自定尺寸]\r\n宽=0\r\n高=0\r\n"
                                   "[次数设置]\r\n使用次数=1\r\n"));
  // The file now exists, so no defaults are added again and the count goes from 1 to 2.
  CreateDefaultSettings(settings_);
  CountStart(settings_);
  EXPECT_EQ(settings_.ReadValue("次数设置", "使用次数"), "2");
}

TEST_F(SettingsFileTest, CountingStartsFromWhatIsStored) {
  const struct {
    const char* stored;
    const char* after;
  } cases[] = {{"abc", "1"}, {"", "1"}, {"41", "42"}, {" 7 ", "8"}, {"-3", "-2"}, {"２", "3"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ReplaceFileContents(settings_.Path(),
                                    SettingsGbk((std::string("[次数设置]\r\n使用次数=") + c.stored).c_str())));
    CountStart(settings_);
    EXPECT_EQ(settings_.ReadValue("次数设置", "使用次数"), c.after) << c.stored;
  }
}

TEST_F(SettingsFileTest, AnExistingFileGetsNoMissingKeys) {
  ASSERT_TRUE(ReplaceFileContents(settings_.Path(), SettingsGbk("[次数设置]\r\n使用次数=5\r\n")));
  CreateDefaultSettings(settings_);
  CountStart(settings_);
  EXPECT_EQ(Content(), SettingsGbk("[次数设置]\r\n使用次数=6\r\n"));
  // Defaults are not merged into an existing file, so a missing key still reads as empty.
  EXPECT_EQ(settings_.ReadValue("位置设置", "类别码"), "");
}

TEST_F(SettingsFileTest, MissingFileReadsEmptyAndIsCreatedByAWrite) {
  EXPECT_EQ(settings_.ReadValue("位置设置", "当前位置"), "");
  EXPECT_TRUE(settings_.WriteValue("位置设置", "当前位置", "2"));
  EXPECT_EQ(Content(), SettingsGbk("[位置设置]\r\n当前位置=2\r\n"));
}

TEST_F(SettingsFileTest, AWriteThatCannotHappenChangesNothing) {
  const SettingsFile inMissingFolder(JoinPath(dir_ / "无此文件夹", "设置.kym"));
  // A failed write must not create the folder on its way.
  EXPECT_FALSE(inMissingFolder.WriteValue("位置设置", "当前位置", "1"));
  EXPECT_FALSE(IsDirectory(dir_ / "无此文件夹"));

  ASSERT_TRUE(settings_.WriteValue("位置设置", "当前位置", "1"));
  // The emoji has no GBK encoding, so the write fails and the stored 1 stays.
  EXPECT_FALSE(settings_.WriteValue("位置设置", "当前位置", "😀"));
  EXPECT_EQ(settings_.ReadValue("位置设置", "当前位置"), "1");
}

#ifndef _WIN32
// Every write is flushed to the disk, so values the file already holds (a
// row change applies the category again) are not written again.
TEST_F(SettingsFileTest, ValuesAlreadyThereLeaveTheFileAsItIs) {
  ASSERT_TRUE(settings_.WriteValues({{"位置设置", "当前位置", "3"}, {"位置设置", "类别码", "1"}}));
  // A write replaces the file with a new one, so a new inode shows the file was written again.
  const auto inode = [&] {
    struct stat st {};
    stat(settings_.Path().c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  EXPECT_TRUE(settings_.WriteValue("位置设置", "类别码", "1"));
  EXPECT_EQ(inode(), before) << "the file was written again";
  EXPECT_TRUE(settings_.WriteValue("位置设置", "类别码", "2"));
  EXPECT_NE(inode(), before);
  EXPECT_EQ(Content(), SettingsGbk("[位置设置]\r\n当前位置=3\r\n类别码=2\r\n"));
}
#endif

TEST_F(SettingsFileTest, ReplacesTheFileWithoutLeavingTemporaryFiles) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(settings_.WriteValue("位置设置", "压缩比", std::to_string(i)));
  EXPECT_EQ(settings_.ReadValue("位置设置", "压缩比"), "2");
  // Three writes leave no temporary files next to the settings file.
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"设置.kym"});
}

}  // namespace
}  // namespace xj
