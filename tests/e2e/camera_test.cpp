// The camera window in the real program: camera mode and file mode, the
// grab into the preview and its temporary file. Wine has no capture
// driver: the picture area says so and 截图 is disabled, so the tests hand
// the window 截图's command themselves to try the grab, of a black frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/wide_win32.h"
#include "harness.h"
#include "photo/crop_canvas.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"

namespace xj::e2e {
namespace {

constexpr int kSampleFitPosition = 61;  // portrait A fitted to 189 pixels
constexpr int kFrameFitPosition = 78;   // 640 x 480 fitted: trunc(78.75)

// Every field stays zero when the bytes are not a bitmap. That way an empty or missing temporary
// file fails the width checks instead of reading past the end.
struct BmpHeader {
  int width = 0, height = 0, bitCount = 0;
  size_t pixelBytes = 0;
};

// Reads the 14-byte file header followed by the 40-byte info header. Width sits at offset 18,
// height at 22 and bit count at 28. Anything shorter than 54 bytes, or not starting with "BM",
// gives the zero header.
BmpHeader ReadBmpHeader(const std::string& bytes) {
  BmpHeader h;
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return h;
  int32_t width, height;
  uint16_t bitCount;
  std::memcpy(&width, &bytes[18], 4);
  std::memcpy(&height, &bytes[22], 4);
  std::memcpy(&bitCount, &bytes[28], 2);
  // pixelBytes counts every byte after the 54-byte headers. A negative height of a top-down bitmap
  // is returned unchanged.
  return {width, height, bitCount, bytes.size() - 54};
}

constexpr Bgr kBlack{0, 0, 0};

// A pixel of the 154-pixel-wide preview.
bool PixelIs(const std::vector<uint8_t>& px, int x, int y, Bgr c) {
  // Rows are 154 pixels of 3 bytes with no padding, stored blue, green, red. For example, (153,
  // 188) starts at byte (188 * 154 + 153) * 3 = 87315.
  const uint8_t* p = &px[(static_cast<size_t>(y) * 154 + x) * 3];
  return p[0] == c.b && p[1] == c.g && p[2] == c.r;
}

// Only the bytes after the 54-byte headers count. A file holding just a header, or nothing, is not
// black.
bool AllBlack(const std::string& bmp) {
  return bmp.size() > 54 && std::all_of(bmp.begin() + 54, bmp.end(), [](char c) { return c == 0; });
}
// An empty capture is not black, so a failed capture never passes as a black frame.
bool AllBlack(const std::vector<uint8_t>& px) {
  return !px.empty() && std::all_of(px.begin(), px.end(), [](uint8_t c) { return c == 0; });
}
// Wraps the vector overload so it can be handed to Shows, which an overloaded function name cannot
// be.
const auto kAllBlack = [](const std::vector<uint8_t>& px) { return AllBlack(px); };

// Outer window rectangle in screen coordinates. It stays all zero if the call fails.
RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// Each test gets a fresh run directory and its own program. dir_ is declared before app_ so it
// already exists when app_{dir_} is constructed.
class Camera : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.Window()); }

  // Sends the grab button's command directly, since without a capture driver the button itself is
  // disabled.
  void Grab(HWND camera) { app_.Command(camera, camera::截图按钮); }
  bool CameraClosed() {
    return WaitUntil([&] { return app_.Windows(kCameraCaption).empty(); });
  }
  // An unreadable or missing file reads as empty, which ReadBmpHeader turns into width 0.
  std::string TemporaryFile() const { return dir_.Read(kCameraTemporaryFile).value_or(""); }
  // File mode needs all three together: the local-photo radio checked, the camera radio unchecked,
  // and the photo picker enabled.
  bool InFileMode() const {
    return app_.IsChecked(本地照片单选框) && !app_.IsChecked(摄像头拍照单选框) && app_.IsEnabled(选择照片);
  }
  bool ShowsTheSample() const { return app_.SliderPosition(滑块条1) == kSampleFitPosition; }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(Camera, OpensOnceBesideTheMainWindowInCameraMode) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  EXPECT_EQ(GetWindow(camera, GW_OWNER), app_.Window());
  const RECT outer = ScreenRect(camera);
  EXPECT_EQ(outer.right - outer.left, 659);
  EXPECT_EQ(outer.bottom - outer.top, 562);
  const RECT preview = ScreenRect(app_.Control(画板1));
  RECT overlap{};
  EXPECT_FALSE(IntersectRect(&overlap, &outer, &preview)) << "the main preview stays in view";

  HWND picture = GetDlgItem(camera, camera::摄像头图片框);
  RECT area{};
  GetWindowRect(picture, &area);
  // A null source maps screen coordinates into the camera window's client coordinates. The RECT is
  // passed as its two corner POINTs.
  MapWindowPoints(nullptr, camera, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_EQ(area.left, 8);
  EXPECT_EQ(area.top, 8);
  EXPECT_EQ(area.right - area.left, 640);
  EXPECT_EQ(area.bottom - area.top, 480);
  EXPECT_TRUE(GetDlgItem(picture, camera::画板1));

  EXPECT_TRUE(app_.IsChecked(摄像头拍照单选框));
  EXPECT_FALSE(app_.IsChecked(本地照片单选框));
  EXPECT_FALSE(app_.IsEnabled(选择照片));
  EXPECT_TRUE(ShowsTheSample());

  // Asking again brings the open window forward instead of a second one.
  SetForegroundWindow(app_.Window());
  // The main window is brought forward first, so the later check that the camera window comes
  // forward shows the click did it.
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app_.Window(); }));
  app_.Click(摄像头拍照单选框);
  app_.Settle();
  EXPECT_EQ(app_.Windows(kCameraCaption), std::vector<HWND>{camera});
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == camera; }));

  // Without a driver the picture says so, there is nothing to grab, and
  // there is no source dialog: the teacher is told why.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(camera, camera::截图按钮)));
  HWND canvas = GetDlgItem(picture, camera::画板1);
  EXPECT_EQ(app_.Text(canvas), kNoCameraPicture);
  std::string words = kNoCameraPicture;
  // Line breaks are dropped so only the printed characters are checked for missing glyphs.
  std::erase(words, '\n');
  EXPECT_EQ(MissingGlyphs(words), std::vector<size_t>{});
  // Any channel above 200 can only come from light text drawn on the black picture area.
  EXPECT_TRUE(app_.Shows(canvas, [](const auto& px) {
    return std::any_of(px.begin(), px.end(), [](uint8_t c) { return c > 200; });
  })) << "the text shows on the black area";
  EXPECT_TRUE(app_.Screenshot(ArtifactPath("camera_without_camera.bmp"), camera));
  // The settings button reports the missing camera in a message box, and pressing OK must leave
  // the program running.
  app_.Click(camera, camera::摄像头设置);
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, kNoCameraFound);
  box->Press(IDOK);
  EXPECT_TRUE(app_.IsRunning());
}

