// 制压缩包's packing step on a folder: one run of PackFiles over every file
// directly in it, the component loaded from this program's resources as in
// the program; prints the milliseconds. Usage: pack_bench PHOTO-FOLDER ARCHIVE
#include <chrono>
#include <cstdio>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "shell/packaging_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::string folder = xj::Narrow(argv[1]);
  const auto files = xj::FilesIn(folder);
  if (!files) return 1;
  std::vector<xj::ArchiveEntry> entries;
  for (const auto& file : *files) entries.push_back({xj::JoinPath(folder, file.name), file.name});
  const auto start = std::chrono::steady_clock::now();
  if (!xj::PackFiles(entries, xj::Narrow(argv[2])).complete) return 1;
  std::printf("%.0f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
