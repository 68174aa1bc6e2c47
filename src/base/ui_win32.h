// Thin helpers over window handles, UTF-8 in and out.
#pragma once
#include <windows.h>

#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace xj {

void SetText(HWND hwnd, std::string_view utf8);
std::string GetText(HWND hwnd);
bool IsChecked(HWND button);
void SetChecked(HWND button, bool checked);

enum class MessageButtons { kOk, kOkCancel, kYesNo };

// A modal message box without an icon; true when the user chose OK or 是.
bool ShowMessage(HWND owner, std::string_view text, std::string_view title,
                 MessageButtons buttons = MessageButtons::kOk);

// A window's handling of one message, run so that no exception crosses
// into the system's code, which would end the program: the step is
// dropped and the teacher told why; what was saved stays saved.
void TellFailure(HWND window, std::exception_ptr failure);
template <class Handle>
LRESULT HandledSafely(HWND window, Handle&& handle) {
  try {
    return handle();
  } catch (...) {
    TellFailure(window, std::current_exception());
    return 0;
  }
}
// A window procedure with every message handled safely, for a window
// class whose procedure does not do it itself.
template <WNDPROC Proc>
LRESULT CALLBACK SafeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandledSafely(window, [&] { return Proc(window, message, wParam, lParam); });
}

// Handles the messages waiting for this thread's windows, so a long task
// on the GUI thread lets the window repaint and take input.
void ProcessPendingMessages();
// The interface font, 宋体 with the GB2312 character set: controls left on
// another font show Chinese as boxes under Wine. 12 pixels at 96 DPI,
// scaled for `dpi`; made once for each DPI and kept while the program
// runs, so a window moved to another monitor never leaves a control
// holding a deleted font.
HFONT InterfaceFont(int dpi);

// The DPI a window is shown at: its monitor's where Windows tells each
// window's (10 from 1607 on), the system's before that.
int DpiOf(HWND window);
// The DPI of the primary monitor, for a window about to be made.
int SystemDpi();
// The size of a window whose client area is `width` x `height` at `dpi`.
SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

// A child control as data, for the small windows built from a table.
struct ChildSpec {
  int id;
  const wchar_t* className;
  DWORD style;  // added to WS_CHILD | WS_VISIBLE
  int x, y, width, height;
  const char* caption;
};
// Places and sizes in the table are at 96 DPI and scaled for the parent's;
// a null font is the interface font at that DPI.
void CreateChildren(HWND parent, std::span<const ChildSpec> children, HFONT font = nullptr);
// WM_DPICHANGED of a window of our own: every child in the interface font
// for the new DPI and, where CreateChildren made them, scaled from the DPI
// they were made or last scaled for; the window in the rectangle Windows
// suggests.
void FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam);

// The object behind a window of ours: the creation data, kept with the
// window at WM_NCCREATE; null for the few messages that come before it.
template <typename T>
T* WindowObject(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Registers a window class of the program's own, once; light grey
// background, the program's icon.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC proc);
HINSTANCE InstanceOf(HWND hwnd);

// The top-left corner that centres a window of this size on the screen.
POINT CenteredOnScreen(int width, int height);
// A window of our own made at 96-DPI `width` x `height` (its outer
// size, as the tables give it), scaled for `dpi`.
SIZE ScaledWindowSize(int width, int height, int dpi);

// The folder that holds this program's file, without a trailing separator.
std::string ProgramFolder();

}  // namespace xj
