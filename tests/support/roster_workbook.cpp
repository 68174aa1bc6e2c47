/*
 * Writes a roster as an .xls file in memory. WorkbookStream lays out little-endian BIFF8 records
 * for the globals and one sheet. RosterWorkbook wraps that stream in a version 3 compound file
 * with 512-byte sectors. After the header come the stream's sectors, one directory sector, then
 * the FAT sectors, whose count follows from the stream length.
 */
#include "support/roster_workbook.h"

#include <cstdint>
#include <stdexcept>

namespace xj::test {
namespace {

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // and anything else four.
    const size_t n = b < 0x80 ? 1 : b >> 5 == 6 ? 2 : b >> 4 == 14 ? 3 : 4;
    // 0x7F >> n keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += n;
    // Code points above the BMP become surrogate pairs; for example, U+20000 gives D840 DC00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

void Record(std::string& out, uint16_t type, const std::string& body) {
  Put16(out, type);
  Put16(out, static_cast<uint32_t>(body.size()));
  out += body;
}

// kind is 0x0005 for the workbook globals and 0x0010 for a worksheet.
std::string Bof(uint16_t kind) {
  std::string body;
  Put16(body, 0x0600);  // BIFF8
  Put16(body, kind);
  Put16(body, 0);
  Put16(body, 1997);
  Put32(body, 0);
  Put32(body, 0x0006);
  return body;
}

// A cell holding text: row, column, format, then the characters as UTF-16.
std::string Label(uint32_t row, uint32_t column, const std::string& text) {
  const std::u16string wide = Utf16(text);
  std::string body;
  Put16(body, row);
  Put16(body, column);
  // Format record index 15, then the character count and flag 0x01 for uncompressed UTF-16.
  Put16(body, 15);
  Put16(body, static_cast<uint32_t>(wide.size()));
  body += '\x01';
  for (const char16_t c : wide) Put16(body, c);
  return body;
}

std::string WorkbookStream(const std::vector<std::array<std::string, 4>>& students) {
  std::string sheet;
  Record(sheet, 0x0809, Bof(0x0010));
  // DIMENSIONS holds the first row 0, one past the last row (students plus the header), the first
  // column 0, and one past the last column, 4.
  std::string dimensions;
  Put32(dimensions, 0);
  Put32(dimensions, static_cast<uint32_t>(students.size() + 1));
  Put16(dimensions, 0);
  Put16(dimensions, 4);
  Put16(dimensions, 0);
  Record(sheet, 0x0200, dimensions);
  const std::array<std::string, 4> headers = {"序号", "姓名", "性别", "身份证号码"};
  for (uint32_t c = 0; c < 4; ++c) Record(sheet, 0x0204, Label(0, c, headers[c]));
  for (size_t r = 0; r < students.size(); ++r)
    for (uint32_t c = 0; c < 4; ++c)
      if (!students[r][c].empty()) Record(sheet, 0x0204, Label(static_cast<uint32_t>(r + 1), c, students[r][c]));
  Record(sheet, 0x000A, "");

  std::string globals;
  Record(globals, 0x0809, Bof(0x0005));
  const size_t boundSheetSize = 4 + 4 + 2 + 2 + 6;  // header, offset, state and kind, name "Sheet1"
  const size_t eofSize = 4;
  std::string boundSheet;
  // The sheet's BOF sits right after globals, that is, after the current size plus the BOUNDSHEET
  // and EOF records still to come.
  Put32(boundSheet, static_cast<uint32_t>(globals.size() + boundSheetSize + eofSize));
  Put16(boundSheet, 0);
  boundSheet += '\x06';
  boundSheet += '\x00';
  boundSheet += "Sheet1";
  Record(globals, 0x0085, boundSheet);
  Record(globals, 0x000A, "");
  std::string stream = globals + sheet;
  // Short streams belong in the mini stream; padding keeps this one in
  // ordinary sectors. Nothing reads past the sheet's end.
  if (stream.size() < 4096) stream.resize(4096, '\0');
  return stream;
}

}  // namespace

std::string RosterWorkbook(const std::vector<std::array<std::string, 4>>& students) {
  constexpr uint32_t kSector = 512, kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
  std::string stream = WorkbookStream(students);
  // The stream is rounded up to whole sectors: a 4100-byte stream becomes 4608 bytes, 9 sectors.
  stream.resize((stream.size() + kSector - 1) / kSector * kSector, '\0');
  const uint32_t streamSectors = static_cast<uint32_t>(stream.size() / kSector);
  uint32_t fatSectors = 1;
  while (fatSectors * (kSector / 4) < streamSectors + 1 + fatSectors) ++fatSectors;
  // The header lists at most 109 FAT sectors.
  if (fatSectors > 109) throw std::length_error("roster too large for a workbook without extra FAT lists");
  const uint32_t directorySector = streamSectors, firstFat = streamSectors + 1;

  std::string file;
  file += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
  Put16(file, 0x003E);
  Put16(file, 3);
  Put16(file, 0xFFFE);
  Put16(file, 9);
  Put16(file, 6);
  file += std::string(6, '\0');
  Put32(file, 0);  // directory sectors (none counted in version 3)
  Put32(file, fatSectors);
  Put32(file, directorySector);
  Put32(file, 0);
  // The mini stream cutoff is 4096 bytes, which the padding in WorkbookStream keeps the stream at
  // or above.
  Put32(file, 4096);
  Put32(file, kEnd);  // no mini FAT
  Put32(file, 0);
  Put32(file, kEnd);  // no extra FAT lists
  Put32(file, 0);
  for (uint32_t i = 0; i < 109; ++i) Put32(file, i < fatSectors ? firstFat + i : kFree);

  file += stream;

  // Each directory entry is 128 bytes: 64 for the UTF-16 name, then its byte length with
  // terminator, type, colour, left and right siblings, child, 36 more bytes, start sector and
  // 64-bit size.
  const auto entry = [](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string e;
    for (const char16_t c : name) Put16(e, c);
    e.resize(64, '\0');
    Put16(e, static_cast<uint32_t>((name.size() + 1) * 2));
    e += static_cast<char>(type);
    e += '\x01';  // black
    Put32(e, kFree);
    Put32(e, kFree);
    Put32(e, child);
    e += std::string(16 + 4 + 16, '\0');  // class, state bits, times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
  };
  // The root (type 5) has the Workbook stream (type 2, entry 1) as its only child, and it has no
  // mini stream.
  std::string directory = entry(u"Root Entry", 5, 1, kEnd, 0) +
                          entry(u"Workbook", 2, kFree, 0, static_cast<uint32_t>(stream.size()));
  directory.resize(kSector, '\0');
  // Bytes 68 to 79 of an entry hold the left sibling, right sibling and child; all FF marks no
  // link.
  for (size_t at = 256; at < kSector; at += 128) {  // two unused entries
    directory.replace(at + 68, 12, std::string(12, '\xFF'));
  }
  file += directory;

  std::string fat;
  // Each stream sector points to the next, and the last one ends the chain.
  for (uint32_t s = 0; s < streamSectors; ++s) Put32(fat, s + 1 == streamSectors ? kEnd : s + 1);
  Put32(fat, kEnd);  // the directory
  for (uint32_t i = 0; i < fatSectors; ++i) Put32(fat, kFatSector);
  fat.resize(size_t{fatSectors} * kSector, '\xFF');
  file += fat;
  return file;
}

}  // namespace xj::test
