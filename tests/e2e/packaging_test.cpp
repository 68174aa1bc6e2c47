// 制压缩包 in the real program, the archive read back by minizip's reader;
// tests/e2e/check_archive.sh then holds one of them against other tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/wide_win32.h"
#include "harness.h"
#include "photo/jpeg_writer.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "support/archive_reader.h"

namespace xj::e2e {
namespace {

constexpr char kConfirm[] = "班级名称是否正确？\n「";
constexpr char kSuccess[] = "成功制作压缩包，打开压缩包所在文件夹请点击确定，否则请取消。 ";
constexpr char kRefused[] = "以下学生的照片不合格，没有制作压缩包：\n";

// A photo as saving makes it: a JPEG of the category's 154 x 189 pixels.
// A flat picture encodes small: bytes after the end of the image give it
// the weight of a photo, inside the check's window.
std::string Photo(uint8_t shade, int width = 154, int height = 189) {
  return EncodeJpeg(PixelCanvas(width, height, {shade, 90, 200}), 90).value() + std::string(4096, '\0');
}

using Students = std::vector<std::array<std::string, 4>>;

// Four students, one whose name GBK cannot hold, their photos named with
// 图片文件名含姓名 and passing the check; beside them a hidden system file
// and a subfolder, which belong to nobody.
const Students kClass = {{"1", "李四", "女", "110101200901010011"},
                         {"2", "王五", "男", "11010120090101002X"},
                         {"3", "张三", "男", "110101200901010038"},
                         {"4", "金한", "女", "110101200901010046"}};

std::string FileOf(const std::array<std::string, 4>& student) { return student[1] + student[3] + ".jpg"; }

class Packaging : public testing::Test {
 protected:
  void SetUp() override { Start(); }

