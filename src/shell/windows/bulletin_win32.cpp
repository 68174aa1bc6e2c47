/*
 * Shows the online bulletin: a sliding pop-up page, an update window, an announcement with its
 * tooltip and full-text window, and the ad or feedback link. LoadBulletin fetches and parses the
 * bulletin text, then drives the rest, and keeps the parsed Bulletin in bulletin_ for later calls.
 * The pop-up hosts the system browser control through atl.dll's AtlAxWin class and calls onClose_
 * when its cross is clicked or its one-minute timer fires. BulletinUi answers that call by
 * starting the main window's slide timer, whose ticks move the pop-up by NextPopupTop.
 */
#include "shell/windows/bulletin_win32.h"

#include <commctrl.h>
#include <ole2.h>

#include <iterator>

#include "base/dpi.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "bulletin/http_request_win32.h"
#include "bulletin/web_link_win32.h"
#include "shell/control_ids.h"

namespace xj {
namespace {

constexpr int kPopupWidth = 360;
constexpr int kPopupHeight = 230;
// 60000 ms: the pop-up starts sinking by itself after one minute.
constexpr UINT kPopupLifetimeMs = 60000;
constexpr int kUpdateWidth = 348;
constexpr int kUpdateHeight = 212;

// The light grey cross in the pop-up's corner.
void DrawCross(const DRAWITEMSTRUCT& item) {
  const RECT& r = item.rcItem;
  FillRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A 2-pixel pen inset 4 pixels; in the 16×16 box the strokes run from (4,4) to (12,12) and from
  // (12,4) to (4,12).
  GdiObject pen(CreatePen(PS_SOLID, 2, RGB(192, 192, 192)));
  const HGDIOBJ old = SelectObject(item.hDC, pen.get());
  MoveToEx(item.hDC, r.left + 4, r.top + 4, nullptr);
  LineTo(item.hDC, r.right - 4, r.bottom - 4);
  MoveToEx(item.hDC, r.right - 4, r.top + 4, nullptr);
  LineTo(item.hDC, r.left + 4, r.bottom - 4);
  SelectObject(item.hDC, old);
}

// The system's web browser control, hosted by atl.dll's container window;
// false when that is not there.
bool EnsureHtmlViewClass() {
  // A function-local static runs this once per process, so OLE setup and the atl.dll load happen
  // at most once and later calls return the cached result.
  static const bool ready = [] {
    using InitFn = BOOL(WINAPI*)();
    OleInitialize(nullptr);
    HMODULE atl = LoadLibraryW(L"atl.dll");
    auto init = atl ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit"))) : nullptr;
    // Also false when atl.dll or AtlAxWinInit is missing, and the pop-up then shows no page.
    return init && init();
  }();
  return ready;
}

}  // namespace

std::string BulletinEndpoint() {
  wchar_t value[2048];
  // GetEnvironmentVariableW returns 0 when the variable is unset and the needed size when it does
  // not fit; a 3000-character value gives n ≥ 2048, and the built-in address is used.
  const DWORD n = GetEnvironmentVariableW(L"XJZP_BULLETIN_URL", value, std::size(value));
  // On success n counts the characters without the terminator.
  if (n > 0 && n < std::size(value)) return Narrow(std::wstring_view(value, n));
  return XJ_BULLETIN_URL;
}

std::string FeedbackPage() { return XJ_FEEDBACK_PAGE; }

// --- PopupWindow --------------------------------------------------------------

bool PopupWindow::Create(HWND owner, std::string_view address, std::function<void()> onClose) {
  const HINSTANCE instance = InstanceOf(owner);
  RegisterWindowClass(instance, 弹窗::kClassName, SafeProc<Proc>);
  onClose_ = std::move(onClose);
  const SIZE size = ScaledWindowSize(kPopupWidth, kPopupHeight, DpiOf(owner));
  const PopupPoint at = PopupStart(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), size.cx);
  // WS_EX_TOOLWINDOW keeps the pop-up off the taskbar, and WS_EX_TOPMOST keeps it above other
  // windows.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 弹窗::kClassName, L"", WS_POPUP | WS_CLIPCHILDREN, at.left,
                          at.top, size.cx, size.cy, owner, nullptr, instance, this);
  if (!hwnd_) return false;
  CreateHtmlView(address);
  // SW_SHOWNOACTIVATE leaves the focus where it was.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  return true;
}

