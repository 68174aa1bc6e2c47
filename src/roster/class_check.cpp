/*
 * Judges each roster row's photo as missing, out of the size window or qualified, and guards
 * background photo-check results against arriving too late. CheckClass lists the photo folder once
 * and indexes it by ASCII-lowercased name. ListingDecides, built on NextCharacter and Caseless,
 * says when that index may answer for a file name; otherwise the file system is asked by path.
 * PendPhotoCheck must come before ApplyPhotoCheck: the first clears the check and records ID and
 * stamp, the second writes only while both still match.
 */
#include "roster/class_check.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "base/file_io.h"
#include "base/text.h"
#include "photo/photo_rules.h"
#include "roster/photo_store.h"
#include "settings/startup.h"

namespace xj {
namespace {

// The next character of UTF-8 text, or nullopt for bytes that are no
// character.
std::optional<uint32_t> NextCharacter(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  // The length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and
  // 11110xxx 4, while a continuation byte or 0xF8 and above gives 0.
  const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask 0x7F >> length keeps the lead's payload bits. For E4 B8 AD, length 3 keeps 0x04, then
  // 0x04<<6|0x38 = 0x138 and 0x138<<6|0x2D = 0x4E2D.
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (byte(at + i) >> 6 != 2) return std::nullopt;
    c = c << 6 | (byte(at + i) & 0x3F);
  }
  at += length;
  return c;
}

bool Caseless(uint32_t c) {
  constexpr std::array<std::pair<uint32_t, uint32_t>, 8> kRanges = {{
      {0x00B7, 0x00B7},    // the middle dot of minority names
      {0x3000, 0x30FF},    // CJK marks, kana
      {0x3400, 0x4DBF},    // CJK extension A
      {0x4E00, 0x9FFF},    // CJK ideographs
      {0xF900, 0xFAFF},    // CJK compatibility ideographs
      {0xFF01, 0xFF20},    // full-width marks and digits (the letters have case)
      {0x20000, 0x3FFFF},  // CJK extensions B and on
      {0x2015, 0x2015},    // the dash GBK holds
  }};
  for (const auto& [first, last] : kRanges)
    if (c >= first && c <= last) return true;
  return false;
}

}  // namespace

bool ListingDecides(std::string_view fileName) {
  if (IsDeviceName(fileName)) return false;
  for (size_t at = 0; at < fileName.size();) {
    const auto c = NextCharacter(fileName, at);
    if (!c) return false;
    const bool ascii = (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       std::string_view(" .-_()").find(static_cast<char>(*c)) != std::string_view::npos;
    // An ASCII character must be in the allowed set and any other must be caseless; a single
    // character outside these sends the whole name to the path check.
    if (!(*c < 0x80 ? ascii : Caseless(*c))) return false;
  }
  return true;
}

PendingCheck PendPhotoCheck(Roster& roster, int row) {
  // This write raises the roster's write counter, so the recorded stamp is at least 1. A later
  // Replace resets stamps to 0, so ApplyPhotoCheck refuses even for the same ID.
  roster.SetPhotoCheck(row, "");
  return {row, roster.Cell(row, k身份证号码), roster.PhotoCheckStamp(row)};
}

bool ApplyPhotoCheck(Roster& roster, const PendingCheck& pending, std::string_view result) {
  if (roster.Cell(pending.row, k身份证号码) != pending.id || roster.PhotoCheckStamp(pending.row) != pending.stamp)
    return false;
  return roster.SetPhotoCheck(pending.row, result);
}

int CheckClass(Roster& roster, const CheckOptions& options) {
  const auto listing = FilesIn(PhotoFolderFor(options.runDirectory));
  // File names on Windows ignore the case of ASCII letters.
  std::unordered_map<std::string, const FolderFile*> byName;
  if (listing) {
    byName.reserve(listing->size());
    // When two names lower to the same key, emplace keeps the first one listed.
    for (const FolderFile& file : *listing) byName.emplace(AsciiLower(file.name), &file);
  }

  int qualified = 0;
  for (int row = 0; row < roster.RowCount(); ++row) {
    const std::string& name = roster.Cell(row, k姓名);
    const std::string& id = roster.Cell(row, k身份证号码);
    const auto path = SafePhotoPath(options.runDirectory, options.withName, name, id);
    if (!path) {  // no photo can have that name
      roster.SetStatus(row, PhotoStatus::kMissing);
      continue;
    }
    std::optional<uint64_t> bytes;
    bool exists;
    const std::string fileName = PhotoFileName(options.withName, name, id);
    if (listing && ListingDecides(fileName)) {
      const auto found = byName.find(AsciiLower(fileName));
      exists = found != byName.end();
      // A zero size from the listing is read again through the path.
      if (exists) bytes = found->second->sizeOnDisk ? found->second->sizeOnDisk : FileSizeOnDisk(*path);
    } else {
      exists = FileExists(*path);
      if (exists) bytes = FileSizeOnDisk(*path);
    }
    if (!exists) {
      roster.SetStatus(row, PhotoStatus::kMissing);
      continue;
    }
    // An empty size is judged as kUnknownFileSize.
    const int64_t kb = KilobytesFromBytes(bytes.value_or(kUnknownFileSize));
    const bool passes = InSizeWindow(kb, options.minimumKb, options.maximumKb);
    roster.SetStatus(row, passes ? PhotoStatus::kQualified : PhotoStatus::kOutOfWindow);
    qualified += passes;
  }
  return qualified;
}

}  // namespace xj
