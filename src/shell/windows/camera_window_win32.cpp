#include "shell/windows/camera_window_win32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/dpi.h"
#include "base/file_io.h"
#include "base/handle_win32.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"

namespace xj {
namespace {

using namespace camera;

constexpr wchar_t kWindowClass[] = L"XjCameraWindow";
// The picture box and the canvas inside it: plain black areas.
constexpr wchar_t kAreaClass[] = L"XjVideoArea";
constexpr int kCaptureWindowId = 1;
constexpr int kPreviewRateMs = 30;
// Larger frames than any camera delivers are refused before a codec sees them.
constexpr int kLargestFrameSide = 16384;

struct ButtonSpec {
  int id;
  int x;
  const char* caption;
};
constexpr ButtonSpec kButtons[] = {{截图按钮, 184, "截图"}, {摄像头设置, 280, "摄像头设置"}, {截图按钮1, 376, "关闭"}};
// At 96 DPI; the video keeps the camera's own pixels at every scale, the
// margins and buttons round it are scaled.
constexpr int kButtonY = 496, kButtonWidth = 72, kButtonHeight = 24;
constexpr int kPictureX = 8, kPictureY = 8;

SIZE WindowSizeAt(int dpi) {
  return {Scaled(kCameraWindowWidth - kVideoWidth, dpi) + kVideoWidth,
          Scaled(kCameraWindowHeight - kVideoHeight, dpi) + kVideoHeight};
}

bool IsUncompressed(const BITMAPINFOHEADER& h) { return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS; }

// Whether the frame may be drawn: the header lies inside its block, the
// size is sane, and the pixels of an uncompressed frame are all there.
bool IsDrawable(const VideoFrame& frame) {
  BITMAPINFOHEADER h;
  if (frame.format.size() < sizeof h || frame.bits.empty()) return false;
  std::memcpy(&h, frame.format.data(), sizeof h);
  if (h.biSize < sizeof h || h.biSize > frame.format.size()) return false;
  if (h.biWidth <= 0 || h.biWidth > kLargestFrameSide || h.biHeight == 0 || std::abs(h.biHeight) > kLargestFrameSide)
    return false;
  if (!IsUncompressed(h)) return true;  // a codec decodes it
  const uint64_t bitCount = h.biBitCount;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  uint64_t tableBytes = 0;
  if (bitCount <= 8) tableBytes = 4 * (h.biClrUsed ? uint64_t{h.biClrUsed} : uint64_t{1} << bitCount);
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h) tableBytes = 12;
  if (h.biSize + tableBytes > frame.format.size()) return false;
  const uint64_t stride = (static_cast<uint64_t>(h.biWidth) * bitCount + 31) / 32 * 4;
  return frame.bits.size() >= stride * static_cast<uint64_t>(std::abs(h.biHeight));
}

// Right of the owner when there is room on its screen; otherwise at the
// screen's left edge, which leaves the owner's preview on the right free.
POINT PlaceBeside(HWND owner, SIZE size) {
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  MONITORINFO monitor{sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  int x = ownerRect.right;
  if (x + size.cx > work.right) x = std::max<int>(work.left, ownerRect.left - size.cx);
  const int y = std::max<int>(work.top, std::min<int>(ownerRect.top, work.bottom - size.cy));
  return {x, y};
}

// Draws the frame at its own size at the top-left of `dc`: GDI itself for
// uncompressed pixels, DrawDib with the system's codecs for the rest, as
// the capture window's own preview does.
bool DrawFrame(HDC dc, const VideoFrame& frame) {
  std::vector<uint8_t> format = frame.format;
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
  const int width = header->biWidth, height = std::abs(header->biHeight);
  auto* bits = const_cast<uint8_t*>(frame.bits.data());
  if (IsUncompressed(*header))
    return StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits, reinterpret_cast<BITMAPINFO*>(header),
                         DIB_RGB_COLORS, SRCCOPY) > 0;
  header->biSizeImage = static_cast<DWORD>(frame.bits.size());
  HDRAWDIB drawDib = DrawDibOpen();
  if (!drawDib) return false;
  const bool drawn = DrawDibDraw(drawDib, dc, 0, 0, width, height, header, bits, 0, 0, width, height, 0);
  DrawDibClose(drawDib);
  return drawn;
}

// The picture box and 画板1: black, with their text (when they have one)
// in white in the middle, in the font they were given.
LRESULT CALLBACK AreaProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT: SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam)); return 0;
    case WM_GETFONT: return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      std::wstring text(GetWindowTextLengthW(hwnd) + 1, L'\0');
      const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
      if (length > 0) {
        RECT r{};
        GetClientRect(hwnd, &r);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        // Centred as a block: measured first, then placed.
        RECT block = r;
        DrawTextW(dc, text.c_str(), length, &block, DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
        OffsetRect(&block, (r.right - block.right) / 2 - block.left, (r.bottom - block.bottom) / 2 - block.top);
        DrawTextW(dc, text.c_str(), length, &block, DT_CENTER | DT_NOPREFIX);
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

PixelCanvas RenderFrame(const VideoFrame& frame) {
  PixelCanvas shown(kVideoWidth, kVideoHeight, {0, 0, 0});
  if (!IsDrawable(frame)) return shown;
  BITMAPINFO target{};
  target.bmiHeader = {sizeof(BITMAPINFOHEADER), kVideoWidth, -kVideoHeight, 1, 32, BI_RGB};
  void* pixels = nullptr;
  GdiObject bitmap(CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  if (bitmap && dc) {
    std::memset(pixels, 0, static_cast<size_t>(kVideoWidth) * kVideoHeight * 4);
    HGDIOBJ old = SelectObject(dc, bitmap.get());
    // Drawn at its own size, the area cuts off what lies beyond 640 x 480.
    const bool drawn = DrawFrame(dc, frame);
    GdiFlush();
    SelectObject(dc, old);
    if (drawn) shown.Paste(static_cast<const uint8_t*>(pixels), kVideoWidth, kVideoHeight, kVideoWidth * 4, 0, 0);
  }
  if (dc) DeleteDC(dc);
  return shown;
}

void CameraWindow::RegisterClasses(HINSTANCE instance) {
  RegisterWindowClass(instance, kWindowClass, Proc);

  WNDCLASSEXW area{sizeof area};
  area.lpfnWndProc = SafeProc<AreaProc>;
  area.hInstance = instance;
  area.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  area.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  area.lpszClassName = kAreaClass;
  RegisterClassExW(&area);
}

void CameraWindow::Open() {
  if (window_) {
    ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
    return;
  }
  const SIZE size = WindowSizeAt(DpiOf(owner_));
  const POINT at = PlaceBeside(owner_, size);
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner_, GWLP_HINSTANCE));
  if (!CreateWindowExW(0, kWindowClass, Widen(kCameraCaption).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, at.x,
                       at.y, size.cx, size.cy, owner_, nullptr, instance, this))
    return;
  ShowWindow(window_, SW_SHOW);
}

LRESULT CALLBACK CameraWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<CameraWindow>(hwnd, message, lParam);
  if (message == WM_NCCREATE) self->window_ = hwnd;
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return HandledSafely(hwnd, [&] { return self->OnMessage(message, wParam, lParam); });
  self->window_ = nullptr;  // the window is gone; the next opening makes a new one
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CameraWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_CLOSE: Close(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case 截图按钮: Grab(); return 0;
        case 摄像头设置:
          if (connected_) {
            SendToCapture(WM_CAP_DLG_VIDEOSOURCE, 0);
          } else {
            ShowMessage(window_, kNoCameraFound, "提示！");
          }
          return 0;
        case 截图按钮1: Close(); return 0;
      }
      break;
    case WM_DPICHANGED: FollowDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void CameraWindow::OnCreate() {
  CreateControls();
  ConnectCamera(GetDlgItem(window_, 摄像头图片框));
  // Without a camera a grab would only bring a black picture to the student.
  if (!connected_) {
    SetText(GetDlgItem(GetDlgItem(window_, 摄像头图片框), camera::画板1), kNoCameraPicture);
    EnableWindow(GetDlgItem(window_, 截图按钮), FALSE);
  }
}

void CameraWindow::CreateControls() {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  const auto child = [&](HWND parent, int id, const wchar_t* cls, const char* caption, DWORD style) {
    return CreateWindowExW(0, cls, Widen(caption).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, kVideoWidth,
                           kVideoHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  // The capture window goes inside the picture box over 画板1, so neither
  // of them may paint over it.
  HWND pictureBox = child(window_, 摄像头图片框, kAreaClass, "", WS_CLIPCHILDREN);
  child(pictureBox, camera::画板1, kAreaClass, "", WS_CLIPSIBLINGS);
  for (const ButtonSpec& b : kButtons) child(window_, b.id, L"BUTTON", b.caption, BS_PUSHBUTTON | WS_TABSTOP);
  PlaceControls(DpiOf(window_));
}

void CameraWindow::PlaceControls(int dpi) {
  const HFONT font = InterfaceFont(dpi);
  const auto place = [&](int id, int x, int y, int width, int height) {
    HWND control = GetDlgItem(window_, id);
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  };
  SendMessageW(GetDlgItem(GetDlgItem(window_, 摄像头图片框), camera::画板1), WM_SETFONT, reinterpret_cast<WPARAM>(font),
               TRUE);
  place(摄像头图片框, Scaled(kPictureX, dpi), Scaled(kPictureY, dpi), kVideoWidth, kVideoHeight);
  // The buttons keep their place under the video, which does not grow
  // with the scale: they are scaled about their middle.
  const int buttonY = Scaled(kButtonY - kVideoHeight, dpi) + kVideoHeight;
  const int middle = (kButtons[0].x + kButtons[std::size(kButtons) - 1].x + kButtonWidth) / 2;
  const int middleHere = Scaled(kPictureX, dpi) + middle - kPictureX;
  for (const ButtonSpec& b : kButtons)
    place(b.id, middleHere + Scaled(b.x - middle, dpi), buttonY, Scaled(kButtonWidth, dpi), Scaled(kButtonHeight, dpi));
}

// The system's suggestion scales the video too; the window keeps its
// pixels, so only the suggested corner is taken.
void CameraWindow::FollowDpi(int dpi, const RECT& suggested) {
  PlaceControls(dpi);
  const SIZE size = WindowSizeAt(dpi);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CameraWindow::ConnectCamera(HWND pictureBox) {
  SendToCapture(WM_CAP_DRIVER_DISCONNECT, 0);
  captureWindow_ = capCreateCaptureWindowW(L"V", WS_CHILD | WS_VISIBLE, 0, 0, kVideoWidth, kVideoHeight, pictureBox,
                                           kCaptureWindowId);
  if (captureWindow_) {
    SetWindowPos(captureWindow_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    capSetUserData(captureWindow_, this);
    capSetCallbackOnFrame(captureWindow_, OnFrame);
  }
  connected_ = captureWindow_ && SendMessageW(captureWindow_, WM_CAP_DRIVER_CONNECT, 0, 0);
  SendToCapture(WM_CAP_SET_PREVIEWRATE, kPreviewRateMs);
  SendToCapture(WM_CAP_SET_PREVIEW, TRUE);
}

// Called for every preview frame before it is shown, so the frame kept
// is the one on the screen.
LRESULT CALLBACK CameraWindow::OnFrame(HWND capture, LPVIDEOHDR header) {
  auto* self = reinterpret_cast<CameraWindow*>(capGetUserData(capture));
  if (!self || !header || !header->lpData) return TRUE;
  std::lock_guard lock(self->frameMutex_);
  VideoFrame& frame = self->latestFrame_;
  frame.format.resize(capGetVideoFormatSize(capture));
  if (!frame.format.empty()) capGetVideoFormat(capture, frame.format.data(), frame.format.size());
  frame.bits.assign(header->lpData, header->lpData + header->dwBytesUsed);
  return TRUE;
}

void CameraWindow::Grab() {
  std::string bmp;
  {
    std::lock_guard lock(frameMutex_);
    bmp = RenderFrame(latestFrame_).ToBmp();
  }
  ReplaceFileContents(JoinPath(state_.runDirectory, kCameraTemporaryFile), bmp);
  // Shown from the grab itself: a temporary file that could not be
  // replaced would otherwise bring back an older frame.
  preview_.ShowBytes(ByteSpan(bmp), false, true);
  if (grabbed_) grabbed_();
}

void CameraWindow::Close() {
  DestroyWindow(window_);
  if (closed_) closed_();
}

void CameraWindow::OnDestroy() {
  SendToCapture(WM_CAP_DRIVER_DISCONNECT, 0);
  std::lock_guard lock(frameMutex_);
  latestFrame_ = {};
}

void CameraWindow::SendToCapture(UINT message, WPARAM wParam) const {
  if (captureWindow_) SendMessageW(captureWindow_, message, wParam, 0);
}

}  // namespace xj