TEST_F(Camera, AGrabShowsTheAreaAsA640x480FrameFittedToThePreview) {
  // A passing one-click check first: the grab must leave packaging as it is.
  ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"}}));
  dir_.Write("images\\110101200901010011.jpg", std::string(20000, 'x'));
  app_.Click(一键检测);
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  box->Press(IDOK);
  ASSERT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  app_.FinishPhotoCheck();

  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  const std::string frame = TemporaryFile();
  const BmpHeader h = ReadBmpHeader(frame);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.bitCount, 24);
  // 640 * 3 = 1920 bytes per row is already a multiple of 4, so there is no row padding: 921600
  // bytes.
  EXPECT_EQ(h.pixelBytes, 640u * 3 * 480);
  EXPECT_TRUE(AllBlack(frame)) << "no frame came: the grab is black, not the area's words";

  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
  EXPECT_TRUE(app_.Shows(画板1, kAllBlack)) << "252 x 189 at (0, 0) covers the whole preview";
  // Position 70 is below the frame's fit position of 78 and is refused. One step above the floor,
  // 79, is accepted.
  app_.DragSlider(滑块条1, 70);
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition) << "the floor refuses smaller positions";
  app_.DragSlider(滑块条1, kFrameFitPosition + 1);
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition + 1);

  EXPECT_TRUE(app_.IsEnabled(制压缩包));
  EXPECT_EQ(app_.Windows(kCameraCaption), std::vector<HWND>{camera}) << "the window stays open";
}