void PopupWindow::CreateHtmlView(std::string_view address) {
  // At x 344 and 16 wide, the cross sits in the top-right corner of the 360-wide pop-up; SS_NOTIFY
  // makes clicks send the STN_CLICKED that Proc handles.
  const ChildSpec cross{弹窗::图片框1, L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 344, 0, 16, 16, ""};
  CreateChildren(hwnd_, {&cross, 1});
  if (!EnsureHtmlViewClass()) return;
  RECT inside{};
  GetClientRect(hwnd_, &inside);
  // The container reads its window text as the page to open.
  const std::wstring page = address.empty() ? L"about:blank" : Widen(address);
  HWND view =
      CreateWindowExW(0, L"AtlAxWin", page.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, -1, -1, inside.right + 2,
                      inside.bottom + 2, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(弹窗::超文本浏览框1)),
                      InstanceOf(hwnd_), nullptr);
  // The cross stays above the page.
  SetWindowPos(view, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK PopupWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PopupWindow* self = WindowObject<PopupWindow>(hwnd, message, lParam);
  switch (message) {
    // The lifetime is counted from creation.
    case WM_CREATE: SetTimer(hwnd, 弹窗::时钟1, kPopupLifetimeMs, nullptr); return 0;
    case WM_TIMER:
      if (wParam != 弹窗::时钟1) break;
      // Killed first so the timer calls onClose_ only once; the cross can still call it as well.
      KillTimer(hwnd, 弹窗::时钟1);
      self->onClose_();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == 弹窗::图片框1 && HIWORD(wParam) == STN_CLICKED) self->onClose_();
      return 0;
    case WM_DRAWITEM: DrawCross(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// --- UpdateWindow -------------------------------------------------------------

bool UpdateWindow::Create(HWND owner, const Bulletin& bulletin) {
  const HINSTANCE instance = InstanceOf(owner);
  RegisterWindowClass(instance, 更新窗口::kClassName, SafeProc<Proc>);
  const SIZE size = ScaledWindowSize(kUpdateWidth, kUpdateHeight, DpiOf(owner));
  const POINT at = CenteredOnScreen(size.cx, size.cy);
  HWND hwnd = CreateWindowExW(0, 更新窗口::kClassName, L"检查更新", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, at.x, at.y,
                              size.cx, size.cy, owner, nullptr, instance, const_cast<Bulletin*>(&bulletin));
  if (!hwnd) return false;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return true;
}

LRESULT CALLBACK UpdateWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto& bulletin = *static_cast<const Bulletin*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      using namespace 更新窗口;
      const ChildSpec children[] = {
          {标签1, L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 35, 0, 120, 24, "当前版本：V1.3"},
          {标签2, L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 184, 0, 120, 24, ""},
          {编辑框1, L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 8, 23, 328, 128, ""},
          {超级链接框1, WC_LINK, WS_TABSTOP, 26, 151, 288, 32, ""},
      };
      CreateChildren(hwnd, children);
      // The version text is prefixed with "V", so "1.4" shows as "最新版本：V1.4".
      SetText(GetDlgItem(hwnd, 标签2), "最新版本：V" + bulletin.latestVersion);
      SetText(GetDlgItem(hwnd, 编辑框1), bulletin.updateNotes);
      SetLink(GetDlgItem(hwnd, 超级链接框1), "点击打开下载页面", bulletin.downloadAddress);
      return 0;
    }
    case WM_NOTIFY: OpenClickedLink(*reinterpret_cast<const NMHDR*>(lParam)); return 0;
    // Closing the update window ends the program, through the main
    // window's own shut-down.
    case WM_DESTROY: PostMessageW(GetWindow(hwnd, GW_OWNER), kEndProgramMessage, 0, 0); return 0;
    case WM_DPICHANGED: FollowDpiChange(hwnd, wParam, lParam); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// --- BulletinUi ---------------------------------------------------------------

void BulletinUi::LoadBulletin(std::string_view endpoint) {
  const std::string text = HttpRequest(endpoint);
  // An empty reply counts as failure: only the feedback link is shown, and no pop-up or update
  // appears.
  if (text.empty()) {
    ShowWindow(adLink_, SW_SHOW);
    SetLink(adLink_, "请点击留言", FeedbackPage());
    return;
  }
  // Kept in the member because OpenAnnouncement, FeedbackTarget and the update window read it
  // later.
  bulletin_ = ParseBulletin(text);
  SetText(announcement_, bulletin_.announcement);
  ShowWholeAnnouncement();
  if (bulletin_.ShowsAd()) {
    ShowWindow(adLink_, SW_SHOW);
    SetLink(adLink_, bulletin_.adTitle, bulletin_.adLink);
  }
  if (bulletin_.ShowsPopup()) ShowPopup();
  if (bulletin_.OffersUpdate()) update_.Create(main_, bulletin_);
}

void BulletinUi::ShowPopup() {
  if (!popup_.Create(main_, bulletin_.popupAddress, [this] { SinkPopup(); })) return;
  // The pop-up was shown without activation; focus goes back to the main window.
  SetFocus(main_);
  rising_ = true;
  // The 1 ms interval is raised by the system to its minimum timer period; each tick calls
  // OnSlideTick.
  SetTimer(main_, slideTimer_, 1, nullptr);
}

void BulletinUi::SinkPopup() {
  rising_ = false;
  SetTimer(main_, slideTimer_, 1, nullptr);
}

void BulletinUi::OnSlideTick() {
  RECT r{};
  // Fails and returns when the pop-up window does not exist.
  if (!GetWindowRect(popup_.Window(), &r)) return;
  const int top = NextPopupTop(r.top, r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN), rising_);
  // When NextPopupTop gives the current top, the window is not moved.
  if (top != r.top)
    SetWindowPos(popup_.Window(), nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BulletinUi::ShowWholeAnnouncement() {
  if (bulletin_.announcement.empty()) return;
  // Clicks reach the main window; a cut line ends in an ellipsis.
  SetWindowLongPtrW(announcement_, GWL_STYLE,
                    GetWindowLongPtrW(announcement_, GWL_STYLE) | SS_NOTIFY | SS_ENDELLIPSIS);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, main_, nullptr, InstanceOf(main_), nullptr);
  std::wstring whole = Widen(bulletin_.announcement);
  TTTOOLINFOW tool{sizeof tool};
  // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip see the
  // control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = main_;
  tool.uId = reinterpret_cast<UINT_PTR>(announcement_);
  tool.lpszText = whole.data();
  // Texts wider than 400 pixels wrap onto more lines.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);  // longer texts wrap
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  InvalidateRect(announcement_, nullptr, TRUE);
}

namespace {

constexpr int kAnnouncementWidth = 360, kAnnouncementHeight = 200;

LRESULT CALLBACK AnnouncementProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Keeps the edit control filling the whole client area.
      MoveWindow(GetDlgItem(hwnd, 公告窗口::公告文本), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DPICHANGED: FollowDpiChange(hwnd, wParam, lParam); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void BulletinUi::OpenAnnouncement() {
  if (bulletin_.announcement.empty()) return;
  const HINSTANCE instance = InstanceOf(main_);
  RegisterWindowClass(instance, 公告窗口::kClassName, SafeProc<AnnouncementProc>);
  // FindWindowW returns the first window of the class; it is reused only when main_ owns it, so a
  // single announcement window per main window is kept open.
  if (HWND open = FindWindowW(公告窗口::kClassName, nullptr); open && GetWindow(open, GW_OWNER) == main_) {
    SetForegroundWindow(open);
    return;
  }
  RECT owner{};
  GetWindowRect(main_, &owner);
  const int dpi = DpiOf(main_);
  const SIZE size = ScaledWindowSize(kAnnouncementWidth, kAnnouncementHeight, dpi);
  HWND window = CreateWindowExW(0, 公告窗口::kClassName, L"公告", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                owner.left + Scaled(40, dpi), owner.top + Scaled(80, dpi), size.cx, size.cy, main_,
                                nullptr, instance, nullptr);
  if (!window) return;
  RECT inside{};
  GetClientRect(window, &inside);
  HWND text = CreateWindowExW(0, L"EDIT", Widen(bulletin_.announcement).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                              inside.right, inside.bottom, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(公告窗口::公告文本)), instance, nullptr);
  // Set explicitly because a child edit control does not take its font from its parent.
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(InterfaceFont(dpi)), FALSE);
  ShowWindow(window, SW_SHOW);
}

std::string BulletinUi::FeedbackTarget() const {
  // The bulletin's message address wins; without one, the built-in feedback page is used.
  return bulletin_.messageAddress.empty() ? FeedbackPage() : bulletin_.messageAddress;
}

}  // namespace xj
