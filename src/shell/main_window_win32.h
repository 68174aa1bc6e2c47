// The main window: its controls, start-up, close confirmation and
// destruction. Handlers read controls, call the core, write controls.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "base/gui_thread_win32.h"
#include "base/handle_win32.h"
#include "embedded/skin_win32.h"
#include "settings/app_state.h"
#include "settings/settings_file.h"
#include "shell/class_check_win32.h"
#include "shell/control_ids.h"
#include "shell/follow_up_win32.h"
#include "shell/main_window_frame_win32.h"
#include "shell/packaging_win32.h"
#include "shell/photo_in_hand_win32.h"
#include "shell/photo_intake_win32.h"
#include "shell/photo_presets_win32.h"
#include "shell/photo_saver_win32.h"
#include "shell/preview_pane_win32.h"
#include "shell/roster_list_win32.h"
#include "shell/template_import_win32.h"
#include "shell/windows/about_window_win32.h"
#include "shell/windows/bulletin_win32.h"
#include "shell/windows/camera_window_win32.h"

namespace xj {

class MainWindow {
 public:
  static constexpr wchar_t kClassName[] = L"XjMainWindow";

  MainWindow(AppState& state, Skin& skin) : state_(state), skin_(skin) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates and shows the window; its creation runs the start-up sequence.
  bool Create(HINSTANCE instance, int showCommand);
  HWND Handle() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnClose();
  void OnDestroy();
  // tmp.jpg and the camera frame, removed at the end of a run and at the
  // start of the next, in case the last one was killed.
  void RemoveNamedTemporaryFiles() const;
  void OnDropFiles(HDROP drop);
  void OnCommand(int id, int code);
  void OnHorizontalScroll(HWND slider, int code);
  LRESULT OnNotify(const NMHDR& header);
  void OnCurrentRowChanged();
  void OnContextMenu(HWND from, LPARAM at);
  void OpenCamera();
  // 批量导入照片 for a folder (picked first when empty), or for the files
  // `only` names in it, with the settings the window shows now.
  void OpenBatch(std::string folder, const std::vector<std::string>& only = {});
  void OnTimer(UINT_PTR id);

  void CreateControls();
  void RunStartup();
  HWND Control(控件 id) const { return GetDlgItem(hwnd_, id); }

  AppState& state_;
  Skin& skin_;
  HWND hwnd_ = nullptr;
  MainWindowFrame frame_;
  std::optional<SettingsFile> settings_;
  GuiThread gui_;
  PreviewPane preview_;
  RosterList roster_;
  std::optional<PhotoPresets> presets_;
  std::optional<PhotoInHand> photo_;
  std::optional<PhotoSaver> saver_;  // after photo_: it reads what was mended
  std::optional<PhotoIntake> intake_;
  std::optional<ClassCheck> classCheck_;
  std::optional<TemplateImport> templateImport_;
  std::optional<Packaging> packaging_;
  std::optional<FollowUp> followUp_;
  std::optional<CameraWindow> camera_;
  std::optional<BulletinUi> bulletin_;
  AboutWindow about_;
};

}  // namespace xj
