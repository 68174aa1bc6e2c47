// 自动取景 and 批量导入 in the real program: a portrait framed by its face
// in the preview, and a folder of photos matched to the roster, framed and
// saved in one run.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <commctrl.h>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "photo/photo_rules.h"
#include "photo/picture.h"
#include "roster/batch_intake.h"
#include "shell/control_ids.h"
#include "support/fixture.h"

namespace xj::e2e {
namespace {

// Several tests write one source picture under different file names, so equal saved photos show
// which file reached which student.
std::string Face(const char* name) { return test::FixtureBytes("faces", name); }

// The helpers drive the batch window through its control IDs and read its list view cells, as a
// user would see them.
class Batch : public testing::Test {
 protected:
  // Every test needs the main window, so a program that did not start stops the test before any
  // click is sent.
  void SetUp() override { ASSERT_TRUE(app_.Window()); }
  // Each row is sequence number, name, sex and ID, the order the expectations below read back.
  void AddStudents(const std::vector<std::array<std::string, 4>>& rows) { ASSERT_TRUE(app_.PutRoster(rows)); }
  // A student's photo is images\<ID>.jpg in the run directory; nullopt means no file, which is how
  // tests check that nothing was saved.
  std::optional<std::string> Photo(const std::string& id) const { return dir_.Read("images\\" + id + ".jpg"); }
  // Drops the folder and waits for the batch window.
  HWND OpenBatch(const std::string& folder) {
    // Dropping a folder on the main window is what opens the batch window.
    app_.DropFiles({dir_ / folder});
    HWND window = nullptr;
    // The wait's result is not checked here: when no window appears, nullptr comes back and each
    // caller asserts on it.
    WaitUntil([&] { return (window = app_.FindWindowOfClass(批量窗口::kClassName)) != nullptr; });
    return window;
  }
  std::string Label(HWND window, int id) const { return WindowTextOf(GetDlgItem(window, id)); }
  // Picks a file in the list and gives it to the student the typed text
  // leaves first in the drop-down list, as the keyboard does it.
  void GiveByHand(HWND window, const std::string& file, const std::string& typed) {
    // The row is found by file name in column 0, so the helper does not depend on the list's sort
    // order.
    HWND list = GetDlgItem(window, 批量窗口::文件列表);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int row = 0;
    while (row < count && app_.ListCell(list, row, 0) != file) ++row;
    ASSERT_LT(row, count) << file;
    app_.ClickListRow(list, row);
    HWND combo = GetDlgItem(window, 批量窗口::学生组合框);
    // The student combo box stays disabled until a file row is selected, so typing waits for it to
    // be enabled.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(combo) != FALSE; })) << file;
    // The combo box's Edit child takes the typed text; posted WM_CHAR messages pass through the
    // program's own message loop, as real keys would.
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(edit);
    for (wchar_t c : Widen(typed)) PostMessageW(edit, WM_CHAR, c, 1);
    // Lets the program filter the drop-down on the typed text before the keys below arrive.
    app_.Settle();
    // Down in the edit moves into the dropped list; Enter, which the edit
    // hands to its combo box, takes the choice.
    for (auto [target, key] : {std::pair{edit, VK_DOWN}, std::pair{combo, VK_RETURN}}) {
      // lParam 1 is a repeat count of one; 0xC0000001 below also sets the previous-state and
      // transition bits that mark a key release.
      PostMessageW(target, WM_KEYDOWN, key, 1);
      PostMessageW(target, WM_KEYUP, key, 0xC0000001);
      app_.Settle();
    }
  }
  // Every row of the batch list: file, student, how, result.
  std::map<std::string, std::vector<std::string>> Rows(HWND window) const {
    // Rows are keyed by the file name in column 0; the values are columns 1 to 3.
    HWND list = GetDlgItem(window, 批量窗口::文件列表);
    std::map<std::string, std::vector<std::string>> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      rows[app_.ListCell(list, row, 0)] = {app_.ListCell(list, row, 1), app_.ListCell(list, row, 2),
                                           app_.ListCell(list, row, 3)};
    return rows;
  }

