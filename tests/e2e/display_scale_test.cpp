// The program at the display scales school laptops run: at 150 % every
// control stands where the layout puts it for 144 DPI, each text as whole
// as at 100 %, the preview at the photo's own pixels, the small windows
// scaled too; at 125 % and 150 % the window fits the usual screens. At
// 100 % the window can be made larger, the roster list takes the room, and
// the next start opens it where it was left.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <utility>
#include <vector>

#include "base/dpi.h"
#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "shell/main_window_layout.h"
#include "shell/windows/camera_window_win32.h"
#include "support/fixture.h"
#include "support/loopback_server_win32.h"

namespace xj::e2e {
namespace {

// Programs started while it lives see the screen at `dpi`, as Windows set
// to 125 % (120) or 150 % (144) shows it; the setting is put back after.
class ScreenScale {
 public:
  explicit ScreenScale(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                    nullptr);
    DWORD old = 0, size = sizeof old;
    if (RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size) == ERROR_SUCCESS)
      old_ = old;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~ScreenScale() {
    if (old_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*old_), sizeof *old_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }
  ScreenScale(const ScreenScale&) = delete;
  ScreenScale& operator=(const ScreenScale&) = delete;

 private:
  HKEY key_ = nullptr;
  std::optional<DWORD> old_;
};

// The room a control leaves its caption: a check box's or radio button's
// box takes some.
int CaptionRoom(const ControlSpec& spec, int width, int dpi) {
  const bool boxed = spec.kind == ControlKind::kCheckBox || spec.kind == ControlKind::kRadio;
  return width - (boxed ? Scaled(16, dpi) : 0);
}

// Every control of a window of the program's own inside its client area,
// and no two over each other by more than `touch` pixels (where a table
// made at 96 DPI has two edges share a pixel row, scaled).
void ExpectLaidOutInside(HWND window, int touch = 0) {
  RECT inside{};
  GetClientRect(window, &inside);
  std::vector<std::pair<HWND, RECT>> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= inside.right && r.bottom <= inside.bottom)
        << WindowTextOf(child) << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    for (const auto& [other, seen] : children) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &r, &seen) && both.right - both.left > touch && both.bottom - both.top > touch)
          << WindowTextOf(child) << " over " << WindowTextOf(other);
    }
    children.emplace_back(child, r);
  }
}

// Every control of the main window where the layout puts it for `dpi` and
// its client size, and each caption whole at 100 % whole at this scale.
void ExpectMainWindowLaidOutAt(const App& app, int dpi) {
  const SIZE client = app.ClientSize();
  const MainWindowPlaces places = LayOutMainWindow(dpi, client.cx, client.cy);
  for (const ControlSpec& spec : MainWindowControls()) {
    SCOPED_TRACE(spec.caption);
    SCOPED_TRACE(static_cast<int>(spec.id));
    const RECT r = app.Rect(spec.id);
    // The preview shows a 中小学 photo, 154 x 189, pixel for pixel.
    const Box at = spec.id == 画板1 ? PreviewBox(places.previewSpace, 154, 189) : places.Of(spec.id);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right - r.left, at.width);
    if (spec.kind != ControlKind::kDropList) {
      EXPECT_EQ(r.bottom - r.top, at.height);
    }
    // A caption whole at 100 % is whole at this scale too.
    const std::string caption = spec.kind == ControlKind::kDropList ? "原背景" : spec.caption;
    if (caption.empty() || spec.kind == ControlKind::kGroupBox || spec.kind == ControlKind::kEdit) continue;
    if (TextWidth(caption, kDesignDpi) <= CaptionRoom(spec, spec.width, kDesignDpi)) {
      EXPECT_LE(TextWidth(caption, dpi), CaptionRoom(spec, at.width, dpi)) << caption;
    }
  }
}

