#include "base/ui_win32.h"

#include "base/wide_win32.h"
#include "base/worker_pool.h"

namespace xj {

void SetText(HWND hwnd, std::string_view utf8) { SetWindowTextW(hwnd, Widen(utf8).c_str()); }

std::string GetText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TellFailure(HWND window, std::exception_ptr failure) {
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

HFONT CreateInterfaceFont() {
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  wcscpy(lf.lfFaceName, L"宋体");
  return CreateFontIndirectW(&lf);
}

void CreateChildren(HWND parent, std::span<const ChildSpec> children, HFONT font) {
  const HINSTANCE instance = InstanceOf(parent);
  for (const ChildSpec& c : children) {
    HWND child =
        CreateWindowExW(0, c.className, Widen(c.caption).c_str(), WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.width,
                        c.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{sizeof wc};
  if (GetClassInfoExW(instance, className, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
}

HINSTANCE InstanceOf(HWND hwnd) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)); }

POINT CenteredOnScreen(int width, int height) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {x > 0 ? x : 0, y > 0 ? y : 0};
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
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
