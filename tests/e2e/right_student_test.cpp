// A photo reaches the child it is meant for: a drop on a row goes to that
// row, the selected row stands out, and a saved photo is replaced only
// when the teacher says so.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_io.h"
#include "harness.h"
#include "photo/photo_rules.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/student_labels.h"

namespace xj::e2e {
namespace {

class RightStudent : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "李一", "女", "110101200901010011"},
                                {"2", "王二", "男", "110101200901010022"},
                                {"3", "张三", "男", "110101200901010033"},
                                {"4", "赵四", "女", "110101200901010044"},
                                {"5", "钱五", "男", "110101200901010055"},
                                {"6", "孙六", "女", "110101200901010066"}}));
    app_.SetText(图片最小编辑框, "-1");  // a photo of one colour is under 1 KB
    app_.SetText(图片最大编辑框, "500");
    // Each covers the preview at its fit.
    dir_.Write("green.bmp", SolidBmp(400, 400, {30, 200, 30}));
    dir_.Write("red.bmp", SolidBmp(400, 400, {30, 30, 220}));
  }
  std::optional<std::string> Photo(const std::string& id) const { return dir_.Read("images\\" + id + ".jpg"); }
  // Saves what the preview shows and waits for the row's verdict.
  bool SaveAndPass(int row) {
    app_.Click(保存照片);
    return WaitUntil([&] { return app_.RosterStatus(row) == "合格"; });
  }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(RightStudent, AFileDroppedOnARowGoesToThatRow) {
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "green.bmp"}, true, app_.RosterRowPoint(4));
  EXPECT_EQ(app_.SelectedRosterRow(), 4);
  EXPECT_EQ(app_.Text(标签4), StudentLabel("钱五", "男"));
  ASSERT_TRUE(SaveAndPass(4));
  EXPECT_TRUE(Photo("110101200901010055"));
  EXPECT_FALSE(Photo("110101200901010022")) << "the row that was selected gets nothing";

  // Dropped anywhere but on a row, the file is for the selected student.
  app_.ClickRosterRow(2);
  app_.DropFiles({dir_ / "green.bmp"});
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  ASSERT_TRUE(SaveAndPass(2));
  EXPECT_TRUE(Photo("110101200901010033"));
}

TEST_F(RightStudent, TheSelectedRowShowsInTheSelectionColourWithoutTheFocus) {
  app_.ClickRosterRow(1);
  // The focus goes to the class name box, as when the teacher types there.
  const RECT box = app_.Rect(班级名称);
  app_.ClickAt(app_.Control(班级名称), {5, (box.bottom - box.top) / 2});
  const DWORD thread = GetWindowThreadProcessId(app_.Window(), nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    GUITHREADINFO info{sizeof info};
    return GetGUIThreadInfo(thread, &info) && info.hwndFocus == app_.Control(班级名称);
  }));
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const Rgb wanted{GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)};
  // The row's line through its middle, in the list's client pixels.
  const int y = app_.RosterRowPoint(1).y - app_.Rect(信息列表框).top - 2;  // inside the 2-pixel border
  const auto inColour = [&](const std::vector<uint8_t>& px, int width) {
    int count = 0;
    for (int x = 0; x < width; ++x) count += Near(ScreenPixel(px, x, y, width), wanted, 8);
    return count;
  };
  SIZE size{};
  app_.CapturePixels(信息列表框, &size);
  // Most of the line is the selection's colour: all but the letters and
  // the grid lines.
  EXPECT_TRUE(app_.Shows(信息列表框, [&](const auto& px) { return inColour(px, size.cx) > size.cx / 2; }))
      << "the selected row is drawn in the selection colour";
  EXPECT_TRUE(app_.Shows(信息列表框, [&](const auto& px) {
    const int other = app_.RosterRowPoint(2).y - app_.Rect(信息列表框).top - 2;
    int count = 0;
    for (int x = 0; x < size.cx; ++x) count += Near(ScreenPixel(px, x, other, size.cx), wanted, 8);
    return count == 0;
  })) << "the other rows are not";
  EXPECT_TRUE(app_.Screenshot(ArtifactPath("roster_selection.bmp")));
}

TEST_F(RightStudent, ASavedPhotoIsReplacedOnlyWhenTheTeacherSaysSo) {
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "green.bmp"});
  ASSERT_TRUE(SaveAndPass(0));
  const std::string saved = Photo("110101200901010011").value_or("");
  ASSERT_FALSE(saved.empty());

  // Shown again for its student, the saved photo is for looking at.
  app_.ClickRosterRow(0);
  app_.Click(保存照片);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, kSavedUnchanged);
  box->Press(IDOK);
  EXPECT_EQ(Photo("110101200901010011"), saved) << "not compressed again";

  // A new photo for the same student: the question names the file and
  // when it was saved; 否 keeps the old photo.
  const std::string question =
      ReplaceQuestion("110101200901010011.jpg", FileModifiedTime(dir_ / "images\\110101200901010011.jpg"));
  ASSERT_NE(question.find(":"), std::string::npos) << "the date is known: " << question;
  app_.DropFiles({dir_ / "red.bmp"});
  for (const int answer : {IDNO, IDYES}) {
    app_.Click(保存照片);
    box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, question);
    EXPECT_EQ(box->buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
    box->Press(answer);
    app_.Settle();
    if (answer == IDNO) {
      EXPECT_EQ(Photo("110101200901010011"), saved);
    }
  }
  EXPECT_TRUE(WaitUntil([&] { return Photo("110101200901010011") != saved; })) << "是 replaces it";
  EXPECT_EQ(app_.RosterStatus(0), "合格");

  // The saved photo dragged is a new framing of it: saving asks too.
  app_.ClickRosterRow(0);
  app_.Drag(画板1, {50, 50}, {40, 50});
  app_.Click(保存照片);
  box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "请您确认：");
  EXPECT_NE(box->text.find("110101200901010011.jpg"), std::string::npos) << box->text;
  box->Press(IDNO);
}

}  // namespace
}  // namespace xj::e2e
