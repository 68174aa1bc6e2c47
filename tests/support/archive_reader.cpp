/*
 * Lists a zip archive's entries through minizip: each entry is read whole into a string sized from
 * its header, its name is converted to UTF-8, and whether it was stored or deflated is noted.
 */
#include "support/archive_reader.h"

#include <minizip/unzip.h>

#include "base/gbk.h"
#ifdef _WIN32
// After unzip.h, which it needs.
#include <minizip/iowin32.h>

#include "base/wide_win32.h"
#endif

namespace xj::test {

std::vector<ArchiveEntry> ReadArchive(const std::string& path) {
  std::vector<ArchiveEntry> entries;
#ifdef _WIN32
  zlib_filefunc64_def files;
  fill_win32_filefunc64W(&files);
  // The wide-character file functions open the path on Windows, so a UTF-8 path with Chinese
  // characters reaches the file system intact.
  unzFile zip = unzOpen2_64(Widen(path).c_str(), &files);
#else
  unzFile zip = unzOpen64(path.c_str());
#endif
  if (!zip) return entries;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    const int read = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
    // Closing the entry reports a CRC mismatch, so either a bad CRC or a short read turns the
    // content into the marker text.
    if (unzCloseCurrentFile(zip) != UNZ_OK || read != static_cast<int>(content.size())) content = "<unreadable>";
    // Bit 11: the name is UTF-8 already.
    entries.push_back({info.flag & 0x800 ? std::string(name) : GbkToUtf8(name), content, info.compression_method == 0});
  }
  unzClose(zip);
  return entries;
}

}  // namespace xj::test