  // Members are built in declaration order, so dir_ exists before app_ is built from it.
  RunDirectory dir_;
  App app_{dir_};
};

// Covers the unchecked default, the saved setting, and three framing outcomes: framed, framed a
// little larger for a face near the edge, and no face found.
TEST_F(Batch, AutoFramingFramesAFaceAndSaysWhenItCannot) {
  EXPECT_EQ(app_.Text(自动取景选择框), "自动取景");
  EXPECT_FALSE(app_.IsChecked(自动取景选择框));
  EXPECT_FALSE(app_.IsVisible(取景结果标签));
  dir_.Write("small.jpg", Face("hopper_small.jpg"));
  dir_.Write("hopper.jpg", Face("hopper.jpg"));
  dir_.Write("rocket.jpg", Face("rocket.jpg"));

  // Unchecked, a picture is fitted as ever: the slider at the fitted floor.
  app_.DropFiles({dir_ / "small.jpg"});
  // Unchecked, there is no framing label to wait on, so pending messages are let run before the
  // slider is read.
  app_.Settle();
  const int fitted = app_.SliderPosition(滑块条1);
  // 189 / 900 * 200 is exactly 42, so no rounding is involved.
  EXPECT_EQ(fitted, 42);  // 189 / 900 * 200

  app_.Click(自动取景选择框);
  // The click is handled in the program's own time, so the test waits for the check mark before
  // relying on it.
  ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(自动取景选择框); }));
  EXPECT_TRUE(app_.IsVisible(取景结果标签));
  // 设置.kym is stored in GBK, so the searched text goes through Gbk first.
  EXPECT_NE(dir_.Read("设置.kym").value_or("").find(Gbk("自动取景=1")), std::string::npos);
  // The same file again, now framed by its face.
  app_.DropFiles({dir_ / "small.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签) == "已按人脸取景"; })) << app_.Text(取景结果标签);
  // Framing by the face crops closer than fitting, so the zoom slider sits above the fitted 42.
  EXPECT_GT(app_.SliderPosition(滑块条1), fitted);
  app_.Screenshot(ArtifactPath("auto_framing.bmp"));
  // Little room above the head: enlarged a little to keep it in place.
  app_.DropFiles({dir_ / "hopper.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签) == "人脸离照片边缘较近，已略放大取景"; }))
      << app_.Text(取景结果标签);

  app_.DropFiles({dir_ / "rocket.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签) == "未找到人脸，照片按原样显示"; }))
      << app_.Text(取景结果标签);
}

// One run reaches every end state a file can have: matched by ID, by name or by number and name,
// shared name, no match, conflict, unreadable, already photographed, no face, and an invalid file
// name.
TEST_F(Batch, AFolderEndsEachFileInItsStateAndKeepsWhatWasSaved) {
  // Batch import stays disabled while the roster is empty.
  EXPECT_FALSE(app_.IsEnabled(批量导入));
  AddStudents({{"1", "张三", "男", "110101200901010011"},
               {"2", "李四", "女", "11010120090101002X"},
               {"3", "王五", "男", "110101200901010038"},
               {"4", "赵六", "男", "110101200901010046"},
               {"5", "刘洋", "女", "110101200901010054"},
               {"6", "刘洋", "男", "110101200901010062"},
               {"7", "孙七", "女", "110101200901010070"},
               {"8", "周八", "男", "110101200901010089"},
               {"9", "吴九", "女", "110101200901010097"},
               {"10", "郑十", "男", "110101200901010100"},
               {"11", "钱七", "男", "..\\..\\逃逸"}});  // an ID that would climb out of the photo folder
  EXPECT_TRUE(app_.IsEnabled(批量导入));
  EXPECT_EQ(app_.Rect(批量导入).left, 529);
  EXPECT_EQ(app_.Rect(批量导入).top, 320);

  const std::string folder = "班级照片";
  ASSERT_TRUE(EnsureDirectory(dir_ / folder));
  // 13 files are written but 12 rows are expected: 说明.txt gets no row.
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"110101200901010011.jpg", Face("hopper.jpg")},
           {"11010120090101002x.jpg", Face("astronaut.jpg")},  // lower-case x
           {"王五.jpg", Face("hopper_tilted.jpg")},
           {"4 赵六.jpg", Face("hopper_phone.jpg")},
           {"刘洋.jpg", Face("astronaut.jpg")},  // two students of that name
           {"陌生人.jpg", Face("hopper.jpg")},
           {"孙七.jpg", Face("hopper.jpg")},
           {"孙七 (1).jpg", Face("astronaut.jpg")},
           {"说明.txt", "not a picture"},
           {"110101200901010089.jpg", Face("hopper.jpg").substr(0, 3000)},  // damaged
           {"吴九.jpg", Face("astronaut.jpg")},
           {"郑十.jpg", Face("rocket.jpg")},
           {"钱七.jpg", Face("hopper.jpg")},
       })
    dir_.Write(folder + "\\" + name, bytes);
  // 吴九 has a good photo already.
  const std::string earlier = Face("astronaut_close.jpg");  // 48 KB, inside 10-60
  // The earlier photo already passes, so the batch must leave it in place.
  dir_.Write("images\\110101200901010097.jpg", earlier);

  HWND window = OpenBatch(folder);
  ASSERT_TRUE(window);
  EXPECT_EQ(WindowTextOf(window), "批量导入照片");
  // The main window is disabled while the batch window is open.
  EXPECT_FALSE(IsWindowEnabled(app_.Window()));
  app_.Click(window, 批量窗口::开始按钮);
  // The result label starts with 完成 once the run ends; twelve files may take a while to frame.
  ASSERT_TRUE(WaitUntil([&] { return Label(window, 批量窗口::结果标签).rfind("完成", 0) == 0; }, 60s))
      << Label(window, 批量窗口::结果标签);
  app_.Screenshot(ArtifactPath("batch_window.bmp"), window);

  const auto rows = Rows(window);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"110101200901010011.jpg", {"1 张三", "身份证号", ""}},
      {"11010120090101002x.jpg", {"2 李四", "身份证号", ""}},
      {"王五.jpg", {"3 王五", "姓名", ""}},
      {"4 赵六.jpg", {"4 赵六", "序号和姓名", ""}},
      {"刘洋.jpg", {"", "", "重名：序号5、序号6"}},
      {"陌生人.jpg", {"", "", "未匹配"}},
      {"孙七.jpg", {"7 孙七", "姓名", "冲突：与 孙七 (1).jpg 重复"}},
      {"孙七 (1).jpg", {"7 孙七", "姓名", "冲突：与 孙七.jpg 重复"}},
      {"110101200901010089.jpg", {"8 周八", "身份证号", "无法读取"}},
      {"吴九.jpg", {"9 吴九", "姓名", "已有照片"}},
      {"郑十.jpg", {"10 郑十", "姓名", "未找到人脸"}},
      {"钱七.jpg", {"11 钱七", "姓名", "文件名无效"}},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (const auto& [file, cells] : expected) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(rows.count(file));
    const auto& seen = rows.at(file);
    EXPECT_EQ(seen[0], cells[0]);
    EXPECT_EQ(seen[1], cells[1]);
    // An empty expected result stands for a passing save, whose text starts with "合格 " and goes on
    // with details that vary.
    if (cells[2].empty()) {
      EXPECT_EQ(seen[2].rfind("合格 ", 0), 0u) << seen[2];
    } else {
      EXPECT_EQ(seen[2], cells[2]);
    }
  }
  // 4 saved (rows 1 to 4), 7 to handle (刘洋, 陌生人, both 孙七 files, 周八, 郑十, 钱七) and 1 kept (吴九) add up
  // to the 12 rows.
  EXPECT_EQ(Label(window, 批量窗口::结果标签), "完成：保存 4 张，7 张需要您处理，1 张已有照片未覆盖。");

  // Saved photos are the photo's size and pass; the roster says so.
  for (const auto& [row, id] : std::vector<std::pair<int, std::string>>{{0, "110101200901010011"},
                                                                        {1, "11010120090101002X"},
                                                                        {2, "110101200901010038"},
                                                                        {3, "110101200901010046"}}) {
    SCOPED_TRACE(id);
    const auto photo = Photo(id);
    ASSERT_TRUE(photo);
    const auto picture = DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()});
    ASSERT_TRUE(picture);
    // Every saved photo is 154 by 189 pixels, whatever the source's size.
    EXPECT_EQ(picture->width, 154);
    EXPECT_EQ(picture->height, 189);
    EXPECT_EQ(app_.RosterStatus(row), "合格");
  }
  // 刘洋 twice, 孙七, 周八 and 郑十 get no file: shared name, conflict, damage and no face all stop the
  // save.
  for (const char* id :
       {"110101200901010054", "110101200901010062", "110101200901010070", "110101200901010089", "110101200901010100"})
    EXPECT_FALSE(Photo(id)) << id;
  // 吴九's earlier photo keeps its exact bytes.
  EXPECT_EQ(Photo("110101200901010097"), earlier);
  // images\..\..\逃逸.jpg would resolve to ..\逃逸.jpg from the run directory, which must not exist.
  EXPECT_FALSE(dir_.Exists("..\\逃逸.jpg"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(window); }));
  // Closing the batch window enables the main window again.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app_.Window()) != FALSE; }));
}