  void Start() {
    app_.reset();
    dir_.emplace();
    app_.emplace(*dir_);
    ASSERT_TRUE(app_->Window());
    ASSERT_TRUE(app_->PutRoster(kClass));
    for (size_t i = 0; i < kClass.size(); ++i) dir_->Write("images\\" + FileOf(kClass[i]), Photo(uint8_t(i * 40)));
    dir_->Write("images\\Thumbs.db", "thumbnail cache");
    SetFileAttributesW(Widen(*dir_ / "images\\Thumbs.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryW(Widen(*dir_ / "images\\a").c_str(), nullptr);
    dir_->Write("images\\a\\b.jpg", Photo(7));
    app_->Click(图片文件名含姓名选择框);
    ASSERT_TRUE(WaitUntil([&] { return app_->IsChecked(图片文件名含姓名选择框); }));
    app_->SetText(图片最小编辑框, "0");
    app_->SetText(图片最大编辑框, "500");
    Check();
  }
  void Check() {
    app_->Click(一键检测);
    ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
    ASSERT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));
    app_->FinishPhotoCheck();
  }
  void ExpectBox(const std::string& text, const char* title, int press = IDOK) {
    const auto box = app_->WaitMessageBox();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    box->Press(press);
  }
  // Clicks 制压缩包 and confirms the class name; the next box is the outcome.
  void PackAs(const std::string& typed, const std::string& shown) {
    app_->SetText(班级名称, typed);
    app_->Click(制压缩包);
    ExpectBox(kConfirm + shown + "」", "请您确认：");
  }
  // The archive's entries by name, each held against the file it came from.
  std::vector<std::string> Entries(const std::string& archive) {
    std::vector<std::string> names;
    for (const auto& [name, bytes, stored] : test::ReadArchive(*dir_ / archive)) {
      names.push_back(name);
      EXPECT_EQ(bytes, dir_->Read("images\\" + name).value_or("<missing>")) << name;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<RunDirectory> dir_;
  std::optional<App> app_;
};

TEST_F(Packaging, PacksTheRostersPhotosAndNothingElse) {
  dir_->Write("2019级一班.zip", "an older archive of the same name");
  PackAs("2019级一班", "2019级一班");
  ExpectBox(kSuccess + std::string("\nimages 中有1个文件不属于当前名单，未打包。"), "请您选择：", IDCANCEL);
  std::vector<std::string> expected;
  for (const auto& student : kClass) expected.push_back(FileOf(student));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries("2019级一班.zip"), expected);
  EXPECT_FALSE(dir_->Exists("images\\2019级一班.zip"));

  // For tests/e2e/check_archive.sh: the archive and the names it must hold.
  std::string list;
  for (const auto& entry : test::ReadArchive(*dir_ / "2019级一班.zip")) list += entry.name + "\n";
  CopyFileW(Widen(*dir_ / "2019级一班.zip").c_str(), Widen(ArtifactPath("packed_class.zip")).c_str(), FALSE);
  HANDLE out = CreateFileW(Widen(ArtifactPath("packed_class.names")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           0, nullptr);
  DWORD written;
  WriteFile(out, list.data(), static_cast<DWORD>(list.size()), &written, nullptr);
  CloseHandle(out);
}

// What changes between the saves and 制压缩包, as a teacher's class goes:
// the archive holds exactly one correct photo per student of the roster,
// or it is not made and the message says who and why.
TEST_F(Packaging, HoldsExactlyOneCorrectPhotoPerStudentOrIsNotMade) {
  const auto write = [&](const std::string& name, const std::string& bytes) { dir_->Write("images\\" + name, bytes); };
  const auto remove = [&](const std::string& name) { DeleteFileW(Widen(*dir_ / ("images\\" + name)).c_str()); };
  const struct Case {
    const char* what;
    std::function<void()> change;
    bool checkAgain;                   // 一键检测 after the change
    std::vector<std::string> packed;   // empty: no archive
    std::string message;               // after the standard text, or the refusal's lines
    std::map<int, std::string> status; // rows whose status the refusal brings up to date
  } cases[] = {
      {"an ID corrected, the photo saved again under it",
       [&] {
         Students corrected = kClass;
         corrected[1][3] = "110101200901010054";
         ASSERT_TRUE(app_->PutRoster(corrected));
         write("王五110101200901010054.jpg", Photo(99));
       },
       true,
       {FileOf(kClass[0]), "王五110101200901010054.jpg", FileOf(kClass[2]), FileOf(kClass[3])},
       "\nimages 中有2个文件不属于当前名单，未打包。"},
      {"a student who left removed from the roster",
       [&] { ASSERT_TRUE(app_->PutRoster({kClass[0], kClass[1], kClass[3]})); },
       true,
       {FileOf(kClass[0]), FileOf(kClass[1]), FileOf(kClass[3])},
       "\nimages 中有2个文件不属于当前名单，未打包。"},
      {"图片文件名含姓名 switched on after photos named by ID alone",
       [&] {
         for (const auto& s : kClass) write(s[3] + ".jpg", Photo(120));
       },
       true,
       {FileOf(kClass[0]), FileOf(kClass[1]), FileOf(kClass[2]), FileOf(kClass[3])},
       "\nimages 中有5个文件不属于当前名单，未打包。"},
      {"a photo of another class and a note in images",
       [&] {
         write("990101200901010011.jpg", Photo(30));
         write("说明.txt", "not a photo");
       },
       false,
       {FileOf(kClass[0]), FileOf(kClass[1]), FileOf(kClass[2]), FileOf(kClass[3])},
       "\nimages 中有3个文件不属于当前名单，未打包。"},
      {"a photo deleted after 一键检测",
       [&] { remove(FileOf(kClass[2])); },
       false,
       {},
       "张三：照片不存在（images 中没有“" + FileOf(kClass[2]) + "”）",
       {{2, "照片不存在"}}},
      {"a photo replaced by a 358x441 one",
       [&] { write(FileOf(kClass[1]), Photo(60, 358, 441)); },
       false,
       {},
       "王五：照片尺寸为358×441像素，应为154×189像素",
       {{1, "照片尺寸不符"}}},
      {"an unreadable .jpg",
       [&] { write(FileOf(kClass[0]), "\xFF\xD8\xFF\xE0" + std::string(20000, 'x')); },
       false,
       {},
       "李四：照片“" + FileOf(kClass[0]) + "”已损坏或不是JPEG图片",
       {{0, "照片已损坏或不是JPEG"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    c.change();
    if (c.checkAgain) Check();
    PackAs("一班", "一班");
    if (c.packed.empty()) {
      ExpectBox(kRefused + c.message, "温馨提示：");
      EXPECT_FALSE(dir_->Exists("一班.zip"));
      for (const auto& [row, status] : c.status) EXPECT_EQ(app_->RosterStatus(row), status) << row;
      EXPECT_FALSE(app_->IsEnabled(制压缩包)) << "the class must be checked again";
    } else {
      ExpectBox(kSuccess + c.message, "请您选择：", IDCANCEL);
      std::vector<std::string> expected = c.packed;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Entries("一班.zip"), expected);
    }
  }
}

TEST_F(Packaging, APhotoAnotherProgramHoldsIsNamedAndNoArchiveIsMade) {
  const HANDLE held = CreateFileW(Widen(*dir_ / ("images\\" + FileOf(kClass[1]))).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  PackAs("一班", "一班");
  ExpectBox(kRefused + std::string("王五：无法读取照片“") + FileOf(kClass[1]) + "”（可能正被其他程序使用）",
            "温馨提示：");
  CloseHandle(held);
  EXPECT_FALSE(dir_->Exists("一班.zip"));
}

TEST_F(Packaging, NeedsAPassingCheckSinceTheLastChange) {
  // A new photo of the first student: the check no longer holds.
  dir_->Write("images\\" + FileOf(kClass[0]), PixelCanvas(300, 400, {40, 90, 200}).ToBmp());
  app_->ClickRosterRow(0);
  // Shown for its student, the photo is saved again only once it is changed.
  app_->Drag(画板1, {50, 50}, {51, 50});
  app_->Click(保存照片);
  const auto replace = app_->WaitMessageBox();
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->title, "请您确认：");
  replace->Press(IDYES);
  ExpectBox("照片没有铺满，空白处将保存为底色。是否继续保存？", "请您确认：", IDYES);
  ASSERT_TRUE(WaitUntil([&] { return app_->RosterStatus(0) == "合格"; }));
  ASSERT_TRUE(app_->IsEnabled(制压缩包));
  app_->Click(制压缩包);
  ExpectBox("未进行一键检测或存在不合格照片！", "提示：");
  EXPECT_FALSE(app_->WaitMessageBox(300ms));
  EXPECT_FALSE(dir_->Exists("2019级一班.zip"));
}

TEST_F(Packaging, DecliningTheClassNameWritesNothingAndASecondClickStartsNoSecondRun) {
  app_->Click(制压缩包);
  app_->Click(制压缩包);
  ExpectBox(kConfirm + std::string("2019级一班」"), "请您确认：", IDCANCEL);
  EXPECT_FALSE(app_->WaitMessageBox(500ms));
  EXPECT_FALSE(dir_->Exists("2019级一班.zip"));
}

// The class name as typed: blanks around it are no part of the file name,
// a name of nothing but blanks is refused before anything is written, and
// a name GBK cannot hold is packed as any other.
TEST_F(Packaging, TheClassNameMakesTheArchiveName) {
  for (const char* blank : {"", "   ", " \u3000 "}) {
    SCOPED_TRACE(std::string("\"") + blank + "\"");
    app_->SetText(班级名称, blank);
    app_->Click(制压缩包);
    ExpectBox("班级名称是空的，请填写班级名称后再制作压缩包。", "提示：");
    EXPECT_FALSE(app_->WaitMessageBox(300ms));
    EXPECT_FALSE(dir_->Exists(std::string(blank) + ".zip"));
  }
  const struct {
    const char* typed;
    const char* file;
  } names[] = {{"  2019级一班 ", "2019级一班"}, {"2019级•一班", "2019级•一班"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.typed);
    PackAs(n.typed, n.file);
    ExpectBox(kSuccess + std::string("\nimages 中有1个文件不属于当前名单，未打包。"), "请您选择：", IDCANCEL);
    EXPECT_EQ(Entries(std::string(n.file) + ".zip").size(), kClass.size());
  }
  EXPECT_FALSE(dir_->Exists("  2019级一班 .zip"));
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
    app_->SetText(班级名称, c.name);
    app_->Click(制压缩包);
    ExpectBox(std::string("班级名称“") + c.name + "”不能用作压缩包的名称：文件名“" + c.name + ".zip”" + c.fault +
                  "，请修改班级名称。",
              "提示：");
    EXPECT_FALSE(app_->WaitMessageBox(300ms));
  }
  EXPECT_FALSE(dir_->Exists("..\\..\\逃逸.zip"));
  EXPECT_FALSE(dir_->Exists("2019"));
}

}  // namespace
}  // namespace xj::e2e
