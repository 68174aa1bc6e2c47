// Bringing a photo to the current student: the file dialog behind
// 选择照片 and files dropped on the main window, with only-rename and fast
// modes.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "photo/photo_settings.h"
#include "settings/app_state.h"
#include "shell/photo_in_hand_win32.h"
#include "shell/photo_saver_win32.h"
#include "shell/preview_pane_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

class PhotoIntake {
 public:
  // Opens the batch intake for a folder dropped on the window, or for the
  // files named (several dropped at once) in their folder.
  using OpenBatch = std::function<void(const std::string& folder, const std::vector<std::string>& only)>;
  PhotoIntake(HWND window, AppState& state, PreviewPane& preview, RosterList& roster, ClassCheck& classCheck,
              PhotoSaver& saver, PhotoInHand& photo, OpenBatch openFolder)
      : window_(window),
        state_(state),
        preview_(preview),
        roster_(roster),
        classCheck_(classCheck),
        saver_(saver),
        photo_(photo),
        openFolder_(std::move(openFolder)) {}

  void ChooseFile(const PhotoSettings& settings);
  void Dropped(HDROP drop, const PhotoSettings& settings);

 private:
  struct Student {
    int row;
    std::string id;
    std::string name;
  };
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  Student Current() const;
  // Shows the file as the student's photo; when it cannot be shown, the
  // preview is cleared and the user told why. True when it shows.
  // Only-rename copies the file as it is: it is shown so, and one that
  // cannot be shown is copied all the same, without a word.
  bool ShowPhoto(const std::string& path, bool keepOffset, bool onlyRename);
  // When the file's name names another student than the selected one, asks
  // whether it is still for the selected one; 否 selects the named student
  // instead.
  void ConfirmStudent(const std::string& path);
  // Fast mode: whether the photo just shown is to be saved at once.
  bool SaveWithoutFace() const;
  // Only-rename mode: the file is copied unchanged under the student's name.
  void CopyUnderStudentsName(const Student& student, const std::string& source, const PhotoSettings& settings);

  HWND window_;
  AppState& state_;
  PreviewPane& preview_;
  RosterList& roster_;
  ClassCheck& classCheck_;
  PhotoSaver& saver_;
  PhotoInHand& photo_;
  OpenBatch openFolder_;
  // The dialog's filter the teacher chose last, kept for the next opening.
  DWORD filterIndex_ = 1;
};

// The paths a drop delivers, in its order.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace xj
