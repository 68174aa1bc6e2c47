// A window whose handling of a message throws (memory running out while a
// picture is turned, a library refusing a picture) drops that step and
// tells the teacher; the window and the program go on.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/ui_win32.h"

namespace xj {
namespace {

constexpr UINT kFailOutOfMemory = WM_APP, kFailInLibrary = WM_APP + 1, kAnswer = WM_APP + 2;

LRESULT CALLBACK FailingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFailOutOfMemory) throw std::bad_alloc();
  if (message == kFailInLibrary) throw std::runtime_error("picture refused");
  if (message == kAnswer) return 7;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The text of the message box this process shows next, which is then
// closed as its OK button would; empty when none shows within ten seconds.
std::wstring ReadAndCloseMessageBox() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    HWND box = FindWindowW(L"#32770", L"提示！");
    DWORD process = 0;
    if (box) GetWindowThreadProcessId(box, &process);
    if (box && process == GetCurrentProcessId()) {
      wchar_t text[256] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 256);  // a message box's text control
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return L"";
}

TEST(SafeWindow, AStepThatFailsIsToldAndTheWindowGoesOn) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, L"XjSafeWindowTest", SafeProc<FailingProc>);
  HWND window =
      CreateWindowExW(0, L"XjSafeWindowTest", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
  ASSERT_TRUE(window);
  const struct {
    UINT message;
    const wchar_t* told;
  } cases[] = {
      {kFailOutOfMemory, L"这一步未能完成（内存不足），已保存的照片不受影响。"},
      {kFailInLibrary, L"这一步未能完成（picture refused），已保存的照片不受影响。"},
  };
  for (const auto& c : cases) {
    std::wstring told;
    std::thread reader([&] { told = ReadAndCloseMessageBox(); });
    EXPECT_EQ(SendMessageW(window, c.message, 0, 0), 0);
    reader.join();
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(SendMessageW(window, kAnswer, 0, 0), 7);
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace xj