TEST_F(Batch, SeveralFilesDroppedAtOnceOpenTheBatchWithThem) {
  AddStudents({{"1", "张三", "男", "110101200901010011"}, {"2", "李四", "女", "11010120090101002X"}});
  ASSERT_TRUE(EnsureDirectory(dir_ / "手机照片"));
  for (const char* name : {"张三.jpg", "李四.jpg", "王五.jpg"}) dir_.Write(std::string("手机照片\\") + name, Face("hopper.jpg"));
  app_.DropFiles({dir_ / "手机照片\\张三.jpg", dir_ / "手机照片\\李四.jpg"});
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (window = app_.FindWindowOfClass(批量窗口::kClassName)) != nullptr; }));
  const auto rows = Rows(window);
  // The folder holds three files, but only the two dropped are listed.
  EXPECT_EQ(rows.size(), 2u) << "only the files dropped, not the whole folder";
  EXPECT_EQ(rows.at("张三.jpg")[0], "1 张三");
  EXPECT_EQ(rows.at("李四.jpg")[0], "2 李四");
  EXPECT_EQ(Label(window, 批量窗口::文件夹标签), "拖入的2个文件，在文件夹：" + (dir_ / "手机照片"));
  EXPECT_EQ(app_.SelectedRosterRow(), -1) << "no student was given a photo";
  app_.Click(window, 批量窗口::关闭按钮);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(window); }));

  // Files of two folders are not one batch: the teacher is told what works.
  ASSERT_TRUE(EnsureDirectory(dir_ / "另一个"));
  dir_.Write("另一个\\王五.jpg", Face("hopper.jpg"));
  // Files from two folders open no batch; a message box says what to drop instead.
  app_.DropFiles({dir_ / "手机照片\\张三.jpg", dir_ / "另一个\\王五.jpg"});
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, kDropOneFolder);
  box->Press(IDOK);
  EXPECT_FALSE(app_.FindWindowOfClass(批量窗口::kClassName));
}

