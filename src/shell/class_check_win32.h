// The buttons that act on the whole class: 一键检测 and 清空照片.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/app_state.h"
#include "shell/photo_checker_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

class ClassCheck {
 public:
  ClassCheck(HWND window, AppState& state, RosterList& roster) : window_(window), state_(state), roster_(roster) {}

  void CheckAll();
  void ClearPhotos();
  // A tick of the photo check that follows the check's message, which
  // runs on threads of its own: the rows of the photos judged since the
  // last tick are filled, and the button shows how far it has got.
  void CheckPhotosStep();

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  HWND window_;
  AppState& state_;
  RosterList& roster_;
  // The rows whose photos are judged, in the order of their files.
  struct Pending {
    int row;
    std::string id;  // the row must still be this student's when its result comes
  };
  std::vector<Pending> pending_;
  BackgroundPhotoCheck photoCheck_;
  int failing_ = 0;
};

}  // namespace xj
