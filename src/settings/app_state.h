// The process-wide state every part of the program reads.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace xj {

struct AppState {
  std::string runDirectory;  // the program's folder, no trailing separator
  std::string settingsPath;  // runDirectory + "\设置.kym"
  // Rows the latest one-click check found qualified; the fast-mode save
  // thread resets it, hence atomic.
  std::atomic<int32_t> qualifiedCount{0};
  void* previewCanvas = nullptr;  // native handle of the preview canvas 画板1
};

}  // namespace xj
