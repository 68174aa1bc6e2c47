/*
 * Wraps the Win32 calls the windows use: UTF-8 text on controls and message boxes, one cached
 * interface font per DPI, and DPI-aware layout. CreateChildren builds controls from a 96-DPI table
 * and records the DPI it laid them out for as a window property. FollowDpiChange reads that
 * property on WM_DPICHANGED, rescales the children from it, then records the new DPI. Functions
 * that only newer Windows has are looked up once at run time, each with a fallback.
 */
#include "base/ui_win32.h"

#include <map>
#include <mutex>

#include "base/dpi.h"
#include "base/wide_win32.h"
#include "base/worker_pool.h"

namespace xj {

void SetText(HWND hwnd, std::string_view utf8) { SetWindowTextW(hwnd, Widen(utf8).c_str()); }

std::string GetText(HWND hwnd) {
  // One extra character holds the terminator GetWindowTextW writes; the string is then cut to the
  // count it reports.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TellFailure(HWND window, std::exception_ptr failure) {
  // Making the message can itself throw, for example when memory runs out, and this is called from
  // HandledSafely's catch block, so nothing may leave it.
  try {
    ShowMessage(window, "这一步未能完成（" + FailureReason(failure) + "），已保存的照片不受影响。", "提示！");
  } catch (...) {
    // Not even the message could be made: the step is dropped silently.
  }
}

bool ShowMessage(HWND owner, std::string_view text, std::string_view title, MessageButtons buttons) {
  const UINT type = buttons == MessageButtons::kOkCancel ? MB_OKCANCEL
                    : buttons == MessageButtons::kYesNo  ? MB_YESNO
                                                         : MB_OK;
  const int answer = MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), type);
  return answer == IDOK || answer == IDYES;
}

HFONT InterfaceFont(int dpi) {
  // The mutex guards the map against callers on several threads; each font stays in the map for
  // the life of the program and is never deleted.
  static std::mutex mutex;
  static std::map<int, HFONT> fonts;
  std::lock_guard lock(mutex);
  HFONT& font = fonts[dpi];
  if (!font) {
    LOGFONTW lf{};
    // A negative height asks for the character height, leaving out internal leading.
    lf.lfHeight = -Scaled(12, dpi);
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, L"宋体");
    font = CreateFontIndirectW(&lf);
  }
  return font;
}

namespace {

// Functions newer Windows has, found at run time so the program still
// starts on Windows 7.
template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The DPI a window's children were last laid out for.
constexpr wchar_t kLaidOutDpi[] = L"XjLaidOutDpi";

}  // namespace

int SystemDpi() {
  static const auto forSystem = User32Function<UINT(WINAPI*)()>("GetDpiForSystem");
  // Without GetDpiForSystem the screen's vertical pixels per inch are used, and 96 if even that
  // fails.
  if (forSystem) return static_cast<int>(forSystem());
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int DpiOf(HWND window) {
  static const auto forWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // Zero, from a missing function or a bad handle, falls back to the system DPI.
  const int dpi = forWindow ? static_cast<int>(forWindow(window)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  static const auto adjust = User32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT r{0, 0, width, height};
  // The older call adjusts for the system DPI; it is used when the per-DPI one is missing or
  // fails.
  if (!adjust || !adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return {r.right - r.left, r.bottom - r.top};
}

SIZE ScaledWindowSize(int width, int height, int dpi) { return {Scaled(width, dpi), Scaled(height, dpi)}; }

void CreateChildren(HWND parent, std::span<const ChildSpec> children, HFONT font) {
  const HINSTANCE instance = InstanceOf(parent);
  const int dpi = DpiOf(parent);
  if (!font) font = InterfaceFont(dpi);
  // FollowDpiChange scales from this value; a window without it only gets new fonts.
  SetPropW(parent, kLaidOutDpi, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
  const auto scaled = [dpi](int v) { return Scaled(v, dpi); };
  for (const ChildSpec& c : children) {
    // Edges are scaled and sizes taken between them, so controls that meet at 96 DPI still meet
    // after rounding.
    HWND child = CreateWindowExW(0, c.className, Widen(c.caption).c_str(), WS_CHILD | WS_VISIBLE | c.style, scaled(c.x),
                                 scaled(c.y), scaled(c.x + c.width) - scaled(c.x), scaled(c.y + c.height) - scaled(c.y),
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

void FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam) {
  // Zero when the window never went through CreateChildren, which skips moving its children.
  const int from = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, kLaidOutDpi)));
  const int to = HIWORD(wParam);
  const HFONT font = InterfaceFont(to);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (from > 0) {
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
      // MulDiv rounds: going from 96 to 144 DPI, a left edge at 10 moves to 15.
      const auto scaled = [&](LONG v) { return MulDiv(v, to, from); };
      SetWindowPos(child, nullptr, scaled(r.left), scaled(r.top), scaled(r.right) - scaled(r.left),
                   scaled(r.bottom) - scaled(r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  SetPropW(window, kLaidOutDpi, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(to)));
  // The lParam of WM_DPICHANGED is the rectangle Windows suggests for the new DPI.
  const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{sizeof wc};
  // Already registered for this instance: a second call does nothing.
  if (GetClassInfoExW(instance, className, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Icon number 1 is IDI_APP_ICON.
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
}

HINSTANCE InstanceOf(HWND hwnd) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)); }

POINT CenteredOnScreen(int width, int height) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A window larger than the screen starts at the screen's top-left corner rather than off it.
  return {x > 0 ? x : 0, y > 0 ? y : 0};
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return Narrow(path.substr(0, slash == std::wstring::npos ? 0 : slash));
}

void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop to see
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace xj
