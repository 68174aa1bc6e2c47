// The roster list's context menu: what the teacher does once the program
// has done its part. 复制未交照片名单 puts the students still owing a
// passing photo on the clipboard, 生成核对表 writes the check sheet beside
// the program and opens it, 打开照片文件夹 opens the photo folder.
#pragma once
#include <windows.h>

#include <string>

#include "photo/photo_settings.h"
#include "settings/app_state.h"
#include "shell/roster_list_win32.h"

namespace xj {

class FollowUp {
 public:
  FollowUp(HWND window, const AppState& state, const RosterList& roster)
      : window_(window), state_(state), roster_(roster) {}

  // WM_CONTEXTMENU from the list: at the mouse, or under the selected row
  // when the keyboard asked (the menu key, Shift+F10).
  void ShowMenu(HWND list, LPARAM at) const;
  // The menu's items; false for any other command.
  bool OnCommand(int id, const PhotoSettings& settings);

 private:
  void CopyOwedPhotos(const PhotoSettings& settings) const;
  void WriteCheckSheet(const PhotoSettings& settings) const;
  void OpenPhotoFolder() const;
  // The shell's "open" on a file or folder; false when nothing opened it.
  bool OpenWithShell(const std::string& path, const wchar_t* verb) const;

  HWND window_;
  const AppState& state_;
  const RosterList& roster_;
};

}  // namespace xj
