/*
 * Opens the about window and paints its logo. Open reuses a window that is still open; otherwise
 * it stores the feedback target, registers the class and creates a window sized for the owner's
 * DPI and centred on the screen, passing `this` as the creation parameter. Proc gets the object
 * back through WindowObject and sets hwnd_ at WM_NCCREATE, before WM_CREATE runs OnCreate to build
 * the children and aim the two links. WM_DRAWITEM paints the owner-drawn logo, and WM_NOTIFY
 * passes link clicks to OpenClickedLink.
 */
#include "shell/windows/about_window_win32.h"

#include <commctrl.h>

#include "base/ui_win32.h"
#include "bulletin/web_link_win32.h"
#include "shell/control_ids.h"

namespace xj {
namespace {

constexpr int kWidth = 358;
constexpr int kHeight = 139;
constexpr char kAboutText[] =
    "\u3000禾页学籍照片采集处理软件\r\n"
    "学生学籍照片采集、裁剪与打包\r\n"
    "          版本 V1.3";

// The logo: 学籍 in red over 照片 in blue, one character per quarter.
void DrawLogo(const DRAWITEMSTRUCT& item) {
  const RECT& r = item.rcItem;
  FillRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Each character fills a square cell half the control's width, in a 2×2 grid; for the 80-pixel
  // box, cell is 40 and the font height is -(40-4) = -36, a 36-pixel character height.
  const int cell = (r.right - r.left) / 2;
  LOGFONTW lf{};
  lf.lfHeight = -(cell - 4);
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = GB2312_CHARSET;
  wcscpy(lf.lfFaceName, L"宋体");
  GdiObject font(CreateFontIndirectW(&lf));
  const HGDIOBJ old = SelectObject(item.hDC, font.get());
  SetBkMode(item.hDC, TRANSPARENT);
  const wchar_t characters[] = L"学籍照片";
  for (int i = 0; i < 4; ++i) {
    SetTextColor(item.hDC, i < 2 ? RGB(220, 30, 30) : RGB(30, 70, 200));
    // i % 2 picks the column and i / 2 the row; for i = 3 the box runs from (left+40, top+40) to
    // (left+80, top+80).
    RECT box{r.left + i % 2 * cell, r.top + i / 2 * cell, r.left + (i % 2 + 1) * cell, r.top + (i / 2 + 1) * cell};
    DrawTextW(item.hDC, &characters[i], 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Puts back the font the DC came with, so the DC does not keep the font made for this drawing.
  SelectObject(item.hDC, old);
}

}  // namespace

void AboutWindow::Open(HWND owner, std::string_view feedbackTarget) {
  // IsWindow is false for a null or destroyed handle, so a closed window is built again.
  if (IsWindow(hwnd_)) {
    SetForegroundWindow(hwnd_);
    return;
  }
  const HINSTANCE instance = InstanceOf(owner);
  RegisterWindowClass(instance, 关于窗口::kClassName, SafeProc<Proc>);
  // Stored before CreateWindowExW because WM_CREATE calls OnCreate during creation, and OnCreate
  // reads it.
  feedbackTarget_ = feedbackTarget;
  const SIZE size = ScaledWindowSize(kWidth, kHeight, DpiOf(owner));
  const POINT at = CenteredOnScreen(size.cx, size.cy);
  hwnd_ = CreateWindowExW(0, 关于窗口::kClassName, L"关于软件", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, at.x, at.y,
                          size.cx, size.cy, owner, nullptr, instance, this);
  if (hwnd_) ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void AboutWindow::OnCreate() {
  using namespace 关于窗口;
  const ChildSpec children[] = {
      {图片框1, L"STATIC", SS_OWNERDRAW, 16, 7, 80, 80, ""},
      {标签1, L"STATIC", SS_LEFT | SS_NOPREFIX, 120, 7, 176, 49, kAboutText},
      {超级链接框2, WC_LINK, WS_TABSTOP, 248, 56, 88, 24, ""},
      {超级链接框1, WC_LINK, WS_TABSTOP, 120, 59, 88, 16, ""},
      {标签2, L"STATIC", SS_LEFT | SS_NOPREFIX, 210, 59, 38, 16, " 首发"},
  };
  CreateChildren(hwnd_, children);
  SetLink(GetDlgItem(hwnd_, 超级链接框2), "点击留言反馈", feedbackTarget_);
  SetLink(GetDlgItem(hwnd_, 超级链接框1), "软件主页", XJ_HOME_PAGE);
}

LRESULT CALLBACK AboutWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<AboutWindow>(hwnd, message, lParam);
  // CreateWindowExW has not returned yet, so OnCreate would otherwise find hwnd_ unset.
  if (message == WM_NCCREATE) self->hwnd_ = hwnd;
  switch (message) {
    case WM_CREATE: self->OnCreate(); return 0;
    case WM_DRAWITEM: DrawLogo(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_NOTIFY: OpenClickedLink(*reinterpret_cast<const NMHDR*>(lParam)); return 0;
    case WM_DPICHANGED: FollowDpiChange(hwnd, wParam, lParam); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace xj
