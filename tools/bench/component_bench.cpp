// Loading and freeing a component from memory, over and over: time per
// cycle, and the process's memory, handles and GUI objects before and
// after, which must stay flat. Usage: component_bench [DLL] [CYCLES]
// (the skin component of this build by default). Handle and GDI counts
// are read where the system gives them.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file_io.h"
#include "embedded/memory_module_win32.h"

namespace {

struct Usage {
  size_t committedBytes;   // committed private memory, heaps included
  uintptr_t nextHandle;    // grows when kernel handles are left open
  uintptr_t nextGdiHandle; // likewise for GDI objects
  DWORD handles, gdiObjects;
};

size_t CommittedPrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  for (auto* at = static_cast<uint8_t*>(nullptr); VirtualQuery(at, &info, sizeof info); at += info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    if (at + info.RegionSize < at) break;
  }
  return total;
}

// Wine answers 0 for the handle and GUI object counts, so the value of the
// next new handle stands in: handles are given out lowest free first.
Usage Measure() {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HGDIOBJ brush = CreateSolidBrush(0);
  Usage u{CommittedPrivateBytes(), reinterpret_cast<uintptr_t>(event), reinterpret_cast<uintptr_t>(brush) & 0xFFFF};
  CloseHandle(event);
  DeleteObject(brush);
  GetProcessHandleCount(GetCurrentProcess(), &u.handles);
  u.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  return u;
}

void Print(const char* when, const Usage& u) {
  std::printf("%-26s committed %8zu KB  next handle %#6zx  next GDI index %#6zx  handles %4lu  GDI %4lu\n", when,
              u.committedBytes / 1024, static_cast<size_t>(u.nextHandle), static_cast<size_t>(u.nextGdiHandle),
              u.handles, u.gdiObjects);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : XJ_DEFAULT_COMPONENT;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 1000;
  const auto image = xj::ReadFileBytes(path);
  if (!image) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(image->data()), image->size());
  const auto cycle = [&] {
    xj::MemoryModule module;
    if (!module.Load(bytes) || !module.Free()) {
      std::fprintf(stderr, "load or free failed\n");
      std::exit(1);
    }
  };

  // The first cycles load the system libraries the component imports.
  for (int i = 0; i < 10; ++i) cycle();
  const Usage before = Measure();
  Print("after 10 warm-up cycles", before);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= cycles; ++i) {
    cycle();
    if (i == cycles / 2) Print(("after " + std::to_string(i) + " more").c_str(), Measure());
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const Usage after = Measure();
  Print(("after " + std::to_string(cycles) + " more").c_str(), after);
  std::printf("%s: %d cycles, %.3f ms per load and free; committed memory grew by %lld KB\n", path.c_str(), cycles,
              ms / cycles,
              (static_cast<long long>(after.committedBytes) - static_cast<long long>(before.committedBytes)) / 1024);
  return 0;
}
