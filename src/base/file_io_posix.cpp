// File handling for the native build (tests and tools).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <ctime>

#include "base/file_io.h"

namespace xj {

// stat follows symbolic links, so a dangling link counts as missing, and any entry that is not a
// folder counts as a file.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FolderIdentity(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  // Device and inode numbers joined by a dash. Two spellings that reach the same folder through
  // links or ".." give the same text.
  return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

bool EnsureDirectory(const std::string& path) {
  // mkdir results are ignored, so a level another process creates first does no harm; only the
  // final IsDirectory decides the answer.
  for (const std::string& level : DirectoryLevels(path))
    if (!IsDirectory(level)) mkdir(level.c_str(), 0777);
  return IsDirectory(path);
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes(limit, '\0');
  size_t used = 0;
  // read may return less than was asked for, so the loop runs until limit bytes are in, the end is
  // reached, or an error stops it. An interrupted read is retried. Bytes read before an error are
  // still returned.
  while (used < limit) {
    const ssize_t n = read(fd, bytes.data() + used, limit - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(used);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Sized once from the file's length (and a byte more, for the read that
  // finds the end): a buffer grown as it fills copies a large workbook
  // several times over.
  struct stat st {};
  // A pipe or device has no usable length, so it starts at 64 KiB and doubles as it fills.
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (sized && static_cast<uint64_t>(st.st_size) > kLargestFileRead) {
    close(fd);
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  try {
    // For a 100-byte file the buffer is 101 bytes. The first read returns 100, the next returns 0
    // at the end, and the buffer is never resized before the final trim to 100.
    bytes.emplace(sized ? static_cast<size_t>(st.st_size) + 1 : 65536, '\0');
    size_t used = 0;
    for (;;) {
      if (used > kLargestFileRead) {
        bytes.reset();
        break;
      }
      if (used == bytes->size()) bytes->resize(bytes->size() * 2);
      const ssize_t n = read(fd, bytes->data() + used, bytes->size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A failed read drops everything read so far; reaching the end keeps it.
        if (n < 0) bytes.reset();
        break;
      }
      used += static_cast<size_t>(n);
    }
    if (bytes) bytes->resize(used);
  } catch (const std::bad_alloc&) {
    bytes.reset();  // more than the memory left can hold
  }
  close(fd);
  return bytes;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // True only when every byte went out and fsync succeeded. A short write leaves a partial file,
  // which callers delete.
  const bool complete = written == bytes.size() && fsync(fd) == 0;
  close(fd);
  return complete;
}

// rename replaces the target in one step when both names are on the same file system.
bool MoveReplacing(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  // The atomic counter gives each call in this process its own name, e.g. "a.txt.~4321-0.tmp",
  // even when threads call at once.
  return path + ".~" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

namespace {
std::string ProgramFileOf(const std::string& process) {
  char path[4096];
  // readlink does not end the text with a null, so its returned length builds the string. A
  // failure gives an empty string.
  const ssize_t n = readlink(("/proc/" + process + "/exe").c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}
}  // namespace

bool SameProgramRunning(uint32_t processId) {
  const std::string theirs = ProgramFileOf(std::to_string(processId));
  // Without the empty check, two failed lookups would compare equal.
  return !theirs.empty() && theirs == ProgramFileOf("self");
}

bool FlushFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  close(fd);
  return flushed;
}

// Only the Windows program takes part in the kill test.
void WritePoint() {}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  // The target is refused only when it exists and is not writable for lack of permission. A
  // missing target is written as new.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0 && errno == EACCES) return false;
  const std::string temp = TemporaryNameBeside(path);
  if (!WriteNewFile(temp, bytes) || !MoveReplacing(temp, path)) {
    // Removes the temporary file whichever step failed.
    unlink(temp.c_str());
    return false;
  }
  return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  const auto bytes = ReadFileBytes(from);
  return bytes && ReplaceFileContents(to, *bytes);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool LinkOrCopyFile(const std::string& from, const std::string& to) {
  // A hard link is tried first. EEXIST means to already exists, and it is left untouched.
  if (link(from.c_str(), to.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  const auto bytes = ReadFileBytes(from);
  if (!bytes) return false;
  // O_EXCL claims the name, so a file that appeared since the link attempt is not overwritten
  // before WriteNewFile fills it.
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  close(fd);
  return WriteNewFile(to, *bytes);
}

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

// The native build serves tests and tools, which have no Recycle Bin:
// what would go there stays where it is.
bool HasRecycleBin(const std::string&) { return false; }
bool MoveToRecycleBin(const std::string&) { return false; }

bool RemoveTree(const std::string& path) {
  const auto tree = RemovableTree(path);
  if (!tree) return false;
  if (DIR* dir = opendir(tree->c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = JoinPath(*tree, name);
      struct stat st {};
      // A link to a folder elsewhere is removed, never followed.
      if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  return rmdir(tree->c_str()) == 0;
}

std::optional<uint64_t> FileSizeOnDisk(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  // Here the size is the file's length.
  return static_cast<uint64_t>(st.st_size);
}

std::optional<std::vector<FolderFile>> FilesIn(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderFile> files;
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    // Flags 0 follows symbolic links, so a link to a regular file is listed under its own name
    // with the target's size, while folders and other entries are skipped.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({entry->d_name, static_cast<uint64_t>(st.st_size)});
  }
  closedir(dir);
  return files;
}

std::optional<LocalTime> FileModifiedTime(const std::string& path) {
  struct stat st {};
  struct tm local {};
  if (stat(path.c_str(), &st) != 0 || !localtime_r(&st.st_mtime, &local)) return std::nullopt;
  // tm counts years from 1900 and months from 0.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace xj
