#include "base/gui_thread_win32.h"

namespace xj {

void BelowWindowThread() {
  thread_local const bool lowered = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  (void)lowered;
}

bool GuiThread::Run(const std::function<void()>& step) const {
  if (GetCurrentThreadId() == threadId_) {
    step();
    return true;
  }
  // The answer 1 tells that the step ran: a window that is gone answers 0.
  return SendMessageW(window_, kRunMessage, 0, reinterpret_cast<LPARAM>(&step)) == 1;
}

LRESULT GuiThread::RunPosted(LPARAM lParam) {
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  return 1;
}

}  // namespace xj
