// The button 制压缩包: every student's photo, checked as it is packed, into
// one archive named after the class, beside the program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/class_archive.h"
#include "photo/photo_settings.h"
#include "settings/app_state.h"
#include "shell/class_check_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {

struct PackResult {
  bool complete = false;     // the archive stands and holds every entry
  std::string failedSource;  // the first file that could not be packed
};

// Builds the archive of exactly these files; on any failure no archive is
// left under its name.
PackResult PackFiles(const std::vector<ArchiveEntry>& entries, const std::string& archivePath);

// The number of entries the archive's end record counts; nullopt when the
// file is no archive.
std::optional<uint64_t> ArchiveEntryCount(const std::string& archivePath);

// An Explorer window on the folder holding the file, with the file selected.
void ShowInFolder(const std::string& path);

class Packaging {
 public:
  Packaging(HWND window, const AppState& state, RosterList& roster, ClassCheck& classCheck)
      : window_(window), state_(state), roster_(roster), classCheck_(classCheck) {}

  // The click on 制压缩包. A click while a run is under way is ignored: the
  // run lets the window handle its messages, and two runs must not write
  // the same archive.
  void OnClick(const PhotoSettings& settings);

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  std::string PhotoName(const std::string& path) const;
  // The students whose photos failed: their rows' statuses, and packing
  // held back until the class is checked again.
  void Refuse(const ArchivePlan& plan);

  HWND window_;
  const AppState& state_;
  RosterList& roster_;
  ClassCheck& classCheck_;
  bool running_ = false;
};

}  // namespace xj
