// File handling through the W functions.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "base/file_io.h"
#include "base/folder_listing_win32.h"
#include "base/handle_win32.h"
#include "base/wide_win32.h"

namespace xj {
namespace {

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

std::wstring ProgramFileOf(HANDLE process) {
  wchar_t path[MAX_PATH * 4];
  DWORD size = std::size(path);
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
  return std::wstring(path, size);
}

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

std::optional<std::string> FolderIdentity(const std::string& path) {
  // Opening a folder needs backup semantics; no access is asked for.
  FileHandle folder(CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder || !GetFileInformationByHandle(folder.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  const uint64_t index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return std::to_string(info.dwVolumeSerialNumber) + "-" + std::to_string(index);
}

bool EnsureDirectory(const std::string& path) {
  for (const std::string& level : DirectoryLevels(path))
    if (!IsDirectory(level)) {
      WritePoint();
      CreateDirectoryW(Widen(level).c_str(), nullptr);
    }
  return IsDirectory(path);
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t limit) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(limit, '\0');
  DWORD read = 0;
  if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(limit), &read, nullptr)) return std::nullopt;
  bytes.resize(read);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  // A class's photos fit in the first read: for them neither the size is
  // asked nor a read made at the end, since under Wine each is a round trip
  // to its server, which for thousands of photos costs more than the
  // reading. A larger file is held in one block of its own size, never
  // grown by copies: a 32-bit program's address space may have no room
  // for the old block and one twice its size at once.
  constexpr size_t kFirstRead = 64 * 1024;
  try {
    std::string bytes(kFirstRead, '\0');
    size_t used = 0;
    for (;;) {
      DWORD read = 0;
      const auto room = static_cast<DWORD>(std::min<size_t>(bytes.size() - used, 1u << 30));
      if (!ReadFile(file.get(), bytes.data() + used, room, &read, nullptr)) return std::nullopt;
      used += read;
      if (used > kLargestFileRead) return std::nullopt;
      if (read < room) break;
      LARGE_INTEGER size{};
      if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
      // A byte past the end, for the read that finds it; a file that grows
      // while it is read is read on in steps.
      const uint64_t wanted = std::max<uint64_t>(static_cast<uint64_t>(size.QuadPart) + 1, bytes.size() + kFirstRead);
      if (wanted > kLargestFileRead + 1) return std::nullopt;
      bytes.resize(static_cast<size_t>(wanted));
    }
    bytes.resize(used);
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // more than the memory left can hold
  }
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  WritePoint();
  FileHandle file(
      CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  WritePoint();
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size())
    return false;
  // On the disk before anything publishes it: after a power cut the move
  // could otherwise reach the disk ahead of the bytes.
  WritePoint();
  return FlushFileBuffers(file.get());
}

bool FlushFile(const std::string& path) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  WritePoint();
  return file && FlushFileBuffers(file.get());
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  WritePoint();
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
    if (!busy) {
      SetLastError(error);
      return false;
    }
    if (waited >= kBusyTargetPatienceMs) {
      // Still held by another program: say so, whatever the system said.
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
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

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool SameProgramRunning(uint32_t processId) {
  KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
  if (!process || WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return false;
  const std::wstring theirs = ProgramFileOf(process.get());
  return !theirs.empty() && CompareStringOrdinal(theirs.c_str(), -1, ProgramFileOf(GetCurrentProcess()).c_str(), -1,
                                                 TRUE) == CSTR_EQUAL;
}

void WritePoint() {
  // Read once: every change to the disk passes here, and the test sets the
  // variable before the program starts.
  static const std::wstring counter = [] {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"XJZP_KILL_COUNTER", path, std::size(path));
    return n == 0 || n >= std::size(path) ? std::wstring() : std::wstring(path, n);
  }();
  if (counter.empty()) return;
  // Threads of the program and the zip component count in the same file.
  static std::mutex counting;
  const std::lock_guard lock(counting);
  FileHandle file(CreateFileW(counter.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  char text[24] = {};
  DWORD read = 0;
  if (!ReadFile(file.get(), text, sizeof text - 1, &read, nullptr)) return;
  const long long left = std::strtoll(text, nullptr, 10);
  if (left < 1) return;
  if (left == 1) TerminateProcess(GetCurrentProcess(), kKilledAtWriteExitCode);
  const std::string rest = std::to_string(left - 1);
  DWORD written = 0;
  SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
  WriteFile(file.get(), rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr);
  SetEndOfFile(file.get());
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  const std::string temp = TemporaryNameBeside(to);
  WritePoint();
  // The flush may fail for a read-only copy; the copy is still whole.
  const bool copied = CopyFileW(Widen(from).c_str(), Widen(temp).c_str(), FALSE);
  if (copied) FlushFile(temp);
  if (!copied || !MoveReplacing(temp, to)) {
    const DWORD error = GetLastError();  // the caller names the cause
    SetFileAttributesW(Widen(temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Widen(temp).c_str());
    SetLastError(error);
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  WritePoint();
  return DeleteFileW(Widen(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool LinkOrCopyFile(const std::string& from, const std::string& to) {
  WritePoint();
  const std::wstring source = Widen(from), target = Widen(to);
  return CreateHardLinkW(target.c_str(), source.c_str(), nullptr) ||
         (GetLastError() != ERROR_ALREADY_EXISTS && CopyFileW(source.c_str(), target.c_str(), TRUE));
}

bool RemoveEmptyFolder(const std::string& path) {
  WritePoint();
  return RemoveDirectoryW(Widen(path).c_str());
}

bool HasRecycleBin(const std::string& path) {
  wchar_t root[MAX_PATH * 4];
  return GetVolumePathNameW(Widen(path).c_str(), root, static_cast<DWORD>(std::size(root))) &&
         GetDriveTypeW(root) == DRIVE_FIXED;
}

bool MoveToRecycleBin(const std::string& path) {
  if (!HasRecycleBin(path)) return false;
  WritePoint();
  // The shell's file operations want COM on the calling thread, which may
  // be a worker's.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring from = Widen(path);
  from += L'\0';  // the list ends with an empty name
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const bool moved = SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
  if (SUCCEEDED(com)) CoUninitialize();
  return moved;
}

bool RemoveTree(const std::string& path) {
  const auto tree = RemovableTree(path);
  if (!tree) return false;
  const std::wstring folder = Widen(*tree);
  ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& found) {
    const std::wstring child = folder + L"\\" + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link to a folder elsewhere: remove the link, never what it points to.
      WritePoint();
      RemoveDirectoryW(child.c_str());
      DeleteFileW(child.c_str());
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(Narrow(child));
    } else {
      // A read-only or system file would refuse deletion otherwise.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      WritePoint();
      DeleteFileW(child.c_str());
    }
  });
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  WritePoint();
  return RemoveDirectoryW(folder.c_str());
}

std::optional<uint64_t> FileSizeOnDisk(const std::string& path) {
  DWORD high = 0;
  const DWORD low = GetCompressedFileSizeW(Widen(path).c_str(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
  return (static_cast<uint64_t>(high) << 32) | low;
}

std::optional<std::vector<FolderFile>> FilesIn(const std::string& folder) {
  std::vector<FolderFile> files;
  // Only a compressed or sparse file has a size on disk other than its
  // length; a reparse point may stand for one (files compressed by the
  // overlay filter).
  constexpr DWORD kAsk = FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_REPARSE_POINT;
  const bool listed = ForEachEntry(Widen(JoinPath(folder, "*")), [&](const WIN32_FIND_DATAW& found) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    FolderFile file{Narrow(found.cFileName), std::nullopt};
    if (!(found.dwFileAttributes & kAsk))
      file.sizeOnDisk = static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    files.push_back(std::move(file));
  });
  if (!listed) return std::nullopt;
  return files;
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
