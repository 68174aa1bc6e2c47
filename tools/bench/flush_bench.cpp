// What flushing a photo and the settings to the disk before the move that
// publishes them costs per save: the same write and move with and without
// FlushFileBuffers, in a folder given on the command line.
// Usage: flush_bench.exe FOLDER [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/handle_win32.h"
#include "base/wide_win32.h"

namespace {

// WriteNewFile without its flush.
bool WriteUnflushed(const std::string& path, const std::string& bytes) {
  xj::FileHandle file(CreateFileW(xj::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Measure(const char* what, const std::string& folder, size_t size, int rounds) {
  const std::string target = xj::JoinPath(folder, "flush_bench.jpg");
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
  std::vector<double> flushed, unflushed;
  for (int round = 0; round < rounds; ++round) {
    for (bool flush : {true, false}) {
      bytes[round % size] ^= 1;  // every save writes new bytes
      const std::string temp = xj::TemporaryNameBeside(target);
      const auto start = std::chrono::steady_clock::now();
      const bool ok = (flush ? xj::WriteNewFile(temp, bytes) : WriteUnflushed(temp, bytes)) &&
                      xj::MoveReplacing(temp, target);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!ok) {
        std::printf("%s: writing in %s failed\n", what, folder.c_str());
        return;
      }
      (flush ? flushed : unflushed).push_back(ms);
    }
  }
  xj::RemoveFile(target);
  std::printf("%-9s %6zu bytes: write and move %.2f ms with the flush, %.2f ms without (medians of %d)\n", what, size,
              Median(flushed), Median(unflushed), rounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: flush_bench FOLDER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  Measure("photo", argv[1], 20 * 1024, rounds);
  Measure("settings", argv[1], 160, rounds);
  return 0;
}
