// The buttons that act on the whole class: 一键检测 and 清空照片.
#pragma once
#include <windows.h>

#include "settings/app_state.h"
#include "shell/roster_list_win32.h"

namespace xj {

class ClassCheck {
 public:
  ClassCheck(HWND window, AppState& state, RosterList& roster) : window_(window), state_(state), roster_(roster) {}

  void CheckAll();
  void ClearPhotos();

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  HWND window_;
  AppState& state_;
  RosterList& roster_;
};

}  // namespace xj
