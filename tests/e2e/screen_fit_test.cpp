// The main window at its design size as a teacher sees it: a class of 50
// in the list with every column whole, labels whole, the framing verdict
// never under the preview, a long bulletin readable in full; and one copy
// of the program per folder.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <memory>

#include "harness.h"
#include "shell/control_ids.h"
#include "shell/main_window_layout.h"
#include "support/fixture.h"
#include "support/loopback_server_win32.h"

namespace xj::e2e {
namespace {

std::vector<std::array<std::string, 4>> ClassOf50() {
  static const char* names[] = {"欧阳娜娜", "王子涵", "李欣怡", "张伟", "司马相如"};
  std::vector<std::array<std::string, 4>> rows;
  for (int i = 1; i <= 50; ++i) {
    char id[19];
    std::snprintf(id, sizeof id, "32010220120101%03d%c", i, i % 7 == 0 ? 'X' : '8');
    rows.push_back({std::to_string(i), names[i % 5], i % 2 ? "男" : "女", id});
  }
  return rows;
}

TEST(ScreenFit, AClassOf50ShowsEveryColumnWholeBesideTheScrollBar) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  ASSERT_TRUE(app.PutRoster(ClassOf50()));
  app.ClickRosterRow(49);
  app.Settle();
  HWND list = app.Control(信息列表框);
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL) << "50 rows need the vertical scroll bar";
  EXPECT_FALSE(style & WS_HSCROLL) << "nothing to scroll sideways";
  RECT inside{};
  GetClientRect(list, &inside);
  int total = 0;
  for (const auto& [header, width] : app.ListColumns(信息列表框)) {
    SCOPED_TRACE(header);
    total += width;
  }
  EXPECT_LE(total, inside.right);
  // The cells' texts are whole: the longest ID and name, a verdict.
  const auto columns = app.ListColumns(信息列表框);
  EXPECT_GE(columns[3].second, TextWidth(app.RosterCell(6, 3)) + kListCellPadding) << app.RosterCell(6, 3);
  EXPECT_GE(columns[1].second, TextWidth("欧阳娜娜") + kListCellPadding);
  EXPECT_GE(columns[4].second, TextWidth("不合格") + kListCellPadding);
  EXPECT_GE(columns[5].second, TextWidth("通过") + kListCellPadding);
  // The compression label keeps its "%" at the widest value.
  EXPECT_GE(app.Rect(压缩比标签).right - app.Rect(压缩比标签).left, TextWidth("压缩比：100%"));
  EXPECT_TRUE(app.Screenshot(ArtifactPath("design_size_50_students.bmp")));
}

// At a custom 480 x 640 the preview is shown smaller above the verdict
// line, which speaks only of the current student's picture.
TEST(ScreenFit, TheVerdictLineStaysUncoveredAndFollowsTheStudent) {
  RunDirectory dir;
  dir.Write("hopper.jpg", test::FixtureBytes("faces", "hopper.jpg"));
  App app(dir);
  ASSERT_TRUE(app.Window());
  ASSERT_TRUE(app.PutRoster({{"1", "王子涵", "男", "320102201201011011"}, {"2", "李欣怡", "女", "320102201201011020"}}));
  app.Click(自动取景选择框);
  ASSERT_TRUE(WaitUntil([&] { return app.IsChecked(自动取景选择框); }));
  app.Click(自定尺寸单选框);
  app.SetText(照片宽度编辑框, "480");
  app.SetText(照片高度编辑框, "640");
  app.ClickRosterRow(0);
  app.DropFiles({dir / "hopper.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return !app.Text(取景结果标签).empty(); }));
  const RECT canvas = app.Rect(画板1), verdict = app.Rect(取景结果标签);
  RECT both{};
  EXPECT_FALSE(IntersectRect(&both, &canvas, &verdict))
      << "preview " << canvas.top << "-" << canvas.bottom << ", verdict from " << verdict.top;
  EXPECT_GE(verdict.right - verdict.left, TextWidth(app.Text(取景结果标签))) << app.Text(取景结果标签);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("custom_480x640.bmp")));
  app.ClickRosterRow(1);
  EXPECT_TRUE(WaitUntil([&] { return app.Text(取景结果标签).empty(); })) << app.Text(取景结果标签);
}

// A bulletin longer than its line: the whole text in the line's tooltip,
// and a click opens it in a window of its own.
TEST(ScreenFit, ALongBulletinCanBeReadWhole) {
  const std::string whole =
      "各位老师：本学期学籍照片请于十月二十日前上交，照片须为近半年内的免冠正面照，背景为白色或浅蓝色，"
      "不得佩戴眼镜和首饰；采集完成后请用一键检测检查全班照片，再制作压缩包上传到学籍系统。";
  test::LoopbackServer server;
  server.Serve(test::LoopbackServer::Answer(200, "<公告开始>" + whole + "<公告结束>"));
  RunDirectory dir;
  App app(dir, server.Url("/bulletin"));
  ASSERT_TRUE(app.Window());
  ASSERT_TRUE(WaitUntil([&] { return app.Text(公告) == whole; }));
  HWND label = app.Control(公告);
  // The window has other tips (the list's, its headers'), and the
  // bulletin's comes a moment after its text: the tip that holds the
  // label is waited for.
  EXPECT_TRUE(WaitUntil([&] {
    for (HWND w = FindWindowW(TOOLTIPS_CLASSW, nullptr); w; w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == app.ProcessId() && app.ToolTipText(w, label) == whole) return true;
    }
    return false;
  }));
  EXPECT_TRUE(app.Screenshot(ArtifactPath("long_bulletin.bmp")));

  app.ClickAt(label, {20, 10});
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (window = app.FindWindowOfClass(公告窗口::kClassName)) != nullptr; }));
  EXPECT_EQ(WindowTextOf(GetDlgItem(window, 公告窗口::公告文本)), whole);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("long_bulletin_window.bmp"), window));
}

// A second copy started in the same folder brings the first forward and
// ends; a copy in another folder runs beside it.
TEST(ScreenFit, OneCopyOfTheProgramPerFolder) {
  RunDirectory dir, other;
  App first(dir);
  ASSERT_TRUE(first.Window());
  App elsewhere(other);
  ASSERT_TRUE(elsewhere.Window()) << "another folder has a copy of its own";
  SetForegroundWindow(elsewhere.Window());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == elsewhere.Window(); }));

  App second(dir, kNoBulletin, false);
  EXPECT_EQ(second.WaitExit(), DWORD{0});
  EXPECT_FALSE(second.Window());
  EXPECT_TRUE(first.IsRunning());
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == first.Window(); }));
  EXPECT_TRUE(elsewhere.IsRunning());
}

}  // namespace
}  // namespace xj::e2e
