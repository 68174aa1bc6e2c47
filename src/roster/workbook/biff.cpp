#include "roster/workbook/biff.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/gbk.h"
#include "roster/cell_text.h"
#include "roster/workbook/cell_values.h"
#include "roster/workbook/compound_file.h"
#include "roster/workbook/text_decode.h"

namespace xj {
namespace {

enum RecordType : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kMulBlank = 0x00BE,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kBiff5 = 0x0500;
constexpr int kMaxRows = 65536;  // the most an .xls sheet can hold
constexpr int kRosterColumns = 4;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
double F64(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A number packed into 32 bits: a double's high half or a 30-bit integer,
// either of them possibly to be divided by 100.
double RkValue(uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<int32_t>(rk) >> 2;
  } else {
    const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return rk & 1 ? value / 100 : value;
}

// Written through a pointer into a buffer sized for the worst case: a
// roster has a hundred thousand strings, and byte-by-byte appends were
// the reader's largest cost.
std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out(text.size() * 3, '\0');
  char* o = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | c >> 6);
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | c >> 12);
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {  // a pair of two units makes four bytes: still within 3 per unit
      *o++ = static_cast<char>(0xF0 | c >> 18);
      *o++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// A record's body followed by the bodies of the CONTINUE records after
// it, read as one run. Characters of a string that cross into the next
// piece start there with a fresh byte saying whether they are one byte
// or two wide.
class PieceReader {
 public:
  explicit PieceReader(std::vector<std::span<const uint8_t>> pieces) : pieces_(std::move(pieces)) {}

  bool Skip(size_t count) {
    while (count > 0) {
      if (!NextPieceIfDone()) return false;
      const size_t take = std::min(count, Left());
      at_ += take;
      count -= take;
    }
    return true;
  }
  bool Bytes(uint8_t* out, size_t count) {
    while (count > 0) {
      if (!NextPieceIfDone()) return false;
      const size_t take = std::min(count, Left());
      std::memcpy(out, pieces_[piece_].data() + at_, take);
      at_ += take;
      out += take;
      count -= take;
    }
    return true;
  }
  bool U8(uint8_t& value) { return Bytes(&value, 1); }
  bool U16(uint16_t& value) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    value = xj::U16(b);
    return true;
  }
  bool U32(uint32_t& value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = xj::U32(b);
    return true;
  }

  bool Chars(size_t count, bool wide, std::u16string& out) {
    out.clear();
    while (count > 0) {
      if (Left() == 0) {
        if (++piece_ >= pieces_.size()) return false;
        at_ = 0;
        uint8_t flags;
        if (!U8(flags)) return false;
        wide = flags & 1;
      }
      const uint8_t* p = pieces_[piece_].data() + at_;
      const size_t take = std::min(count, wide ? Left() / 2 : Left());
      if (take == 0) return false;  // half a character before the boundary
      const size_t had = out.size();
      out.resize(had + take);
      char16_t* o = out.data() + had;
      if (wide) {
        for (size_t i = 0; i < take; ++i) o[i] = static_cast<char16_t>(xj::U16(p + 2 * i));
      } else {
        for (size_t i = 0; i < take; ++i) o[i] = p[i];
      }
      at_ += wide ? 2 * take : take;
      count -= take;
    }
    return true;
  }

  bool AtEnd() const { return piece_ + 1 >= pieces_.size() && Left() == 0; }

 private:
  size_t Left() const { return piece_ < pieces_.size() ? pieces_[piece_].size() - at_ : 0; }
  bool NextPieceIfDone() {
    while (Left() == 0) {
      if (piece_ + 1 >= pieces_.size()) return false;
      ++piece_;
      at_ = 0;
    }
    return true;
  }

  std::vector<std::span<const uint8_t>> pieces_;
  size_t piece_ = 0;
  size_t at_ = 0;
};

// A BIFF8 string: character count, option flags, then the characters,
// followed by rich-text runs and phonetic data that a plain text skips.
bool ReadUnicodeString(PieceReader& reader, std::string& out) {
  uint16_t count;
  uint8_t flags;
  if (!reader.U16(count) || !reader.U8(flags)) return false;
  uint16_t runs = 0;
  uint32_t phonetic = 0;
  if ((flags & 0x08) && !reader.U16(runs)) return false;
  if ((flags & 0x04) && !reader.U32(phonetic)) return false;
  std::u16string chars;
  if (!reader.Chars(count, flags & 1, chars)) return false;
  out = Utf16ToUtf8(chars);
  return reader.Skip(size_t{runs} * 4) && reader.Skip(phonetic);
}

bool IsCellRecord(uint16_t type) {
  switch (type) {
    case kFormula:
    case kMulRk:
    case kMulBlank:
    case kRString:
    case kLabelSst:
    case kBlank:
    case kNumber:
    case kLabel:
    case kBoolErr:
    case kRk: return true;
  }
  return false;
}

struct Record {
  uint16_t type;
  std::span<const uint8_t> body;
};

class Workbook {
 public:
  explicit Workbook(std::span<const uint8_t> stream) : stream_(stream) {}

