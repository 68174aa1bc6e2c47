// File handling through the W functions.
#include <windows.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/handle_win32.h"
#include "base/wide_win32.h"

namespace xj {
namespace {

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

// How long a move waits for another program to close the file it replaces.
constexpr DWORD kBusyTargetPatienceMs = 2000;

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureDirectory(const std::string& path) {
  for (const std::string& level : DirectoryLevels(path))
    if (!IsDirectory(level)) CreateDirectoryW(Widen(level).c_str(), nullptr);
  return IsDirectory(path);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  // Neither the size asked first nor a read at the end: under Wine each is
  // a round trip to its server, which for thousands of photos costs more
  // than the reading. A read of a file that comes back short has met its
  // end.
  constexpr size_t kFirstRead = 64 * 1024;
  std::string bytes(kFirstRead, '\0');
  size_t used = 0;
  for (;;) {
    DWORD read = 0;
    const auto room = static_cast<DWORD>(std::min<size_t>(bytes.size() - used, 1u << 30));
    if (!ReadFile(file.get(), bytes.data() + used, room, &read, nullptr)) return std::nullopt;
    used += read;
    if (read < room) break;
    if (used > 0x7FFFFFFF) return std::nullopt;
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(used);
  return bytes;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  FileHandle file(
      CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file.get());
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  // A file open in another program cannot be replaced: a virus scanner, an
  // indexer or a backup tool reading the settings or a photo for a moment
  // would make the write fail and be lost. Such readers let go within
  // milliseconds, so try again for a while before giving up.
  const std::wstring source = Widen(from), target = Widen(to);
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = std::min<DWORD>(pause * 2, 100)) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    const DWORD a = GetFileAttributesW(target.c_str());
    const bool busy = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
                      !(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY));
    if (!busy || waited >= kBusyTargetPatienceMs) return false;
    Sleep(pause);
  }
}

std::string TemporaryNameBeside(const std::string& path) {
  return path + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId()) + ".tmp";
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const DWORD a = GetFileAttributesW(Widen(path).c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
  const std::string temp = TemporaryNameBeside(path);
  if (!WriteNewFile(temp, bytes) || !MoveReplacing(temp, path)) {
    DeleteFileW(Widen(temp).c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool RemoveTree(const std::string& path) {
  const auto tree = RemovableTree(path);
  if (!tree) return false;
  const std::wstring folder = Widen(*tree);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link to a folder elsewhere: remove the link, never what it points to.
        RemoveDirectoryW(child.c_str());
        DeleteFileW(child.c_str());
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(Narrow(child));
      } else {
        // A read-only or system file would refuse deletion otherwise.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  return RemoveDirectoryW(folder.c_str());
}

std::optional<uint64_t> FileSizeOnDisk(const std::string& path) {
  DWORD high = 0;
  const DWORD low = GetCompressedFileSizeW(Widen(path).c_str(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
  return (static_cast<uint64_t>(high) << 32) | low;
}

std::optional<LocalTime> FileModifiedTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME t;
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return std::nullopt;
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace xj