TEST_F(Batch, CancelLeavesOnlyCompleteJudgedPhotos) {
  std::vector<std::array<std::string, 4>> students;
  const std::string face = Face("hopper.jpg");
  ASSERT_TRUE(EnsureDirectory(dir_ / "全班"));
  for (int i = 0; i < 50; ++i) {
    // "1101012009" plus 10000000 + i gives 18-character IDs, 110101200910000000 to
    // 110101200910000049.
    const std::string id = "1101012009" + std::to_string(10000000 + i);
    students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), "男", id});
    dir_.Write("全班\\" + id + ".jpg", face);
  }
  AddStudents(students);
  HWND window = OpenBatch("全班");
  ASSERT_TRUE(window);
  app_.Click(window, 批量窗口::开始按钮);
  // Cancel is enabled only once the run has started.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, 批量窗口::取消按钮)) != FALSE; }));
  // At least one of the first photos must be written before cancelling, so the cancel lands
  // mid-run.
  ASSERT_TRUE(WaitUntil([&] { return Photo(students[0][3]) || Photo(students[1][3]); }, 60s));
  app_.Click(window, 批量窗口::取消按钮);
  ASSERT_TRUE(WaitUntil([&] { return Label(window, 批量窗口::结果标签).rfind("已取消", 0) == 0; }, 60s))
      << Label(window, 批量窗口::结果标签);
  // Nothing but finished photos in the folder.
  for (const FolderFile& file : FilesIn(dir_ / "images").value_or(std::vector<FolderFile>{}))
    EXPECT_EQ(file.name.substr(file.name.size() - 4), ".jpg") << file.name;
  // Each student either has no file and status 照片不存在, or a photo that decodes, weighs 10 to 60 KB
  // and shows 合格.
  int saved = 0;
  for (int i = 0; i < 50; ++i) {
    const std::string& id = students[i][3];
    const auto photo = Photo(id);
    if (!photo) {
      EXPECT_EQ(app_.RosterStatus(i), "照片不存在") << id;
      continue;
    }
    ++saved;
    EXPECT_TRUE(DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()})) << id;
    EXPECT_TRUE(InSizeWindow(KilobytesFromBytes(photo->size()), 10, 60)) << id;
    EXPECT_EQ(app_.RosterStatus(i), "合格") << id;
  }
  // Strictly between 0 and 50 shows the cancel stopped a run that had begun.
  EXPECT_GT(saved, 0);
  EXPECT_LT(saved, 50);
  // The count in the label must match the files on disk.
  EXPECT_NE(Label(window, 批量窗口::结果标签).find("保存 " + std::to_string(saved) + " 张"), std::string::npos)
      << Label(window, 批量窗口::结果标签);

  // 开始 again runs the rest.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, 批量窗口::开始按钮)) != FALSE; }));
  // A second start runs the students still without a photo; all 50 must end with one.
  app_.Click(window, 批量窗口::开始按钮);
  ASSERT_TRUE(WaitUntil([&] { return Label(window, 批量窗口::结果标签).rfind("完成", 0) == 0; }, 120s))
      << Label(window, 批量窗口::结果标签);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(Photo(students[i][3])) << students[i][3];
  // With every file done, start stays disabled.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 批量窗口::开始按钮)));
  app_.Click(window, 批量窗口::关闭按钮);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(window); }));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app_.Window()) != FALSE; }));
}