  bool ReadGlobals();
  std::optional<RosterSheet> ReadFirstSheet();

 private:
  // The record at `at_`, moving past it; false at the end of the stream
  // or at a record that runs past it.
  bool Next(Record& record);
  // The record's body and those of the CONTINUE records after it.
  PieceReader Continued(const Record& record);
  bool ReadSharedStrings(const Record& record);
  bool ReadByteString(const uint8_t* p, size_t size, size_t countBytes, std::string& out) const;
  bool ReadCellString(std::span<const uint8_t> body, std::string& out) const;
  CellValue NumberCell(double number, uint16_t xf) const;
  void Store(uint16_t row, uint16_t column, const CellValue& value);
  void StoreText(uint16_t row, uint16_t column, const std::string& text);

  std::span<const uint8_t> stream_;
  size_t at_ = 0;
  bool biff8_ = true;
  bool date1904_ = false;
  uint16_t codePage_ = 936;
  std::optional<uint32_t> firstSheet_;
  std::vector<std::string> sharedStrings_;
  std::vector<uint16_t> xfFormats_;
  std::map<uint16_t, bool> customFormatIsDate_;
  std::vector<std::array<std::string, kRosterColumns>> cells_;
  int firstRowSeen_ = kMaxRows;
  int lastRowSeen_ = -1;
};

bool Workbook::Next(Record& record) {
  if (at_ + 4 > stream_.size()) return false;
  const uint16_t size = U16(stream_.data() + at_ + 2);
  if (at_ + 4 + size > stream_.size()) return false;
  record = {U16(stream_.data() + at_), {stream_.data() + at_ + 4, size}};
  at_ += 4 + size;
  return true;
}

PieceReader Workbook::Continued(const Record& record) {
  std::vector<std::span<const uint8_t>> pieces = {record.body};
  Record next;
  for (size_t before = at_; Next(next); before = at_) {
    if (next.type != kContinue) {
      at_ = before;
      break;
    }
    pieces.push_back(next.body);
  }
  return PieceReader(std::move(pieces));
}

bool Workbook::ReadGlobals() {
  Record record;
  if (!Next(record) || record.type != kBof || record.body.size() < 4) return false;
  const uint16_t version = U16(record.body.data());
  if (version != kBiff8 && version != kBiff5) return false;
  biff8_ = version == kBiff8;
  while (Next(record)) {
    const uint8_t* p = record.body.data();
    const size_t size = record.body.size();
    switch (record.type) {
      case kEof: return firstSheet_.has_value();
      case kFilePass: return false;  // encrypted
      case kCodePage:
        if (size >= 2) codePage_ = U16(p);
        break;
      case kDateMode:
        if (size >= 2) date1904_ = U16(p) == 1;
        break;
      case kXf:
        if (size >= 4) xfFormats_.push_back(U16(p + 2));
        break;
      case kFormat:
        if (size >= 3) {
          std::string text;
          bool ok;
          if (biff8_) {
            PieceReader reader({record.body.subspan(2)});
            ok = ReadUnicodeString(reader, text);
          } else {
            ok = ReadByteString(p + 2, size - 2, 1, text);
          }
          if (ok) customFormatIsDate_[U16(p)] = IsDateFormatText(text);
        }
        break;
      case kBoundSheet:
        if (size >= 4 && !firstSheet_) firstSheet_ = U32(p);
        break;
      case kSst:
        if (!ReadSharedStrings(record)) return false;
        break;
    }
  }
  return false;
}

bool Workbook::ReadSharedStrings(const Record& record) {
  PieceReader reader = Continued(record);
  uint32_t total, unique;
  if (!reader.U32(total) || !reader.U32(unique)) return false;
  sharedStrings_.reserve(std::min<size_t>(unique, stream_.size() / 3));
  // Some writers count wrongly; the strings end where the data ends.
  for (uint32_t i = 0; i < unique && !reader.AtEnd(); ++i) {
    std::string text;
    if (!ReadUnicodeString(reader, text)) return false;
    sharedStrings_.push_back(std::move(text));
  }
  return true;
}

bool Workbook::ReadByteString(const uint8_t* p, size_t size, size_t countBytes, std::string& out) const {
  if (size < countBytes) return false;
  const size_t count = countBytes == 1 ? p[0] : U16(p);
  if (size < countBytes + count) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(p + countBytes), count);
  if (codePage_ == 936) {
    out = GbkToUtf8(bytes);
  } else {
    out.clear();
    for (const unsigned char c : bytes) AppendUtf8(out, c);  // Western code pages, near enough
  }
  return true;
}

