// Saving the preview as the current student's photo, and judging the file.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "base/gui_thread_win32.h"
#include "base/worker_pool.h"
#include "photo/photo_saving.h"
#include "photo/photo_settings.h"
#include "settings/app_state.h"
#include "shell/class_check_win32.h"
#include "shell/photo_in_hand_win32.h"
#include "shell/preview_pane_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

class PhotoSaver {
 public:
  // `showQuality` moves the compression slider to a quality that automatic
  // compression chose.
  PhotoSaver(HWND window, AppState& state, PreviewPane& preview, const PhotoInHand& photo, RosterList& roster,
             ClassCheck& classCheck, const GuiThread& gui, std::function<void(int)> showQuality)
      : window_(window),
        state_(state),
        preview_(preview),
        photo_(photo),
        roster_(roster),
        classCheck_(classCheck),
        gui_(gui),
        showQuality_(std::move(showQuality)) {}

  // The click on 保存照片.
  void SaveCurrentPhoto(const PhotoSettings& settings);

  // Fast mode: the student and the picture just painted are taken now, on
  // the GUI thread; encoding runs on the worker pool, and the verdict
  // comes back to the GUI thread. Returns at once.
  void SaveInBackground(const PhotoSettings& settings);

  // GUI thread: whether a fast-mode save for this row is still running.
  bool Saving(int row) const { return savingRows_.count(row) > 0; }

 private:
  // One save of 保存照片: taken on the GUI thread, encoded and kept on any.
  struct Job {
    int row = -1;
    PhotoSave save;
    double sourceScale = 0;  // photo pixels per source pixel, for the photo check
    std::optional<Face> sourceFace;  // the face found on the source, for the photo check
    SavedPhoto saved;
    std::string check;   // the photo check's text
    std::string mended;  // what 修正 mended in the picture, in words
    bool black = false;  // every pixel black: a camera that gave no picture
    std::string fault;   // why the save stopped, when it threw
  };
  static void Encode(Job& job);

  // GUI thread: nullopt, after telling the user, when nothing can be saved
  // (no student, no photo, a size or name that cannot be); no row changes.
  std::optional<Job> Begin(const PhotoSettings& settings);
  // GUI thread: the verdict, the roster, the preview.
  void Finish(const Job& job);

  HWND window_;
  AppState& state_;
  PreviewPane& preview_;
  const PhotoInHand& photo_;
  RosterList& roster_;
  ClassCheck& classCheck_;
  const GuiThread& gui_;
  std::function<void(int)> showQuality_;
  std::set<int> savingRows_;  // rows whose fast-mode save has not finished
  JobGroup jobs_{TheWorkerPool()};  // last: its jobs use everything above
};

}  // namespace xj
