/*
 * Shows CropCanvas's pixels in a Win32 canvas window and keeps the zoom slider in step with it.
 * RegisterCanvasClass must run before the window is created, and Attach stores the pane in the
 * window's user data so CanvasProc can route messages to it. Until then, messages take the
 * background-only path. Show, Place, ClearPreview and slider moves change CropCanvas first, then
 * repaint at once.
 */
#include "photo/preview_pane_win32.h"

#include <commctrl.h>
#include <windowsx.h>

namespace xj {

void PreviewPane::RegisterCanvasClass(HINSTANCE instance) {
  // The class gets no background brush, so erasing is handled in CanvasProc.
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = CanvasProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kCanvasClassName;
  RegisterClassExW(&wc);
}

void PreviewPane::Attach(HWND canvas, HWND zoomSlider) {
  canvas_ = canvas;
  zoomSlider_ = zoomSlider;
  RECT r{};
  GetClientRect(canvas, &r);
  // The pixels match the client area at attach time, and WM_SIZE keeps them in step afterwards.
  crop_.Resize(r.right, r.bottom);
  SetWindowLongPtrW(canvas, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void PreviewPane::ShowFile(const std::string& path, bool keepOffset, bool clearFirst) {
  Show(LoadPictureFile(path), keepOffset, clearFirst);
}

void PreviewPane::ShowBytes(std::span<const uint8_t> bytes, bool keepOffset, bool clearFirst) {
  Show(DecodePicture(bytes), keepOffset, clearFirst);
}

void PreviewPane::Show(std::optional<Picture> picture, bool keepOffset, bool clearFirst) {
  // The slider moves only when ShowPicture hands back a position.
  if (const auto position = crop_.ShowPicture(std::move(picture), keepOffset, clearFirst))
    SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, *position);
  Repaint();
}

void PreviewPane::Place(double zoom, int32_t offsetX, int32_t offsetY) {
  SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, crop_.Place(zoom, offsetX, offsetY));
  Repaint();
}

void PreviewPane::ClearPreview() {
  crop_.ClearPreview();
  Repaint();
}

void PreviewPane::OnZoomScroll(int code) {
  if (code == TB_ENDTRACK) return;  // the end of a track is no new position
  const int position = static_cast<int>(SendMessageW(zoomSlider_, TBM_GETPOS, 0, 0));
  // When CropCanvas returns a position for the moved slider, the slider is set back to it.
  if (const auto refused = crop_.ZoomSliderMoved(position)) SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, *refused);
  Repaint();
}

void PreviewPane::Repaint() {
  // FALSE skips erasing, and UpdateWindow paints before returning, so a slider drag shows
  // immediately.
  InvalidateRect(canvas_, nullptr, FALSE);
  UpdateWindow(canvas_);
}

void PreviewPane::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(canvas_, &ps);
  const PixelCanvas& pixels = crop_.Pixels();
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, and 32 bits matches the canvas's B, G, R, X
  // rows.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), pixels.Width(), -pixels.Height(), 1, 32, BI_RGB};
  // A zero-size canvas draws nothing.
  if (pixels.Width() > 0 && pixels.Height() > 0)
    SetDIBitsToDevice(dc, 0, 0, pixels.Width(), pixels.Height(), 0, 0, 0, pixels.Height(), pixels.Pixels().data(),
                      &info, DIB_RGB_COLORS);
  EndPaint(canvas_, &ps);
}

LRESULT CALLBACK PreviewPane::CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PreviewPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) return self->OnCanvasMessage(message, wParam, lParam);
  // A canvas without a preview (画板2) only shows the background colour.
  if (message == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const Bgr c = kPreviewBackground;
    // The brush is created and deleted on each erase.
    HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT PreviewPane::OnCanvasMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are read as signed values, so while the mouse is captured, points left of or
  // above the window come out negative.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // Paint covers everything
    case WM_SIZE: crop_.Resize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_LBUTTONDOWN:
      // Capture keeps mouse moves and the release arriving when the pointer leaves the window.
      SetCapture(canvas_);
      crop_.PressLeft(x, y);
      return 0;
    case WM_MOUSEMOVE:
      // The canvas repaints only when MoveMouse reports a change.
      if (crop_.MoveMouse(x, y)) Repaint();
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      crop_.ReleaseLeft();
      return 0;
  }
  return DefWindowProcW(canvas_, message, wParam, lParam);
}

}  // namespace xj
