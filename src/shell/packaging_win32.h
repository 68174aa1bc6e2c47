// The button 制压缩包: every file of the photo folder into one archive named
// after the class, beside the program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/app_state.h"

namespace xj {

struct ScanEntry {
  std::string name;
  std::string folder;  // the full path of the folder holding it, ending in "\"
};

// Files of the folder first, then each subfolder: appended to `folders`,
// then everything below it, depth first. Hidden and system files count;
// links to other folders are not followed, so a loop cannot trap the scan.
void ScanFolder(std::string folder, std::vector<ScanEntry>& files, std::vector<ScanEntry>& folders);

struct PackResult {
  size_t files = 0;          // files found in the photo folder
  bool complete = false;     // the archive stands and holds every entry
  std::string failedSource;  // the first file that could not be packed
};

// Builds the archive; on any failure no archive is left under its name.
PackResult PackFolder(std::string photoFolder, const std::string& archivePath);

// The number of entries the archive's end record counts; nullopt when the
// file is no archive.
std::optional<uint64_t> ArchiveEntryCount(const std::string& archivePath);

// An Explorer window on the folder holding the file, with the file selected.
void ShowInFolder(const std::string& path);

class Packaging {
 public:
  Packaging(HWND window, const AppState& state) : window_(window), state_(state) {}

  // The click on 制压缩包. A click while a run is under way is ignored: the
  // run lets the window handle its messages, and two runs must not write
  // the same archive.
  void OnClick();

 private:
  std::string ArchivePath() const;
  std::string PhotoName(const std::string& path) const;

  HWND window_;
  const AppState& state_;
  bool running_ = false;
};

}  // namespace xj
