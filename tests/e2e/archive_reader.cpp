/*
 * Lists a zip archive's entries with minizip's reader, opened through its wide-character Windows
 * file functions. Each entry's name is converted from GBK to UTF-8 and returned with its bytes, in
 * archive order.
 */
#include "archive_reader.h"

#include <minizip/unzip.h>
// After unzip.h, which it needs.
#include <minizip/iowin32.h>

#include "base/gbk.h"
#include "base/wide_win32.h"

namespace xj::e2e {

std::vector<std::pair<std::string, std::string>> ArchiveEntries(const std::string& archive) {
  std::vector<std::pair<std::string, std::string>> entries;
  zlib_filefunc64_def files;
  fill_win32_filefunc64W(&files);
  unzFile zip = unzOpen2_64(Widen(archive).c_str(), &files);
  if (!zip) return entries;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    // A short read or a failed close, where minizip reports a CRC mismatch, marks the entry
    // unreadable. A zero-size entry such as the "a/" folder reads 0 of 0 bytes and passes.
    if (unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())) !=
            static_cast<int>(content.size()) ||
        unzCloseCurrentFile(zip) != UNZ_OK)
      content = "<unreadable>";
    entries.push_back({GbkToUtf8(name), content});
  }
  unzClose(zip);
  return entries;
}

}  // namespace xj::e2e
