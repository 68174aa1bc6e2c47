// The button 制压缩包: every file of the photo folder into one archive named
// after the class, beside the program.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/app_state.h"

namespace xj {

struct ScanEntry {
  std::string name;
  std::string folder;  // the full path of the folder holding it, ending in "\"
};

// Files of the folder first, then each subfolder: appended to `folders`,
// then everything below it, depth first. Hidden and system files count;
// links to other folders are not followed, so a loop cannot trap the scan.
void ScanFolder(std::string folder, std::vector<ScanEntry>& files, std::vector<ScanEntry>& folders);

// Builds the archive; success shows as the archive file existing.
void PackFolder(std::string photoFolder, const std::string& archivePath);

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

  HWND window_;
  const AppState& state_;
  bool running_ = false;
};

}  // namespace xj
