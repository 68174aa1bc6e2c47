// The camera window 摄像头预览: the live picture of the first capture
// driver, a grab of the current frame into the main preview, and the
// driver's source dialog.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <vfw.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "photo/pixel_canvas.h"
#include "settings/app_state.h"
#include "shell/preview_pane_win32.h"

namespace xj {

// 摄像头设置 when no capture driver answered.
inline constexpr char kNoCameraFound[] = "没有找到摄像头，请连接摄像头后重新打开摄像头窗口。";
// What the picture area says when no capture driver answered; 截图 is
// disabled then, since there is no picture to grab.
inline constexpr char kNoCameraPicture[] = "没有找到摄像头\n\n请连接摄像头后关闭本窗口，再点“摄像头拍照”";

namespace camera {
// Control identifiers of the camera window, by the controls' own names.
enum 控件 : int { 摄像头图片框 = 2001, 画板1, 截图按钮, 摄像头设置, 截图按钮1 };
}  // namespace camera

inline constexpr char kCameraCaption[] = "摄像头预览";
// BMP data under a .jpg name; the preview recognises pictures by content.
inline constexpr char kCameraTemporaryFile[] = "摄像头临时.jpg";
inline constexpr int kCameraWindowWidth = 659;
inline constexpr int kCameraWindowHeight = 562;
inline constexpr int kVideoWidth = 640;
inline constexpr int kVideoHeight = 480;

// One frame as the driver delivered it.
struct VideoFrame {
  std::vector<uint8_t> format;  // BITMAPINFO, with any colour table
  std::vector<uint8_t> bits;
};

// What the picture area shows of a frame: the frame at its own size from
// the top-left corner, cut to 640 x 480, black wherever it does not reach.
// A missing or inconsistent frame gives a black area.
PixelCanvas RenderFrame(const VideoFrame& frame);

class CameraWindow {
 public:
  // `closed` runs after the user closed the window (关闭 or the close box).
  // `grabbed` runs after a grab is shown in the preview.
  CameraWindow(HWND owner, const AppState& state, PreviewPane& preview, std::function<void()> closed,
               std::function<void()> grabbed)
      : owner_(owner), state_(state), preview_(preview), closed_(std::move(closed)), grabbed_(std::move(grabbed)) {}
  CameraWindow(const CameraWindow&) = delete;
  CameraWindow& operator=(const CameraWindow&) = delete;

  // Registers the window classes (once per process).
  static void RegisterClasses(HINSTANCE instance);

  // Opens the window, or brings the open one to the front.
  void Open();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK OnFrame(HWND capture, LPVIDEOHDR header);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnDestroy();
  void CreateControls();
  // Places the video at its own pixels and the buttons scaled under it.
  void PlaceControls(int dpi);
  void FollowDpi(int dpi, const RECT& suggested);
  void ConnectCamera(HWND pictureBox);
  void Grab();
  void Close();
  void SendToCapture(UINT message, WPARAM wParam) const;

  HWND owner_;
  const AppState& state_;
  PreviewPane& preview_;
  std::function<void()> closed_;
  std::function<void()> grabbed_;
  HWND window_ = nullptr;
  // The capture window last created; kept after the window closes, so the
  // next opening disconnects it first.
  HWND captureWindow_ = nullptr;
  bool connected_ = false;  // a capture driver answered
  std::mutex frameMutex_;
  VideoFrame latestFrame_;  // what the preview shows now
};

}  // namespace xj
