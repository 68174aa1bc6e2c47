// The main window: its controls, start-up, close confirmation and
// destruction. Handlers read controls, call the core, write controls.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "app/app_state.h"
#include "app/control_ids.h"
#include "app/settings_file.h"
#include "base/handle_win32.h"

namespace xj {

class MainWindow {
 public:
  explicit MainWindow(AppState& state) : state_(state) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates and shows the window; its creation runs the start-up sequence.
  bool Create(HINSTANCE instance, int showCommand);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnClose();
  void OnDestroy();
  void OnDropFiles(HDROP drop);
  LRESULT OnNotify(const NMHDR& header);

  void CreateControls();
  void RunStartup();
  HWND Control(控件 id) const { return GetDlgItem(hwnd_, id); }

  AppState& state_;
  HWND hwnd_ = nullptr;
  GdiObject font_;
  std::optional<SettingsFile> settings_;
};

}  // namespace xj
