/*
 * Puts a CropCanvas's pixels into the canvas window and turns that window's input into CropCanvas
 * calls. Attach stores the window handles and puts this pane's address in the window's user data,
 * which CanvasProc reads to pass each message to OnCanvasMessage. Mouse positions are scaled from
 * window pixels to photo pixels before the crop canvas sees them. Whenever a crop call returns a
 * slider position, the zoom slider is moved to it, and each change ends with Repaint.
 */
#include "shell/preview_pane_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "shell/control_ids.h"

namespace xj {

void PreviewPane::RegisterCanvasClass(HINSTANCE instance) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = SafeProc<CanvasProc>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kCanvasClassName;
  RegisterClassExW(&wc);
}

// Display and photo sizes both start as the canvas's client size, so ToPhoto passes positions
// through unchanged until SetPhotoSize.
void PreviewPane::Attach(HWND canvas, HWND zoomSlider, const Box& space) {
  canvas_ = canvas;
  zoomSlider_ = zoomSlider;
  space_ = space;
  RECT r{};
  GetClientRect(canvas, &r);
  photoWidth_ = displayWidth_ = r.right;
  photoHeight_ = displayHeight_ = r.bottom;
  crop_.Resize(r.right, r.bottom);
  // Done last: from here on CanvasProc hands this window's messages to the pane, so the fields
  // above must already be set.
  SetWindowLongPtrW(canvas, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void PreviewPane::SetSpace(const Box& space) {
  if (space == space_) return;
  space_ = space;
  PlaceCanvas();
}

void PreviewPane::SetPhotoSize(int width, int height) {
  // Negative sizes become zero; ToPhoto and Paint both cope with a zero size.
  photoWidth_ = std::max(0, width);
  photoHeight_ = std::max(0, height);
  crop_.Resize(photoWidth_, photoHeight_);
  PlaceCanvas();
  Repaint();
}

void PreviewPane::PlaceCanvas() {
  const Box box = PreviewBox(space_, photoWidth_, photoHeight_);
  displayWidth_ = box.width;
  displayHeight_ = box.height;
  SetWindowPos(canvas_, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Example: a 308-pixel-wide photo shown 154 wide maps x = 50 to MulDiv(50, 308, 154) = 100. A zero
// display size leaves the coordinate as it is rather than dividing by zero.
POINT PreviewPane::ToPhoto(int x, int y) const {
  if (displayWidth_ == photoWidth_ && displayHeight_ == photoHeight_) return {x, y};
  return {displayWidth_ ? MulDiv(x, photoWidth_, displayWidth_) : x,
          displayHeight_ ? MulDiv(y, photoHeight_, displayHeight_) : y};
}

PictureResult PreviewPane::ShowFile(const std::string& path, bool keepOffset, bool clearFirst, PreviewContent kind) {
  return Show(ReadPictureFile(path), keepOffset, clearFirst, kind);
}

PictureResult PreviewPane::ShowBytes(std::span<const uint8_t> bytes, bool keepOffset, bool clearFirst,
                                     PreviewContent kind) {
  return Show(ReadPicture(bytes), keepOffset, clearFirst, kind);
}

// The picture moves into the preview; the result keeps the verdict.
PictureResult PreviewPane::Show(PictureResult result, bool keepOffset, bool clearFirst, PreviewContent kind) {
  // The slider moves only when ShowPicture returns a position for it.
  if (const auto position = crop_.ShowPicture(std::move(result.picture), keepOffset, clearFirst, kind))
    SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, *position);
  // The picture was moved into the crop canvas, so it is emptied here: the caller gets the verdict
  // and no picture.
  result.picture.reset();
  Repaint();
  return result;
}

void PreviewPane::Place(double zoom, int32_t offsetX, int32_t offsetY) {
  SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, crop_.Place(zoom, offsetX, offsetY));
  Repaint();
}

void PreviewPane::ClearPreview() {
  crop_.ClearPreview();
  Repaint();
}

void PreviewPane::SetBackground(Bgr background) {
  crop_.SetBackground(background);
  Repaint();
}

std::optional<Picture> PreviewPane::SwapPicture(Picture picture) {
  std::optional<Picture> replaced = crop_.SwapPicture(std::move(picture));
  // A refused swap changed nothing, so there is nothing to repaint.
  if (replaced) Repaint();
  return replaced;
}

void PreviewPane::Turn(int quarters) {
  const auto position = crop_.TurnPicture(quarters);
  if (!position) return;
  SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, *position);
  Repaint();
}

void PreviewPane::ShowContextMenu(int screenX, int screenY) {
  if (!crop_.HasPicture()) return;
  if (screenX == -1 && screenY == -1) {  // from the keyboard: at the preview's corner
    POINT corner{0, 0};
    ClientToScreen(canvas_, &corner);
    screenX = corner.x, screenY = corner.y;
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 预览菜单::向左旋转, Widen("向左旋转90°").c_str());
  AppendMenuW(menu, MF_STRING, 预览菜单::向右旋转, Widen("向右旋转90°").c_str());
  AppendMenuW(menu, MF_STRING, 预览菜单::旋转180, Widen("旋转180°").c_str());
  // The choice comes back as WM_COMMAND to the preview's window.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screenX, screenY, 0, canvas_, nullptr);
  // TrackPopupMenu returns only after the menu closes, so the menu can be destroyed here.
  DestroyMenu(menu);
}

void PreviewPane::OnZoomScroll(int code) {
  if (code == TB_ENDTRACK) return;  // the end of a track is no new position
  const int position = static_cast<int>(SendMessageW(zoomSlider_, TBM_GETPOS, 0, 0));
  // When the crop canvas refuses the position, it returns one to put the slider back to.
  if (const auto refused = crop_.ZoomSliderMoved(position)) SendMessageW(zoomSlider_, TBM_SETPOS, TRUE, *refused);
  Repaint();
}

void PreviewPane::Repaint() {
  InvalidateRect(canvas_, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT at once, so the preview has changed before the caller goes on.
  UpdateWindow(canvas_);
}

void PreviewPane::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(canvas_, &ps);
  const PixelCanvas& pixels = crop_.Pixels();
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so the first row of Pixels is the top of the
  // picture; each pixel takes 32 bits.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), pixels.Width(), -pixels.Height(), 1, 32, BI_RGB};
  if (pixels.Width() > 0 && pixels.Height() > 0) {
    if (displayWidth_ == pixels.Width() && displayHeight_ == pixels.Height()) {
      SetDIBitsToDevice(dc, 0, 0, pixels.Width(), pixels.Height(), 0, 0, 0, pixels.Height(), pixels.Pixels().data(),
                        &info, DIB_RGB_COLORS);
    } else {
      // Only the screen shows it smaller; the pixels stay the photo's.
      SetStretchBltMode(dc, HALFTONE);
      // Win32 requires the brush origin to be reset after switching to HALFTONE.
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchDIBits(dc, 0, 0, displayWidth_, displayHeight_, 0, 0, pixels.Width(), pixels.Height(),
                    pixels.Pixels().data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
  }
  EndPaint(canvas_, &ps);
}

LRESULT CALLBACK PreviewPane::CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PreviewPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Only canvases passed to Attach have a pane.
  if (self) return self->OnCanvasMessage(message, wParam, lParam);
  // A canvas without a preview (画板2) only shows the background colour.
  if (message == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const Bgr c = kPreviewBackground;
    HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT PreviewPane::OnCanvasMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message's lParam is read as a position, but only the mouse cases use it; WM_CONTEXTMENU
  // reads lParam again as unscaled screen coordinates.
  const POINT at = ToPhoto(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const int x = at.x, y = at.y;
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // Paint covers everything
    case WM_LBUTTONDOWN:
      // Capture keeps the moves and the release reaching the crop canvas when a drag leaves the
      // canvas.
      SetCapture(canvas_);
      crop_.PressLeft(x, y);
      return 0;
    case WM_MOUSEMOVE:
      if (crop_.MoveMouse(x, y)) Repaint();
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      crop_.ReleaseLeft();
      return 0;
    case WM_CONTEXTMENU: ShowContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_COMMAND:
      // A left turn is three right quarters. Any other command gives 0, skips this branch, and
      // goes to default handling.
      if (const int quarters = LOWORD(wParam) == 预览菜单::向左旋转   ? 3
                               : LOWORD(wParam) == 预览菜单::向右旋转 ? 1
                               : LOWORD(wParam) == 预览菜单::旋转180  ? 2
                                                                       : 0) {
        Turn(quarters);
        // Only menu turns reach turned_; calling Turn directly does not.
        if (turned_) turned_(quarters);
        return 0;
      }
      break;
  }
  return DefWindowProcW(canvas_, message, wParam, lParam);
}

}  // namespace xj