// A suite of its own, so it runs in a process that never saw another
// scale: in the 32-bit guest a test process that had run the 150 % tests
// saw every size it gave the program clamped to the screen.
TEST(WindowSize, ALargerWindowGivesTheListTheRoomAndOpensSoNextTime) {
  RunDirectory dir;
  RECT left{};
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    ASSERT_TRUE(app.PutRoster({{"1", "王子涵", "男", "320102201201010088"}}));
    const RECT list = app.Rect(信息列表框), button = app.Rect(一键检测), bulletin = app.Rect(公告);
    const auto columnsBefore = app.ListColumns(信息列表框);
    const SIZE window = app.WindowSize();
    SetWindowPos(app.Window(), nullptr, 20, 30, window.cx + 300, window.cy + 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return app.Rect(信息列表框).right == list.right + 300; }))
        << "window " << app.WindowSize().cx << "x" << app.WindowSize().cy << " (was " << window.cx << "x" << window.cy
        << "), client " << app.ClientSize().cx << "x" << app.ClientSize().cy << ", list to "
        << app.Rect(信息列表框).right << " (was " << list.right << ")";
    EXPECT_EQ(app.Rect(信息列表框).bottom, list.bottom + 200);
    EXPECT_EQ(app.Rect(一键检测).left, button.left + 300) << "the buttons keep to the right";
    EXPECT_EQ(app.Rect(一键检测).top, button.top);
    EXPECT_EQ(app.Rect(公告).top, bulletin.top + 200) << "the bulletin keeps to the bottom";
    // Headers squeezed at the design size are whole again, and 照片检查
    // takes the rest.
    const auto columnsAfter = app.ListColumns(信息列表框);
    int before = 0, after = 0;
    for (const auto& [header, width] : columnsBefore) before += width;
    for (const auto& [header, width] : columnsAfter) after += width;
    EXPECT_EQ(after, before + 300);
    EXPECT_GT(columnsAfter.back().second, columnsBefore.back().second + 200);
    EXPECT_TRUE(app.Screenshot(ArtifactPath("main_window_larger.bmp")));

    // Never smaller than the design.
    SetWindowPos(app.Window(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    app.Settle();
    EXPECT_EQ(app.WindowSize().cx, window.cx);
    EXPECT_EQ(app.WindowSize().cy, window.cy);
    EXPECT_EQ(app.Rect(信息列表框).right, list.right);

    SetWindowPos(app.Window(), nullptr, 20, 30, window.cx + 300, window.cy + 200, SWP_NOZORDER | SWP_NOACTIVATE);
    app.Settle();
    GetWindowRect(app.Window(), &left);
    ASSERT_TRUE(app.CloseWithOk());
  }
  App again(dir);
  ASSERT_TRUE(again.Window());
  RECT opened{};
  GetWindowRect(again.Window(), &opened);
  EXPECT_TRUE(EqualRect(&opened, &left)) << opened.left << "," << opened.top << " " << opened.right - opened.left << "x"
                                         << opened.bottom - opened.top;
}

TEST(DisplayScale, AtOneHundredFiftyPercentEveryWindowIsLaidOutForIt) {
  constexpr int kDpi = 144;
  ScreenScale scale(kDpi);
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  ASSERT_TRUE(
      app.PutRoster({{"1", "欧阳娜娜", "女", "32010220120101007X"}, {"2", "王子涵", "男", "320102201201010088"}}));
  app.Settle();

  const SIZE client = app.ClientSize();
  EXPECT_EQ(client.cx, Scaled(kDesignClientWidth, kDpi));
  EXPECT_EQ(client.cy, Scaled(kDesignClientHeight, kDpi));
  ExpectMainWindowLaidOutAt(app, kDpi);
  // The roster's columns hold an ID and a four-character name whole.
  const auto columns = app.ListColumns(信息列表框);
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_GE(columns[1].second, TextWidth("欧阳娜娜", kDpi) + Scaled(kListCellPadding, kDpi) - 1);
  EXPECT_GE(columns[3].second, TextWidth("32010220120101007X", kDpi) + Scaled(kListCellPadding, kDpi) - 1);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("main_window_144dpi.bmp")));

  // A window of its own: every control inside it, at its scale.
  app.Click(关于软件);
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (about = app.FindWindowOfClass(关于窗口::kClassName)) != nullptr; }));
  ExpectLaidOutInside(about);
  RECT logo{};
  GetWindowRect(GetDlgItem(about, 关于窗口::图片框1), &logo);
  EXPECT_EQ(logo.right - logo.left, Scaled(80, kDpi));
  EXPECT_TRUE(app.Screenshot(ArtifactPath("about_144dpi.bmp"), about));
  PostMessageW(about, WM_CLOSE, 0, 0);

  // The camera's: its buttons scaled, its video at the camera's pixels.
  HWND camera = app.OpenCamera();
  ASSERT_TRUE(camera);
  ExpectLaidOutInside(camera);
  RECT video{};
  GetClientRect(GetDlgItem(camera, camera::摄像头图片框), &video);
  EXPECT_EQ(video.right, kVideoWidth);
  EXPECT_EQ(video.bottom, kVideoHeight);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("camera_144dpi.bmp"), camera));
  app.Click(camera, camera::截图按钮1);
  ASSERT_TRUE(WaitUntil([&] { return app.Windows(kCameraCaption).empty(); }));

  // The batch's, opened by a folder dropped on the window.
  ASSERT_TRUE(EnsureDirectory(dir / "class"));
  dir.Write("class\\320102201201010088.jpg", test::FixtureBytes("faces", "hopper.jpg"));
  app.DropFiles({dir / "class"});
  HWND batch = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (batch = app.FindWindowOfClass(批量窗口::kClassName)) != nullptr; }));
  app.Settle();
  ExpectLaidOutInside(batch);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("batch_144dpi.bmp"), batch));
  app.Click(batch, 批量窗口::关闭按钮);
  EXPECT_TRUE(WaitUntil([&] { return app.FindWindowOfClass(批量窗口::kClassName) == nullptr; }));
}

