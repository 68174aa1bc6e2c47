// 制压缩包 in the real program, the archive read back by minizip's reader;
// tests/e2e/check_archive.sh then holds one of them against other tools.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/gbk.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "support/archive_reader.h"

namespace xj::e2e {
namespace {

class Packaging : public testing::Test {
 protected:
  // Three students whose photos, named with the name option on, pass the
  // check; beside them a hidden system file and a subfolder.
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    const std::vector<std::array<std::string, 4>> students = {{"1", "李四", "女", "110101200901010011"},
                                                              {"2", "王五", "男", "11010120090101002X"},
                                                              {"3", "张三", "男", "110101200901010038"}};
    ASSERT_TRUE(app_.PutRoster(students));
    for (const auto& row : students)
      photos_.push_back({row[1] + row[3] + ".jpg", "\xFF\xD8\xFF\xE0" + std::string(20000, row[0][0])});
    for (const auto& [name, bytes] : photos_) dir_.Write("images\\" + name, bytes);
    dir_.Write("images\\Thumbs.db", "thumbnail cache");
    SetFileAttributesW(Widen(dir_ / "images\\Thumbs.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryW(Widen(dir_ / "images\\a").c_str(), nullptr);
    dir_.Write("images\\a\\b.jpg", "\xFF\xD8 below");
    app_.Click(图片文件名含姓名选择框);
    ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(图片文件名含姓名选择框); }));
    app_.SetText(图片最小编辑框, "0");
    app_.SetText(图片最大编辑框, "500");
    app_.Click(一键检测);
    ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
    ASSERT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  }
  void ExpectBox(const std::string& text, const char* title, int press = IDOK) {
    const auto box = app_.WaitMessageBox();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    box->Press(press);
  }
  // Packs under the class name and declines the folder window.
  void Pack(const std::string& className) {
    app_.SetText(班级名称, className);
    app_.Click(制压缩包);
    ExpectBox("班级名称是否正确？ ", "请您确认：");
    ExpectBox("成功制作压缩包，打开压缩包所在文件夹请点击确定，否则请取消。 ", "请您选择：", IDCANCEL);
  }

  RunDirectory dir_;
  App app_{dir_};
  std::vector<std::pair<std::string, std::string>> photos_;
};

TEST_F(Packaging, PacksEveryFileFolderEntriesFirst) {
  dir_.Write("2019级一班.zip", "an older archive of the same name");
  Pack("2019级一班");
  const std::string archive = dir_ / "2019级一班.zip";
  const auto entries = test::ReadArchive(archive);
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(names.front(), "a/");
  EXPECT_EQ(names.back(), "a/b.jpg");
  std::vector<std::string> middle(names.begin() + 1, names.end() - 1);
  std::sort(middle.begin(), middle.end());  // in the order the folder lists them
  std::vector<std::string> expected = {"Thumbs.db"};
  for (const auto& [name, bytes] : photos_) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(middle, expected);
  for (const auto& [name, bytes, stored] : entries) {
    if (name == "a/") continue;
    const auto original = dir_.Read("images\\" + (name == "a/b.jpg" ? std::string("a\\b.jpg") : name));
    EXPECT_EQ(bytes, original.value_or("<missing>")) << name;
  }
  EXPECT_FALSE(dir_.Exists("images\\2019级一班.zip"));

  // For tests/e2e/check_archive.sh: the archive and the names it must hold.
  std::string list;
  for (const auto& name : names) list += name + "\n";
  CopyFileW(Widen(archive).c_str(), Widen(ArtifactPath("packed_class.zip")).c_str(), FALSE);
  HANDLE out = CreateFileW(Widen(ArtifactPath("packed_class.names")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           0, nullptr);
  DWORD written;
  WriteFile(out, list.data(), static_cast<DWORD>(list.size()), &written, nullptr);
  CloseHandle(out);
}

TEST_F(Packaging, ATemporaryFileOfOursIsNeitherPackedNorCountedAndGoesAtTheNextStart) {
  const std::string stray = "images\\" + photos_[0].first + ".~65000-1.tmp";
  dir_.Write(stray, "half a photo of a run that was killed");
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(app_.RosterCell(row, 4), "合格");
  Pack("2019级一班");
  for (const auto& entry : test::ReadArchive(dir_ / "2019级一班.zip"))
    EXPECT_EQ(entry.name.find(".tmp"), std::string::npos) << entry.name;
  EXPECT_EQ(test::ReadArchive(dir_ / "2019级一班.zip").size(), 6u);

  app_.Kill();
  App next(dir_);
  ASSERT_TRUE(next.Window());
  next.Settle();
  EXPECT_FALSE(dir_.Exists(stray));
}

TEST_F(Packaging, NeedsAPassingCheckSinceTheLastChange) {
  // A new photo of the first student: the check no longer holds.
  dir_.Write("images\\" + photos_[0].first, PixelCanvas(300, 400, {40, 90, 200}).ToBmp());
  app_.ClickRosterRow(0);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "合格"; }));
  ASSERT_TRUE(app_.IsEnabled(制压缩包));
  app_.Click(制压缩包);
  ExpectBox("未进行一键检测或存在不合格照片！", "提示：");
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
  EXPECT_FALSE(dir_.Exists("2019级一班.zip"));
}

