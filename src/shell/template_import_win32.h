// The button 导入模板: the class roster from 数据模板.xls beside the
// program, read by our own workbook reader (no spreadsheet program needed).
#pragma once
#include <windows.h>

#include "settings/app_state.h"
#include "settings/settings_file.h"
#include "shell/roster_list_win32.h"

namespace xj {

class TemplateImport {
 public:
  TemplateImport(HWND window, const AppState& state, const SettingsFile& settings, RosterList& roster)
      : window_(window), state_(state), settings_(settings), roster_(roster) {}

  // `upperX`: 大写X is checked. False when the roster stayed as it was.
  bool Import(bool upperX);

 private:
  HWND window_;
  const AppState& state_;
  const SettingsFile& settings_;
  RosterList& roster_;
};

}  // namespace xj
