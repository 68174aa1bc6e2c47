// The roster list's context menu in the real program: the list of who
// still owes a photo on the clipboard, the check sheet beside the program,
// the photo folder. What the program would open is written to a file the
// test names (XJZP_OPEN_LOG): Wine would hand it to the host's browser.
#include <gtest/gtest.h>

#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"

namespace xj::e2e {
namespace {

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Narrow(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

class FollowUpMenu : public testing::Test {
 protected:
  // Three students; two photos pass the check, the third has none.
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"},
                                {"2", "<b>王五</b>&", "男", "11010120090101002X"},
                                {"3", "张三", "男", "110101200901010038"}}));
    dir_.Write("images\\110101200901010011.jpg", "\xFF\xD8\xFF\xE0" + std::string(20000, 'a'));
    dir_.Write("images\\11010120090101002X.jpg", "\xFF\xD8\xFF\xE0" + std::string(20000, 'b'));
    app_.SetText(图片最小编辑框, "0");
    app_.SetText(图片最大编辑框, "500");
    app_.Click(一键检测);
    const auto box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    box->Press(IDOK);
    ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(2) == "照片不存在"; }));
    app_.FinishPhotoCheck();
  }

  void Choose(int index) { ASSERT_TRUE(app_.ChooseRosterMenuItem(index)) << "no menu"; }
  std::string OpenLog() const { return dir_.Read("open.log").value_or(""); }

  RunDirectory dir_;
  bool logNamed_ = SetEnvironmentVariableW(L"XJZP_OPEN_LOG", Widen(dir_ / "open.log").c_str());
  App app_{dir_};
};

TEST_F(FollowUpMenu, CopiesWhoStillOwesAPhoto) {
  app_.SetText(班级名称, " 2019级一班 ");
  Choose(0);
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "已复制未交照片名单（共1人），可以粘贴到家长群了。");
  box->Press(IDOK);
  EXPECT_EQ(ClipboardText(), "2019级一班 以下同学还没有合格照片（共1人）：张三");
}

TEST_F(FollowUpMenu, KnowsWhoHasAPhotoAsSoonAsTheRosterIsImportedAgain) {
  // As after a restart: the roster comes in anew, with 张三's photo now
  // there and a fourth student without one, and nobody clicks 一键检测.
  dir_.Write("images\\110101200901010038.jpg", "\xFF\xD8\xFF\xE0" + std::string(20000, 'c'));
  ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"},
                              {"2", "<b>王五</b>&", "男", "11010120090101002X"},
                              {"3", "张三", "男", "110101200901010038"},
                              {"4", "赵六", "男", "110101200901010046"}}));
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(2) == "合格" && app_.RosterStatus(3) == "照片不存在"; }));
  // The photo check follows on its own, and what it finds shows in the
  // status too (these photos are no pictures at all).
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(2, 5) == "无法读取"; })) << app_.RosterCell(2, 5);
  EXPECT_EQ(app_.RosterCell(2, 4), "合格（需检查）");
  EXPECT_FALSE(app_.IsEnabled(制压缩包)) << "as the last 一键检测 left it";
  Choose(0);
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  box->Press(IDOK);
  EXPECT_EQ(ClipboardText(), "2019级一班 以下同学还没有合格照片（共1人）：赵六");
}

TEST_F(FollowUpMenu, WritesTheCheckSheetBesideTheProgramAndOpensIt) {
  app_.SetText(班级名称, "一班/二班");
  Choose(1);
  const auto refused = app_.WaitMessageBox();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text,
            "班级名称“一班/二班”不能用作核对表的名称：文件名“一班/二班照片核对表.html”含有文件名不能使用的字符（\\ / : * ? "
            "\" < > | 等），请修改班级名称。");
  refused->Press(IDOK);
  EXPECT_EQ(OpenLog(), "");

  app_.SetText(班级名称, "2019级一班");
  Choose(1);
  const std::string sheet = "2019级一班照片核对表.html";
  ASSERT_TRUE(WaitUntil([&] { return !OpenLog().empty(); }));
  EXPECT_EQ(OpenLog(), "open " + (dir_ / sheet) + "\n");
  const std::string html = dir_.Read(sheet).value_or("");
  EXPECT_NE(html.find("&lt;b&gt;王五&lt;/b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("<b>王五"), std::string::npos);
  size_t photos = 0;
  for (size_t at = 0; (at = html.find("src=\"data:image/jpeg;base64,", at)) != std::string::npos; ++at) ++photos;
  EXPECT_EQ(photos, 2u);
  EXPECT_NE(html.find("无照片"), std::string::npos);
}

TEST_F(FollowUpMenu, OpensThePhotoFolder) {
  Choose(2);
  ASSERT_TRUE(WaitUntil([&] { return !OpenLog().empty(); }));
  EXPECT_EQ(OpenLog(), "explore " + (dir_ / "images") + "\n");
}

}  // namespace
}  // namespace xj::e2e
