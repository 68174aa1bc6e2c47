// Runs work on the GUI thread and waits for it, so a background thread
// never touches a control itself.
#pragma once
#include <windows.h>

#include <functional>

namespace xj {

// Puts the calling worker thread below the window's thread, so a click is
// answered at once while background work runs. Asked once per thread:
// under Wine each change is a round trip to its server, and a class's
// check runs thousands of jobs.
void BelowWindowThread();

class GuiThread {
 public:
  static constexpr UINT kRunMessage = WM_APP + 1;

  // `window` belongs to the GUI thread; its procedure must pass
  // kRunMessage to RunPosted.
  void Attach(HWND window) {
    window_ = window;
    threadId_ = GetCurrentThreadId();
  }

  // Runs `step` on the GUI thread; false when the window is gone and the
  // step did not run.
  bool Run(const std::function<void()>& step) const;

  static LRESULT RunPosted(LPARAM lParam);

 private:
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

}  // namespace xj
