// The zip component's exports: plain C, arguments as the program passes
// them (GBK texts, or UTF-8 where said), answering 0 for success.
#include <windows.h>

#include <cstring>

#include "archive_writer.h"

namespace {
xj::zip::ArchiveWriter archive;
}

extern "C" {

int WINAPI ArchiveOpen(const char* archivePath) { return archivePath && archive.Open(archivePath) ? 0 : 1; }

int WINAPI ArchiveOpenUtf8(const char* archivePath) { return archivePath && archive.OpenUtf8(archivePath) ? 0 : 1; }

// `flags`: 0 for GBK texts, 1 for UTF-8 texts.
int WINAPI ArchiveAddFile(const char* sourcePath, const char* entryName, int flags) {
  if (!sourcePath || !entryName || (flags != 0 && flags != 1)) return 1;
  if (flags == 1) {
    archive.AddUtf8(sourcePath, entryName);
  } else {
    archive.Add(sourcePath, entryName);
  }
  return 0;
}

// Copies the UTF-8 path of the first file the last ArchiveCompress could
// not pack into `buffer`, cut to fit and ended by a zero; answers its
// length, 0 when every file was packed.
int WINAPI ArchiveFailedSource(char* buffer, int size) {
  const std::string& failed = archive.FailedSource();
  if (buffer && size > 0) {
    const size_t n = failed.size() < static_cast<size_t>(size) ? failed.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, failed.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(failed.size());
}

// Writes the listed entries. Passwords are not offered: a non-empty one is
// refused rather than ignored. `level` is the deflate level of entries that
// are not photos; the other arguments are reserved and must be 0 or empty.
int WINAPI ArchiveCompress(const char* password, const char* comment, int level, BOOL encrypt, int reserved1,
                           const char* reserved2, int reserved3) {
  if ((password && *password) || encrypt || reserved1 || (reserved2 && *reserved2) || reserved3) return 1;
  return archive.Compress(level < 0 || level > 9 ? 6 : level, comment ? comment : "") ? 0 : 1;
}

int WINAPI ArchiveClose() { return archive.Close() ? 0 : 1; }
}
