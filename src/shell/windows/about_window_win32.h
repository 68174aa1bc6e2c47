// The about window: logo, name and version, the feedback link and the
// link to where the program was first published.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "base/handle_win32.h"

namespace xj {

class AboutWindow {
 public:
  // Opens the window owned by `owner`, its feedback link aimed at
  // `feedbackTarget`; when it is already open, brings it to the front.
  void Open(HWND owner, std::string_view feedbackTarget);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();

  HWND hwnd_ = nullptr;
  std::string feedbackTarget_;
};

}  // namespace xj
