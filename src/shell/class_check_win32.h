// The buttons that act on the whole class: 一键检测 and 清空照片.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "photo/photo_settings.h"
#include "roster/class_check.h"
#include "settings/app_state.h"
#include "shell/photo_checker_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

// What withdrawing the check does to 制压缩包: bringing a photo disables it,
// a save leaves it as it is (packing still refuses until the next check).
enum class PackButton { kKeep, kDisable };

class ClassCheck {
 public:
  // Posted to the window when photos judged in the background wait to be
  // taken by CheckPhotosStep.
  static constexpr UINT kJudgedMessage = WM_APP + 3;

  ClassCheck(HWND window, const AppState& state, RosterList& roster) : window_(window), state_(state), roster_(roster) {}

  // Whether the class was checked since its photos last changed, with at
  // least one passing: the archive's own check decides the rest.
  bool MayPack() const { return qualified_ > 0; }
  // A photo changed: the class must be checked again before it is packed.
  void Withdraw(PackButton button);

  // 一键检测: says what it found, and allows packing when every photo passed.
  void CheckAll(const PhotoSettings& settings) { Judge(settings, true); }
  // The same after a roster comes in, without a word, and leaving whether
  // the class may be packed as it was: the list, the follow-up list and
  // the check sheet know which photos are there before anyone asks.
  void CheckQuietly(const PhotoSettings& settings) { Judge(settings, false); }
  void ClearPhotos();
  // The photo check that follows the check's message runs on the worker
  // pool: the rows of the photos judged since the last step are filled,
  // and the button shows how far it has got.
  void CheckPhotosStep();

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  void Judge(const PhotoSettings& settings, bool aloud);

  HWND window_;
  const AppState& state_;
  RosterList& roster_;
  int qualified_ = 0;  // rows the last 一键检测 passed
  // The rows whose photos are judged, in the order of their files.
  std::vector<PendingCheck> pending_;
  BackgroundPhotoCheck photoCheck_;
  int failing_ = 0;
  bool aloud_ = false;  // the photo check's findings end in a message
};

}  // namespace xj
