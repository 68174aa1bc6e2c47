// The skin: the skin component, loaded from memory at process start, and
// the one call that attaches the skin carried in the program.
#pragma once
#include "embedded/memory_module_win32.h"

namespace xj {

class Skin {
 public:
  // Before any window exists. A component that does not load leaves the
  // ordinary look; nothing is reported.
  void Load();
  // First step of the main window's creation; only the first call attaches.
  void Attach();

 private:
  MemoryModule component_;  // never freed: the skin stays until the process ends
  bool attached_ = false;
};

}  // namespace xj