bool Workbook::ReadCellString(std::span<const uint8_t> body, std::string& out) const {
  if (!biff8_) return ReadByteString(body.data(), body.size(), 2, out);
  PieceReader reader({body});
  return ReadUnicodeString(reader, out);
}

CellValue Workbook::NumberCell(double number, uint16_t xf) const {
  if (xf >= xfFormats_.size()) return {.kind = CellValue::Kind::kNumber, .number = number};
  const uint16_t format = xfFormats_[xf];
  const auto custom = customFormatIsDate_.find(format);
  const bool isDate = custom != customFormatIsDate_.end() ? custom->second : IsBuiltInDateFormat(format);
  return SerialCell(number, isDate, date1904_);
}

void Workbook::Store(uint16_t row, uint16_t column, const CellValue& value) {
  if (row == 0 || column >= kRosterColumns) return;
  if (cells_.size() <= row) cells_.resize(size_t{row} + 1);
  // Text is the cell's text as it is: copied once, not through CellText.
  if (value.kind == CellValue::Kind::kText)
    cells_[row][column] = value.text;
  else
    cells_[row][column] = CellText(value);
}

void Workbook::StoreText(uint16_t row, uint16_t column, const std::string& text) {
  if (row == 0 || column >= kRosterColumns) return;
  if (cells_.size() <= row) cells_.resize(size_t{row} + 1);
  cells_[row][column] = text;
}