// A save clears the preview and keeps the picture, zoom and offset, so a
// drag afterwards paints the frame alone over the background: its edges
// show where it ends.
TEST_F(Camera, TheFrameIsDrawn252x189FromTheTopLeft) {
  ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"}}));
  app_.ClickRosterRow(0);
  // With a minimum of -1 and a maximum of 500, any file size passes the save.
  app_.SetText(图片最小编辑框, "-1");  // any size passes: the save is only here to clear
  app_.SetText(图片最大编辑框, "500");
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  // Returns false when the replace confirmation never appears. Otherwise it succeeds once the
  // top-left preview pixel shows the background, meaning the save cleared the preview.
  const auto clearBySaving = [&] {
    // From the second save on, the student has a photo: replacing it asks.
    const bool replacing = dir_.Exists("images\\110101200901010011.jpg");
    app_.Click(保存照片);
    if (replacing) {
      const auto box = app_.WaitMessageBox();
      if (!box) return false;
      EXPECT_EQ(box->title, "请您确认：") << box->text;
      box->Press(IDYES);
    }
    return app_.Shows(画板1, [](const auto& px) { return PixelIs(px, 0, 0, kPreviewBackground); });
  };

  ASSERT_TRUE(clearBySaving());
  // The frame is 252 wide, so at offset -98 its last column is 153. Column 153 and row 188 are
  // therefore still black.
  app_.Drag(画板1, {100, 100}, {2, 100});  // offset -98: the right edge at 154
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) {
    return PixelIs(px, 153, 0, kBlack) && PixelIs(px, 153, 188, kBlack) && PixelIs(px, 0, 188, kBlack);
  }));

  ASSERT_TRUE(clearBySaving());
  // Here the frame spans columns 0 to 152 and rows 0 to 187. Pixel (152, 187) is its last black
  // one; column 153 and row 188 show the background.
  app_.Drag(画板1, {100, 100}, {99, 99});  // offset -99, -1
  // 252 wide and 189 high: the frame ends one pixel short of the edges.
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) {
    return PixelIs(px, 152, 187, kBlack) && PixelIs(px, 153, 0, kPreviewBackground) &&
           PixelIs(px, 0, 188, kPreviewBackground);
  }));
}

// A red window of this test, on top of everything, over a screen rectangle.
class RedCover {
 public:
  // A topmost tool window that never takes activation, so it covers the picture area without
  // changing which window is in front. Its background brush paints it red.
  explicit RedCover(const RECT& r) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush_;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, L"", WS_POPUP | WS_VISIBLE,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  }
  // The window is destroyed before its class is unregistered, and the brush, which the class used,
  // is deleted last.
  ~RedCover() {
    DestroyWindow(hwnd_);
    UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    DeleteObject(brush_);
  }
  explicit operator bool() const { return hwnd_ != nullptr; }
  // This thread has no message loop: paint when asked.
  void Paint() const {
    // Draining the queue handles whatever was posted to the cover. UpdateWindow then sends any
    // pending paint straight to it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    UpdateWindow(hwnd_);
  }

 private:
  static constexpr wchar_t kClass[] = L"CameraTestCover";
  // In-class initializers run before the constructor body, so the brush exists when the class is
  // registered with it.
  HBRUSH brush_ = CreateSolidBrush(RGB(255, 0, 0));
  HWND hwnd_ = nullptr;
};

TEST_F(Camera, TheGrabIgnoresWhatLiesOverTheWindow) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  HWND picture = GetDlgItem(camera, camera::摄像头图片框);
  {
    RedCover cover(ScreenRect(picture));
    ASSERT_TRUE(cover);
    // Waits until a screen capture of the picture area shows the cover: the first pixel reads blue
    // 0, green 0, red 255. The grab happens inside this scope while the cover is still up.
    ASSERT_TRUE(WaitUntil([&] {
      cover.Paint();
      const auto px = app_.CapturePixels(picture);
      return px.size() > 3 && px[0] == 0 && px[1] == 0 && px[2] == 255;
    })) << "the screen shows the cover";
    Grab(camera);
  }
  // A black grab despite the red cover shows the frame was not taken from the screen.
  EXPECT_TRUE(AllBlack(TemporaryFile()));
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
  EXPECT_TRUE(app_.Shows(画板1, kAllBlack));
}

