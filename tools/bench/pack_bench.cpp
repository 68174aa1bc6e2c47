// 制压缩包's packing step on a folder: one run of PackFolder, the component
// loaded from this program's resources as in the program; prints the
// milliseconds. Usage: pack_bench PHOTO-FOLDER ARCHIVE
#include <chrono>
#include <cstdio>

#include "base/wide_win32.h"
#include "shell/packaging_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const auto start = std::chrono::steady_clock::now();
  if (!xj::PackFolder(xj::Narrow(argv[1]), xj::Narrow(argv[2])).complete) return 1;
  std::printf("%.0f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