std::optional<RosterSheet> Workbook::ReadFirstSheet() {
  if (!firstSheet_ || *firstSheet_ >= stream_.size()) return std::nullopt;
  at_ = *firstSheet_;
  Record record;
  if (!Next(record) || record.type != kBof) return std::nullopt;
  std::optional<int> usedRowCount;
  std::optional<std::pair<uint16_t, uint16_t>> pendingFormula;  // its text comes in the STRING after it
  int depth = 1;                                                // charts inside a sheet bring their own BOF..EOF
  while (depth > 0) {
    if (!Next(record)) return std::nullopt;
    const uint8_t* p = record.body.data();
    const size_t size = record.body.size();
    if (record.type == kBof) ++depth;
    if (record.type == kEof) --depth;
    if (depth != 1) continue;
    if (record.type == kDimensions) {
      if (size >= 14) {
        const uint32_t first = U32(p), end = U32(p + 4);
        if (end > kMaxRows) return std::nullopt;
        usedRowCount = end > first ? static_cast<int>(end - first) : 1;
        cells_.reserve(end);  // no moving of rows while they fill
      } else if (size >= 10) {
        const uint16_t first = U16(p), end = U16(p + 2);
        usedRowCount = end > first ? end - first : 1;
      }
      continue;
    }
    if (record.type == kString) {
      if (!pendingFormula) continue;
      CellValue value{.kind = CellValue::Kind::kText};
      if (biff8_) {
        PieceReader reader = Continued(record);
        if (!ReadUnicodeString(reader, value.text)) return std::nullopt;
      } else if (!ReadByteString(p, size, 2, value.text)) {
        return std::nullopt;
      }
      Store(pendingFormula->first, pendingFormula->second, value);
      pendingFormula.reset();
      continue;
    }
    if (!IsCellRecord(record.type)) continue;
    // Every cell record starts with row, column and format.
    if (size < 6) return std::nullopt;
    const uint16_t row = U16(p);
    const uint16_t column = U16(p + 2);
    const uint16_t xf = U16(p + 4);
    firstRowSeen_ = std::min<int>(firstRowSeen_, row);
    lastRowSeen_ = std::max<int>(lastRowSeen_, row);
    switch (record.type) {
      case kLabelSst:
        if (size >= 10) {
          const uint32_t index = U32(p + 6);
          if (index >= sharedStrings_.size()) return std::nullopt;
          StoreText(row, column, sharedStrings_[index]);
        }
        break;
      case kLabel:
      case kRString: {
        CellValue value{.kind = CellValue::Kind::kText};
        if (!ReadCellString(record.body.subspan(6), value.text)) return std::nullopt;
        Store(row, column, value);
        break;
      }
      case kNumber:
        if (size >= 14) Store(row, column, NumberCell(F64(p + 6), xf));
        break;
      case kRk:
        if (size >= 10) Store(row, column, NumberCell(RkValue(U32(p + 6)), xf));
        break;
      case kMulRk:
        for (size_t at = 4, next = column; at + 6 + 2 <= size; at += 6, ++next)
          Store(row, static_cast<uint16_t>(next), NumberCell(RkValue(U32(p + at + 2)), U16(p + at)));
        break;
      case kBoolErr:
        if (size >= 8) {
          if (p[7])
            Store(row, column, {.kind = CellValue::Kind::kError, .error = p[6]});
          else
            Store(row, column, {.kind = CellValue::Kind::kBoolean, .boolean = p[6] != 0});
        }
        break;
      case kFormula:
        if (size < 14) break;
        if (U16(p + 12) != 0xFFFF) {
          Store(row, column, NumberCell(F64(p + 6), xf));
        } else if (p[6] == 0) {
          pendingFormula = {row, column};
        } else if (p[6] == 1) {
          Store(row, column, {.kind = CellValue::Kind::kBoolean, .boolean = p[8] != 0});
        } else if (p[6] == 2) {
          Store(row, column, {.kind = CellValue::Kind::kError, .error = p[8]});
        } else {
          Store(row, column, {.kind = CellValue::Kind::kText});
        }
        break;
    }
  }

  RosterSheet sheet;
  if (usedRowCount)
    sheet.usedRowCount = *usedRowCount;
  else if (lastRowSeen_ >= 0)
    sheet.usedRowCount = lastRowSeen_ - firstRowSeen_ + 1;
  cells_.resize(std::max<size_t>(sheet.usedRowCount, 1));
  sheet.rows.assign(std::make_move_iterator(cells_.begin() + 1), std::make_move_iterator(cells_.end()));
  return sheet;
}

}  // namespace

std::optional<RosterSheet> ReadBiffSheet(std::span<const uint8_t> file) {
  std::vector<uint8_t> storage;
  auto stream = ReadCompoundStreamView(file, "Workbook", storage);
  if (!stream) stream = ReadCompoundStreamView(file, "Book", storage);
  if (!stream) return std::nullopt;
  Workbook workbook(*stream);
  if (!workbook.ReadGlobals()) return std::nullopt;
  return workbook.ReadFirstSheet();
}

}  // namespace xj
