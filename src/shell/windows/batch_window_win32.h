// 批量导入照片: the files of one folder, the student each matched and how,
// and the run that frames and saves them on worker threads while the
// window stays responsive. The matching and the states are the core's
// (roster/batch_intake), and so is each file's run (roster/batch_item).
#pragma once
#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "photo/photo_settings.h"
#include "photo/pixel_canvas.h"
#include "roster/batch_intake.h"
#include "shell/roster_list_win32.h"

namespace xj {

class BatchWindow {
 public:
  // What the main window's settings say when the window opens.
  struct Settings {
    std::string runDirectory;
    PhotoSettings photo;
    std::optional<Bgr> backdrop;  // 底色, when one is chosen
    bool mend = false;            // 修正
  };

  // Opens the window for `folder`, or for the files `only` names in it
  // (several files dropped at once), and returns when it is closed; the
  // owner is disabled meanwhile.
  static void Run(HWND owner, const std::string& folder, const std::vector<std::string>& only, RosterList& roster,
                  const Settings& settings);

 private:
  static constexpr UINT kDoneMessage = WM_APP + 1;  // wParam: the item's index
  static constexpr UINT kWorkerEndedMessage = WM_APP + 2;

  BatchWindow(HWND owner, const std::string& folder, const std::vector<std::string>& only, RosterList& roster,
              const Settings& settings);
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void FillList();
  void ShowItem(int index);
  void Start();
  // The teacher chooses a student for the selected file from the roster.
  void OnSelect();
  void FilterStudents();
  void GiveSelected();
  int SelectedItem() const;
  void ShowButtons();
  void RunItem(int index);
  // Hands a worker's result to the window.
  void Report(int index, const BatchItem& item);
  void Finished(int index);
  void WorkerEnded();
  void StopWorkers();
  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }

  HWND hwnd_ = nullptr;
  HWND owner_;
  std::string folder_;
  size_t only_ = 0;  // how many files were dropped; 0 for the whole folder
  RosterList& roster_;
  Settings settings_;
  std::vector<RosterEntry> entries_;
  std::vector<BatchItem> items_;  // the GUI thread's copy
  // Shared with the workers.
  std::mutex mutex_;
  BatchQueue queue_{{}};
  std::vector<BatchItem> results_;
  std::vector<std::string> checks_;  // the photo check of each saved photo
  bool overwrite_ = false;
  int running_ = 0;  // jobs that have not answered
  JobGroup jobs_{TheWorkerPool()};  // last: its jobs use everything above
  bool filling_ = false;  // the student list is being refilled
};

// The folder the teacher picks in the system's folder dialog; empty when
// cancelled.
std::string PickFolder(HWND owner);

}  // namespace xj
