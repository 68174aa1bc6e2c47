// The zip component's exports: plain C, arguments as the program passes
// them (GBK texts), answering 0 for success.
#include <windows.h>

#include "archive_writer.h"

namespace {
xj::zip::ArchiveWriter archive;
}

extern "C" {

int WINAPI ArchiveOpen(const char* archivePath) { return archivePath && archive.Open(archivePath) ? 0 : 1; }

// `flags` is reserved and must be 0.
int WINAPI ArchiveAddFile(const char* sourcePath, const char* entryName, int flags) {
  if (!sourcePath || !entryName || flags != 0) return 1;
  archive.Add(sourcePath, entryName);
  return 0;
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
