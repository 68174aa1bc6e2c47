// The process-wide state every part of the program reads.
#pragma once
#include <string>

namespace xj {

struct AppState {
  std::string runDirectory;  // the program's folder, no trailing separator
  std::string settingsPath;  // runDirectory + "\设置.kym"
  void* previewCanvas = nullptr;  // native handle of the preview canvas 画板1
};

}  // namespace xj
