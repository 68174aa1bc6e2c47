// Files and folders by UTF-8 path. The Windows build goes through the W
// functions, so any name the file system accepts works.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xj {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// dir + separator + name, by plain concatenation.
std::string JoinPath(std::string_view dir, std::string_view name);

bool IsPathSeparator(char c);

// The folders to create, outermost first, so that every level of `path`
// exists: drive roots, UNC share roots and "/" are left out.
std::vector<std::string> DirectoryLevels(std::string_view path);

// The folder RemoveTree works on, or nullopt when it must refuse.
std::optional<std::string> RemovableTree(std::string_view path);

// True when a file (not a folder) exists at the path.
bool FileExists(const std::string& path);

// True when the path names an existing folder.
bool IsDirectory(const std::string& path);

// What tells a folder from every other whatever its spelling (an 8.3
// short name, a mapped drive and its UNC path, subst, a junction, "..")
// the volume's serial number and the folder's file ID, as text; nullopt
// when it cannot be asked.
std::optional<std::string> FolderIdentity(const std::string& path);

// Creates every missing level of the path; whether it exists afterwards.
bool EnsureDirectory(const std::string& path);

// The whole file; nullopt when it cannot be read or holds more than
// kLargestFileRead bytes. Nothing the program reads comes near that (a
// 48-megapixel BMP is 144 MB), and a larger file would only exhaust a
// 32-bit program's memory.
inline constexpr size_t kLargestFileRead = size_t{256} << 20;
std::optional<std::string> ReadFileBytes(const std::string& path);
// What ReadFileBytes returned, as the bytes the decoders take.
inline std::span<const uint8_t> ByteSpan(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}
// At most the first `limit` bytes, for telling a file's kind by its
// content without reading all of it.
std::optional<std::string> ReadFileHead(const std::string& path, size_t limit);

// Writes a temporary file beside the target and moves it over the target
// only when complete, so a crash never leaves a half-written file. A
// read-only target is not replaced.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Copies a file over another the way ReplaceFileContents writes: under a
// temporary name beside the target, flushed, then moved over it.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Creates or truncates the file and writes all of it to the disk.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// Moves a file over another one in the same folder, replacing it; waits a
// little for another program that holds the target open to let it go.
bool MoveReplacing(const std::string& from, const std::string& to);

// A name for a temporary file beside `path`, unique to this process and
// thread: `path` + ".~PID-N.tmp". Every temporary file the program writes
// is named so, which lets start-up tell one a killed run left behind from
// one being written, and lets packing leave them all out.
std::string TemporaryNameBeside(const std::string& path);

// The process that writes a temporary file of that name; nullopt when the
// name is not one of ours.
std::optional<uint32_t> TemporaryFileOwner(std::string_view name);

// Whether the process with this id runs the same program file as this one
// (an id the system gave to another program afterwards does not count).
bool SameProgramRunning(uint32_t processId);
uint32_t CurrentProcessId();

// Forces what was written to a file out to the disk.
bool FlushFile(const std::string& path);

// Deletes a file; a missing file is no error.
bool RemoveFile(const std::string& path);

// Gives the file a second name: a hard link where the drive has them, a
// copy where it has not. An existing `to` is never replaced.
bool LinkOrCopyFile(const std::string& from, const std::string& to);

// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const std::string& path);

// Whether a deletion on the drive that holds `path` can go to the Recycle
// Bin: a local fixed drive. A USB stick or a network share has none, and
// the system deletes there for good without a word.
bool HasRecycleBin(const std::string& path);

// Moves a file to the Recycle Bin; false, the file left where it is, when
// the drive has no bin or the move failed.
bool MoveToRecycleBin(const std::string& path);

// Deletes a folder with everything in it, read-only and hidden entries
// too where the system allows; what cannot be deleted is passed over.
// Leading spaces are skipped; an empty path or a bare drive ("C:",
// "C:\") is refused. Answers whether the folder itself was removed.
bool RemoveTree(const std::string& path);

// The size the file system reports for a file: its compressed size on a
// compressing volume, otherwise its length; nullopt when it cannot tell.
std::optional<uint64_t> FileSizeOnDisk(const std::string& path);

// For the kill test, which names a counter file in the environment
// variable XJZP_KILL_COUNTER (read at the first call): every change to the disk calls this first,
// and counts the number in that file down; the call that finds 1 ends the
// process at once, as if it were killed. Without the variable, or with no
// positive number in the file, nothing happens.
void WritePoint();
inline constexpr unsigned kKilledAtWriteExitCode = 0x4B1D;

struct FolderFile {
  std::string name;
  // What FileSizeOnDisk would answer, when the listing alone tells (a file
  // the file system keeps neither compressed nor sparse); nullopt when it
  // must be asked.
  std::optional<uint64_t> sizeOnDisk;
};
// The files (not folders) directly inside `folder`, in one listing;
// nullopt when the folder cannot be listed.
std::optional<std::vector<FolderFile>> FilesIn(const std::string& folder);

struct LocalTime {
  int year, month, day, hour, minute, second;
};
// When the file was last changed, in local time.
std::optional<LocalTime> FileModifiedTime(const std::string& path);

}  // namespace xj
