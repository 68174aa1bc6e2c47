// Saving the preview as the current student's photo, and judging the file.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "base/gui_thread_win32.h"
#include "photo/photo_settings.h"
#include "settings/app_state.h"
#include "shell/class_check_win32.h"
#include "shell/preview_pane_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

class PhotoSaver {
 public:
  // `showQuality` moves the compression slider to a quality that automatic
  // compression chose.
  PhotoSaver(HWND window, AppState& state, PreviewPane& preview, RosterList& roster, ClassCheck& classCheck,
             const GuiThread& gui, std::function<void(int)> showQuality)
      : window_(window),
        state_(state),
        preview_(preview),
        roster_(roster),
        classCheck_(classCheck),
        gui_(gui),
        showQuality_(std::move(showQuality)) {}

  // The click on 保存照片.
  void SaveCurrentPhoto(const PhotoSettings& settings);

  // Fast mode: the student and the picture just painted are taken now, on
  // the GUI thread; encoding runs on a thread of its own, and the verdict
  // comes back to the GUI thread. Returns at once.
  void SaveInBackground(const PhotoSettings& settings);

  // GUI thread: whether a fast-mode save for this row is still running.
  bool Saving(int row) const { return savingRows_.count(row) > 0; }

  // One save, as 保存照片 and the batch intake make it.
  struct Job {
    int row = -1;
    std::string target;
    std::string temp;
    PixelCanvas pixels{0, 0, {}};
    int quality = 0;
    // Automatic compression: the quality is searched inside this window.
    bool searchQuality = false;
    int minimumKb = 0;
    int maximumKb = 0;
    bool written = false;
    int64_t kb = 0;
    bool black = false;  // every pixel black: a camera that gave no picture
    double sourceScale = 0;  // photo pixels per source pixel, for the photo check
    // Automatic compression that reached no size inside the window: which
    // end, and the nearest size.
    std::string outOfReach;
  };
  // Any thread: the new photo goes beside the old one.
  static void Encode(Job& job);
  // Any thread: moves the encoded photo over the old one when it passes
  // the size window, else removes it. True when it was kept.
  static bool Keep(const Job& job);

 private:
  // GUI thread: nullopt, after telling the user, when nothing can be saved
  // (no student, no photo, a size or name that cannot be); no row changes.
  std::optional<Job> Begin(const PhotoSettings& settings);
  // GUI thread: the verdict, the roster, the preview.
  void Finish(const Job& job);

  HWND window_;
  AppState& state_;
  PreviewPane& preview_;
  RosterList& roster_;
  ClassCheck& classCheck_;
  const GuiThread& gui_;
  std::function<void(int)> showQuality_;
  std::set<int> savingRows_;  // rows whose fast-mode save has not finished
};

}  // namespace xj