TEST_F(Packaging, DecliningTheClassNameWritesNothingAndASecondClickStartsNoSecondRun) {
  app_.Click(制压缩包);
  app_.Click(制压缩包);
  ExpectBox("班级名称是否正确？ ", "请您确认：", IDCANCEL);
  EXPECT_FALSE(app_.WaitMessageBox(500ms));
  EXPECT_FALSE(dir_.Exists("2019级一班.zip"));
}

// Names GBK cannot hold: a class name with a bullet and a student's name
// with Korean letters, as the photo is saved with 图片文件名含姓名.
TEST_F(Packaging, PacksNamesThatGbkCannotHold) {
  dir_.Write("images\\金한110101200901010046.jpg", "\xFF\xD8 a photo");
  Pack("2019级•一班");
  const auto entries = test::ReadArchive(dir_ / "2019级•一班.zip");
  ASSERT_EQ(entries.size(), 7u);
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e.name == "金한110101200901010046.jpg"; });
  ASSERT_NE(found, entries.end());
  EXPECT_EQ(found->content, "\xFF\xD8 a photo");
}

// Success is said only of an archive that holds every photo; otherwise
// what failed is named and no archive is left.
TEST_F(Packaging, AnArchiveWithoutEveryPhotoIsNeverASuccess) {
  {
    // Another program holds a photo open and lets nobody read it.
    const HANDLE held = CreateFileW(Widen(dir_ / ("images\\" + photos_[1].first)).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    app_.SetText(班级名称, "一班");
    app_.Click(制压缩包);
    ExpectBox("班级名称是否正确？ ", "请您确认：");
    ExpectBox("制作压缩包失败：无法打包文件“" + photos_[1].first + "”。", "温馨提示：");
    CloseHandle(held);
    EXPECT_FALSE(dir_.Exists("一班.zip"));
  }
  // An emptied photo folder gives no archive.
  for (const auto& [name, bytes] : photos_) DeleteFileW(Widen(dir_ / ("images\\" + name)).c_str());
  SetFileAttributesW(Widen(dir_ / "images\\Thumbs.db").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Widen(dir_ / "images\\Thumbs.db").c_str());
  DeleteFileW(Widen(dir_ / "images\\a\\b.jpg").c_str());
  RemoveDirectoryW(Widen(dir_ / "images\\a").c_str());
  app_.Click(制压缩包);
  ExpectBox("班级名称是否正确？ ", "请您确认：");
  ExpectBox("照片文件夹中没有照片，没有制作压缩包。", "温馨提示：");
  EXPECT_FALSE(dir_.Exists("一班.zip"));
}

TEST_F(Packaging, TheClassNameMakesTheArchiveName) {
  Pack("");
  EXPECT_EQ(test::ReadArchive(dir_ / ".zip").size(), 6u);
}

// A class name that would write elsewhere, or nowhere, is refused before
// anything is written.
TEST_F(Packaging, AClassNameThatIsNoFileNameIsRefused) {
  const struct {
    const char* name;
    const char* fault;
  } cases[] = {
      {"一班*?", "含有文件名不能使用的字符（\\ / : * ? \" < > | 等）"},
      {"..\\..\\逃逸", "含有文件名不能使用的字符（\\ / : * ? \" < > | 等）"},
      {"2019/一班", "含有文件名不能使用的字符（\\ / : * ? \" < > | 等）"},
      {"CON", "是系统保留的设备名"},
      {"nul", "是系统保留的设备名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_.SetText(班级名称, c.name);
    app_.Click(制压缩包);
    ExpectBox(std::string("班级名称“") + c.name + "”不能用作压缩包的名称：文件名“" + c.name + ".zip”" + c.fault +
                  "，请修改班级名称。",
              "提示：");
    EXPECT_FALSE(app_.WaitMessageBox(300ms));
  }
  EXPECT_FALSE(dir_.Exists("..\\..\\逃逸.zip"));
  EXPECT_FALSE(dir_.Exists("2019"));
}

}  // namespace
}  // namespace xj::e2e
