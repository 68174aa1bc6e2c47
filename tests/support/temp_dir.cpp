/*
 * Creates a uniquely named folder under the system temporary folder and removes it with all its
 * content on destruction. Paths stay UTF-8 strings and become filesystem paths only through
 * FsPath.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "base/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace xj::test {
namespace {

std::filesystem::path FsPath(const std::string& utf8) {
  // Building from u8string makes the bytes read as UTF-8 rather than the ANSI code page, so the
  // Chinese folder name survives.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string SystemTemp() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::u8string u8 = std::filesystem::path(std::wstring(buffer, n)).u8string();
  std::string dir(u8.begin(), u8.end());
  // GetTempPathW's result ends in a separator, and dropping it keeps JoinPath from doubling one.
  if (!dir.empty() && IsPathSeparator(dir.back())) dir.pop_back();
  return dir;
#else
  return "/tmp";
#endif
}

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
  // Process id, clock remainder and a per-process counter keep names apart across concurrent test
  // programs and within one.
  path_ = JoinPath(SystemTemp(), "学籍 照片-" + std::to_string(ProcessId()) + "-" + std::to_string(stamp) + "-" +
                                     std::to_string(counter++));
  EnsureDirectory(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored, so the destructor does not throw.
  std::filesystem::remove_all(FsPath(path_), ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(path_))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Sorting gives a fixed order for comparisons, whatever order the iterator visits entries in.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TempDir::operator/(std::string_view name) const { return JoinPath(path_, name); }

}  // namespace xj::test