// Names as teachers and parents write them, a shared name and a file
// that names nobody: each photo ends with its own student.
TEST_F(Batch, NamesAsPeopleWriteThemAndFilesGivenByHandReachTheRightStudent) {
  // Names carry padding spaces, a full-width space and a middle dot that the file names write
  // differently; 张伟 is shared.
  AddStudents({{"1", " 李娜 ", "女", "110101201009010021"},
               {"2", "欧阳　明", "男", "110101201009020037"},
               {"3", "阿依古丽·买买提", "女", "65010220100903004X"},
               {"4", "徐沐阳", "男", "110101201009040053"},
               {"5", "李欣怡", "女", "110101201009050069"},
               {"6", "张伟", "男", "110101201009060075"},
               {"7", "张伟", "男", "110101201009070081"},
               {"8", "王芳", "女", "110101201009080097"}});
  const std::string folder = "家长发来的照片";
  ASSERT_TRUE(EnsureDirectory(dir_ / folder));
  // Two files come from astronaut.jpg: the one the teacher gives 王芳 and
  // 李欣怡's; every other source is another picture.
  for (const auto& [name, source] : std::vector<std::pair<std::string, std::string>>{
           {"李娜.jpg", "hopper.jpg"},
           {"欧阳明.jpg", "hopper_tilted.jpg"},
           {"阿依古丽・买买提.jpg", "hopper.jpg"},
           {"徐沐阳.jpg.jpg", "hopper_tilted.jpg"},
           {"李欣怡 三年级二班.jpg", "astronaut.jpg"},
           {"张伟.jpg", "hopper_phone.jpg"},
           {"李娜娜.jpg", "hopper.jpg"},
           {"IMG_0001.jpg", "astronaut.jpg"},
       })
    dir_.Write(folder + "\\" + name, Face(source.c_str()));

  HWND window = OpenBatch(folder);
  ASSERT_TRUE(window);
  // The student combo box is disabled until a file is picked.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 批量窗口::学生组合框)));
  auto rows = Rows(window);
  // The student cell is the number, a space, then the roster name with its padding kept, hence "1
  // 李娜 ".
  EXPECT_EQ(rows["李娜.jpg"], (std::vector<std::string>{"1  李娜 ", "姓名", ""}));
  EXPECT_EQ(rows["欧阳明.jpg"][0], "2 欧阳　明");
  // The file's middle dot is a different character from the roster's, and it still matches.
  EXPECT_EQ(rows["阿依古丽・买买提.jpg"][0], "3 阿依古丽·买买提");
  // A doubled .jpg extension still yields the name.
  EXPECT_EQ(rows["徐沐阳.jpg.jpg"][0], "4 徐沐阳");
  // Text after a space following the name does not stop the match.
  EXPECT_EQ(rows["李欣怡 三年级二班.jpg"][0], "5 李欣怡");
  EXPECT_EQ(rows["张伟.jpg"], (std::vector<std::string>{"", "", "重名：序号6、序号7"}));
  // 李娜娜 is not taken for 李娜: the whole name must match.
  EXPECT_EQ(rows["李娜娜.jpg"], (std::vector<std::string>{"", "", "未匹配"}));
  EXPECT_EQ(rows["IMG_0001.jpg"], (std::vector<std::string>{"", "", "未匹配"}));

  GiveByHand(window, "张伟.jpg", "0081");  // the second 张伟, told by the ID's end
  GiveByHand(window, "IMG_0001.jpg", "王芳");
  rows = Rows(window);
  // Given by hand, the how column reads 手动指定 and the result is left for the run.
  EXPECT_EQ(rows["张伟.jpg"], (std::vector<std::string>{"7 张伟", "手动指定", ""}));
  EXPECT_EQ(rows["IMG_0001.jpg"], (std::vector<std::string>{"8 王芳", "手动指定", ""}));
  app_.Screenshot(ArtifactPath("batch_given_by_hand.bmp"), window);

  app_.Click(window, 批量窗口::开始按钮);
  ASSERT_TRUE(WaitUntil([&] { return Label(window, 批量窗口::结果标签).rfind("完成", 0) == 0; }, 60s))
      << Label(window, 批量窗口::结果标签);
  // 8 files: 7 saved, leaving 李娜娜 to handle.
  EXPECT_EQ(Label(window, 批量窗口::结果标签), "完成：保存 7 张，1 张需要您处理。");
  const std::vector<std::string> ids = {"110101201009010021", "110101201009020037", "65010220100903004X",
                                        "110101201009040053", "110101201009050069", "110101201009070081",
                                        "110101201009080097"};
  for (const std::string& id : ids) EXPECT_TRUE(Photo(id)) << id;
  // Only the second 张伟 was given the file, so the first has none.
  EXPECT_FALSE(Photo("110101201009060075"));  // the first 张伟
  // IMG_0001.jpg and 李欣怡's file both come from astronaut.jpg, so equal saved bytes show the photo
  // reached 王芳.
  EXPECT_EQ(Photo("110101201009080097"), Photo("110101201009050069"));  // 王芳's is the astronaut
  // Those three come from other sources, so their photos differ from 王芳's.
  for (const std::string& id : {ids[0], ids[1], ids[5]}) EXPECT_NE(Photo(id), Photo("110101201009080097")) << id;
  // Rows are counted from 0: 5 and 6 are the two 张伟, 7 is 王芳.
  EXPECT_EQ(app_.RosterStatus(6), "合格");
  EXPECT_EQ(app_.RosterStatus(7), "合格");
  EXPECT_EQ(app_.RosterStatus(5), "照片不存在");
}

}  // namespace
}  // namespace xj::e2e
