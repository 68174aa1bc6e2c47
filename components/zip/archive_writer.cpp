/*
 * Builds a zip archive from the listed entries with minizip, writing through a BufferedOutput into
 * a temporary file beside the target. Open or OpenUtf8 resets the writer and sets the target, Add
 * queues entries, Compress writes them all, and Close either moves a complete archive over the
 * target or, when a Compress ran but the move did not happen, removes the target. outcome_ links
 * Compress to Close: only kComplete lets the move happen. A name GBK can hold is stored in GBK
 * with a UTF-8 extra field; any other is stored in UTF-8 with the name flag.
 */
#include "archive_writer.h"

#include <minizip/zip.h>

#include <ctime>

#include "base/file_io.h"
#include "base/gbk.h"
#include "buffered_output.h"
#include "zip_names.h"
#ifdef _WIN32
#include <minizip/iowin32.h>

#include "base/wide_win32.h"
#endif

namespace xj::zip {
namespace {

// The path is widened on Windows because the win32 file functions filled by SystemFiles take wide
// names; BufferedOutput only passes the name on to them.
zipFile OpenZip(const std::string& path, BufferedOutput& output) {
  zlib_filefunc64_def files = output.Functions();
#ifdef _WIN32
  const std::wstring wide = Widen(path);
  return zipOpen2_64(wide.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
#else
  return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
#endif
}

zlib_filefunc64_def SystemFiles() {
  zlib_filefunc64_def files;
#ifdef _WIN32
  fill_win32_filefunc64W(&files);
#else
  fill_fopen64_filefunc(&files);
#endif
  return files;
}

zip_fileinfo EntryInfo(const std::string& source, bool folder) {
  zip_fileinfo info{};
  // 1980-01-01 is the earliest date a zip entry's DOS time can hold, and is kept when the source's
  // modification time cannot be read.
  LocalTime t{1980, 1, 1, 0, 0, 0};
  if (const auto modified = FileModifiedTime(source)) t = *modified;
  if (folder) {
    // A folder entry takes the time of its packing, not the placeholder's.
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
      t = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
  }
  info.tmz_date.tm_sec = t.second;
  info.tmz_date.tm_min = t.minute;
  info.tmz_date.tm_hour = t.hour;
  info.tmz_date.tm_mday = t.day;
  // tm_mon counts from 0 while LocalTime's month counts from 1; tm_year is given the full year.
  info.tmz_date.tm_mon = t.month - 1;
  info.tmz_date.tm_year = t.year;
  info.external_fa = folder ? 0x10 : 0x20;  // MS-DOS directory / archive attribute
  return info;
}

bool WriteEntry(zipFile zip, const std::string& source, const std::string& utf8Name, int level) {
  // GBK where it can hold the name, for the older tools that read names
  // only so; otherwise UTF-8, marked by general purpose bit 11.
  const auto gbk = Utf8ToGbk(utf8Name);
  std::string stored, extra;
  uLong flags = 0;
  // When GBK can hold the name, flags stay 0 and the extra field carries the UTF-8 form with the
  // CRC of the GBK bytes, so a reader can tell whether the UTF-8 name still matches the stored
  // one.
  if (gbk) {
    stored = StoredName(*gbk);
    extra = UnicodePathField(stored, GbkToUtf8(stored));
  } else {
    stored = utf8Name;
    // Only a plain byte scan is needed here: every byte of a multi-byte UTF-8 character is 0x80 or
    // above, so none of them can be a backslash, unlike GBK, which StoredName has to walk.
    for (char& c : stored)
      if (c == '\\') c = '/';
    flags = kUtf8NameFlag;
  }
  const bool folder = IsFolderEntry(stored);
  // The whole source is read before the entry is opened, so an unreadable source fails without
  // leaving a half-opened entry in the archive.
  const auto bytes = ReadFileBytes(source);
  if (!bytes) return false;
  const zip_fileinfo info = EntryInfo(source, folder);
  const bool store = StoreUncompressed(stored);
  const auto extraSize = static_cast<uInt>(extra.size());
  // The same extra field goes into the local and the central header; stored entries pass method 0
  // and level 0, and the last argument asks for zip64 when the data reaches 4 GiB.
  if (zipOpenNewFileInZip4_64(zip, stored.c_str(), &info, extra.data(), extraSize, extra.data(), extraSize, nullptr,
                              store ? 0 : Z_DEFLATED, store ? 0 : level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, bytes->size() >= 0xFFFFFFFFu) != ZIP_OK)
    return false;
  // Zero-length data skips the write call and counts as written.
  const bool written =
      bytes->empty() || zipWriteInFileInZip(zip, bytes->data(), static_cast<unsigned>(bytes->size())) == ZIP_OK;
  // The entry is closed even when the write failed, so the next entry can still be opened; both
  // steps must succeed.
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

// Discard removes any temporary file still left.
ArchiveWriter::~ArchiveWriter() { Discard(); }

void ArchiveWriter::Discard() {
  if (!temp_.empty()) RemoveFile(temp_);
  temp_.clear();
  entries_.clear();
  outcome_ = Outcome::kNotWritten;
}

bool ArchiveWriter::Open(const std::string& gbkArchivePath) { return OpenUtf8(GbkToUtf8(gbkArchivePath)); }

void ArchiveWriter::Add(const std::string& gbkSourcePath, const std::string& gbkEntryName) {
  AddUtf8(GbkToUtf8(gbkSourcePath), GbkToUtf8(gbkEntryName));
}

bool ArchiveWriter::OpenUtf8(const std::string& archivePath) {
  // Discard first: a reopen drops the earlier entries and temporary file and resets the outcome,
  // so a Close without a Compress leaves the new target as it was.
  Discard();
  target_ = archivePath;
  return !target_.empty();
}

void ArchiveWriter::AddUtf8(const std::string& sourcePath, const std::string& entryName) {
  entries_.push_back({sourcePath, entryName});
}

// May run more than once before Close, each run starting a fresh temporary file; outcome_ stays
// kFailed until every step succeeds, so a failure anywhere makes Close remove the target.
bool ArchiveWriter::Compress(int level, const std::string& gbkComment) {
  if (target_.empty()) return false;
  if (!temp_.empty()) RemoveFile(temp_);
  temp_ = TemporaryNameBeside(target_);
  outcome_ = Outcome::kFailed;
  // output must outlive zip: the functions it hands over carry a pointer to it, used until
  // zipClose.
  BufferedOutput output(SystemFiles());
  zipFile zip = OpenZip(temp_, output);
  if (!zip) return false;
  bool ok = true;
  failedSource_.clear();
  for (const Entry& entry : entries_) {
    // A failing entry does not stop the loop; the remaining entries are still written.
    if (WriteEntry(zip, entry.source, entry.name, level)) continue;
    ok = false;
    // "?" keeps FailedSource non-empty for an entry with an empty source path, so a failure still
    // shows.
    if (failedSource_.empty()) failedSource_ = entry.source.empty() ? "?" : entry.source;
  }
  // zipClose is called first in the expression, so the archive is closed even after entry
  // failures.
  ok = zipClose(zip, gbkComment.empty() ? nullptr : gbkComment.c_str()) == ZIP_OK && ok;
  // On the disk before the move publishes it, so that after a power cut
  // the class's archive is the old one, the new one or none.
  ok = ok && FlushFile(temp_);
  if (ok) outcome_ = Outcome::kComplete;
  return ok;
}

// Worked: kComplete with a successful move clears temp_ so Discard will not delete the published
// archive, and answers true; kFailed, or a failed move, removes the target; kNotWritten leaves it
// untouched.
bool ArchiveWriter::Close() {
  const bool moved = outcome_ == Outcome::kComplete && MoveReplacing(temp_, target_);
  if (moved) temp_.clear();
  if (outcome_ != Outcome::kNotWritten && !moved) RemoveFile(target_);
  Discard();
  // Cleared after Discard, so a Compress without a new Open answers false.
  target_.clear();
  return moved;
}

}  // namespace xj::zip