// Moved to a monitor of another scale, the main window and the camera's
// lay themselves out for it: the camera's video keeps its pixels and its
// buttons stay under it.
TEST(DisplayScale, AMoveToAMonitorOfAnotherScaleLaysTheWindowsOutAgain) {
  constexpr int kDpi = 144;
  const auto scaledRect = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return RECT{r.left, r.top, r.left + Scaled(r.right - r.left, kDpi), r.top + Scaled(r.bottom - r.top, kDpi)};
  };
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  app.ChangeDpi(app.Window(), kDpi, scaledRect(app.Window()));
  app.Settle();
  ExpectMainWindowLaidOutAt(app, kDpi);

  HWND camera = app.OpenCamera();
  ASSERT_TRUE(camera);
  app.ChangeDpi(camera, kDpi, scaledRect(camera));
  app.Settle();
  ExpectLaidOutInside(camera);
  RECT video{}, button{};
  GetWindowRect(GetDlgItem(camera, camera::摄像头图片框), &video);
  EXPECT_EQ(video.right - video.left, kVideoWidth);
  EXPECT_EQ(video.bottom - video.top, kVideoHeight);
  GetWindowRect(GetDlgItem(camera, camera::截图按钮1), &button);
  EXPECT_GT(button.top, video.bottom);
  EXPECT_LT(button.right, video.right);
  EXPECT_EQ(button.right - button.left, Scaled(72, kDpi));
  EXPECT_TRUE(app.Screenshot(ArtifactPath("camera_moved_to_144dpi.bmp"), camera));
}

// The bulletin's windows: the update window laid out inside, the pop-up
// and the announcement at their scaled sizes, the pop-up's cross in its
// corner.
TEST(DisplayScale, TheBulletinsWindowsAreScaledToo) {
  constexpr int kDpi = 144;
  ScreenScale scale(kDpi);
  test::LoopbackServer server;
  server.Serve(test::LoopbackServer::Answer(200,
                                            "<公告开始>请于周五前上交照片<公告结束><弹窗开始>是<弹窗结束>"
                                            "<最新版本>1.5<最新版本结束><更新说明开始>1. 更快的裁剪<更新说明结束>"));
  RunDirectory dir;
  App app(dir, server.Url("/bulletin"));
  ASSERT_TRUE(app.Window());
  HWND update = nullptr, popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (update = app.FindWindowOfClass(更新窗口::kClassName)) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return (popup = app.FindWindowOfClass(弹窗::kClassName)) != nullptr; }));
  app.Settle();

  // Its notes box shares its top row with the version labels.
  ExpectLaidOutInside(update, Scaled(1, kDpi));
  EXPECT_EQ(WindowTextOf(GetDlgItem(update, 更新窗口::标签2)), "最新版本：V1.5");
  SetWindowPos(update, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("update_144dpi.bmp"), update));

  // The pop-up rises meanwhile: its cross is read in its own coordinates.
  RECT r{}, cross{};
  GetWindowRect(popup, &r);
  EXPECT_EQ(r.right - r.left, Scaled(360, kDpi));
  EXPECT_EQ(r.bottom - r.top, Scaled(230, kDpi));
  HWND crossBox = GetDlgItem(popup, 弹窗::图片框1);
  GetClientRect(crossBox, &cross);
  MapWindowPoints(crossBox, popup, reinterpret_cast<POINT*>(&cross), 2);
  EXPECT_EQ(cross.right, Scaled(360, kDpi));
  EXPECT_EQ(cross.top, 0);
  EXPECT_EQ(cross.right - cross.left, Scaled(16, kDpi));

  app.ClickAt(app.Control(公告), {20, 10});
  HWND announcement = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (announcement = app.FindWindowOfClass(公告窗口::kClassName)) != nullptr; }));
  GetWindowRect(announcement, &r);
  EXPECT_EQ(r.right - r.left, Scaled(360, kDpi));
  EXPECT_EQ(r.bottom - r.top, Scaled(200, kDpi));
  ExpectLaidOutInside(announcement);
  EXPECT_TRUE(app.Screenshot(ArtifactPath("announcement_144dpi.bmp"), announcement));
}

// The work areas of the screens most school laptops have, the taskbar
// taken off: the window opens whole on them.
TEST(DisplayScale, TheWindowFitsTheUsualScreenAtTheirUsualScales) {
  const struct {
    DWORD dpi;
    int workWidth, workHeight;
  } cases[] = {{120, 1366, 728}, {144, 1920, 1040}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    ScreenScale scale(c.dpi);
    RunDirectory dir;
    App app(dir);
    ASSERT_TRUE(app.Window());
    const SIZE client = app.ClientSize(), window = app.WindowSize();
    EXPECT_EQ(client.cx, Scaled(kDesignClientWidth, static_cast<int>(c.dpi)));
    EXPECT_LE(window.cx, c.workWidth);
    EXPECT_LE(window.cy, c.workHeight);
  }
}

}  // namespace
}  // namespace xj::e2e