TEST_F(Camera, DropsWorkInCameraModeAndASecondGrabReplacesPictureAndFile) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  const std::string first = TemporaryFile();
  ASSERT_EQ(ReadBmpHeader(first).width, 640);

  // A 300 x 400 solid bitmap whose green byte is 200. Its fit is slider position 94, and px[1] ==
  // 200 checks the green byte of the first preview pixel.
  dir_.Write("photo.bmp", SolidBmp(300, 400, {10, 200, 30}));
  app_.DropFiles({dir_ / "photo.bmp"});
  EXPECT_TRUE(WaitUntil([&] { return app_.SliderPosition(滑块条1) == 94; })) << app_.SliderPosition(滑块条1);
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) { return px[1] == 200; })) << "the dropped photo is shown";

  // The file is overwritten with junk, so matching the first grab's bytes afterwards proves the
  // second grab rewrote it.
  dir_.Write(kCameraTemporaryFile, "an older frame");
  Grab(camera);
  EXPECT_EQ(TemporaryFile(), first);
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
  EXPECT_TRUE(app_.Shows(画板1, kAllBlack));
}

TEST_F(Camera, AGrabThatCannotReplaceTheFileStillShowsTheGrab) {
  const std::string red = SolidBmp(640, 480, {0, 0, 255});
  dir_.Write(kCameraTemporaryFile, red);
  const std::wstring path = Widen(dir_ / kCameraTemporaryFile);
  // Read-only keeps the grab from replacing the red frame. The attribute is reset at the end of
  // the test.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
  EXPECT_TRUE(app_.Shows(画板1, kAllBlack)) << "not the older frame in the file";
  EXPECT_EQ(TemporaryFile(), red);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Camera, ClosingReturnsToFileModeAndOpeningAgainWorks) {
  const struct {
    const char* how;
    std::function<void(HWND)> close;
  } ways[] = {
      {"关闭", [&](HWND camera) { app_.Click(camera, camera::截图按钮1); }},
      {"close box", [&](HWND camera) { PostMessageW(camera, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    HWND camera = app_.OpenCamera();
    ASSERT_TRUE(camera);
    Grab(camera);
    ASSERT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
    way.close(camera);
    ASSERT_TRUE(CameraClosed());
    // Settling lets the program handle the close before the mode and preview are checked.
    app_.Settle();
    EXPECT_TRUE(InFileMode());
    EXPECT_TRUE(ShowsTheSample());
    // The sample photo is back, so the preview is no longer all black.
    EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) { return !AllBlack(px); }));
    EXPECT_EQ(ReadBmpHeader(TemporaryFile()).width, 640) << "the file keeps the frame until exit";
  }
  EXPECT_TRUE(app_.IsRunning());
}

TEST_F(Camera, LocalPhotoWhileTheWindowIsOpenLeavesItOpen) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  app_.Click(本地照片单选框);
  app_.Settle();
  EXPECT_TRUE(InFileMode());
  EXPECT_TRUE(ShowsTheSample());
  EXPECT_EQ(app_.Windows(kCameraCaption), std::vector<HWND>{camera});

  Grab(camera);
  EXPECT_EQ(app_.SliderPosition(滑块条1), kFrameFitPosition);
  EXPECT_TRUE(InFileMode()) << "a grab leaves the mode alone";
}

TEST_F(Camera, TheTemporaryFileGoesWithTheMainWindow) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  Grab(camera);
  ASSERT_TRUE(dir_.Exists(kCameraTemporaryFile));
  // Closing the main window must exit with code 0 and remove the temporary frame file.
  EXPECT_EQ(app_.CloseWithOk(), 0u);
  EXPECT_FALSE(dir_.Exists(kCameraTemporaryFile));
}

TEST_F(Camera, ButtonsSitInPlaceWithCaptionsThatRender) {
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  const struct {
    int id;
    int left;
    const char* caption;
  } buttons[] = {
      {camera::截图按钮, 184, "截图"}, {camera::摄像头设置, 280, "摄像头设置"}, {camera::截图按钮1, 376, "关闭"}};
  for (const auto& b : buttons) {
    HWND button = GetDlgItem(camera, b.id);
    EXPECT_EQ(app_.Text(button), b.caption);
    RECT r = ScreenRect(button);
    MapWindowPoints(nullptr, camera, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, b.left) << b.caption;
    EXPECT_EQ(r.top, 496) << b.caption;
    EXPECT_EQ(r.right - r.left, 72) << b.caption;
    EXPECT_EQ(r.bottom - r.top, 24) << b.caption;
    EXPECT_EQ(MissingGlyphs(b.caption), std::vector<size_t>{}) << b.caption;
  }
  EXPECT_TRUE(app_.Screenshot(ArtifactPath("camera_window.bmp"), camera));
}

}  // namespace
}  // namespace xj::e2e
