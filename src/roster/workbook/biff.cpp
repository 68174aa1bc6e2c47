#include "roster/workbook/biff.h"

#include <algorithm>
#include <cstring>
#include <deque>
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

// UTF-16 units to UTF-8, written straight after the text `out` already
// holds: a roster has a hundred thousand strings, and building each
// through a temporary was the reader's largest cost. Units are two bytes
// each, or one when the string is stored compressed. A high surrogate at
// the end of one run of units may pair with a low one at the start of the
// next (a string continued into another record): `high` carries it over,
// and FinishUtf8 ends a string whose last unit was one.
class Utf8Writer {
 public:
  explicit Utf8Writer(std::string& out) : out_(out) {}

  void Units(const uint8_t* p, size_t count, bool wide) {
    const size_t had = out_.size();
    out_.resize(had + count * 3 + 3);  // a carried surrogate may add 3
    char* o = out_.data() + had;
    if (!wide) {
      if (high_) o = Put(o, Unpaired());
      for (size_t i = 0; i < count; ++i) {
        const uint8_t c = p[i];
        if (c < 0x80) {
          *o++ = static_cast<char>(c);
        } else {
          *o++ = static_cast<char>(0xC0 | c >> 6);
          *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
      }
    } else {
      for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(p[2 * i] | p[2 * i + 1] << 8);
        if (c < 0x80 && !high_) {
          *o++ = static_cast<char>(c);
          continue;
        }
        if (high_) {
          if (c >= 0xDC00 && c < 0xE000) {
            o = Put(o, 0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00));
            high_ = 0;
            continue;
          }
          o = Put(o, Unpaired());
        }
        if (c >= 0xD800 && c < 0xDC00) {
          high_ = c;
          continue;
        }
        if (c >= 0xDC00 && c < 0xE000) c = 0xFFFD;
        o = Put(o, c);
      }
    }
    out_.resize(static_cast<size_t>(o - out_.data()));
  }

  void FinishUtf8() {
    if (!high_) return;
    const size_t had = out_.size();
    out_.resize(had + 3);
    out_.resize(static_cast<size_t>(Put(out_.data() + had, Unpaired()) - out_.data()));
  }

 private:
  uint32_t Unpaired() {
    high_ = 0;
    return 0xFFFD;
  }
  static char* Put(char* o, uint32_t c) {
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | c >> 6);
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | c >> 12);
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | c >> 18);
      *o++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return o;
  }

  std::string& out_;
  uint32_t high_ = 0;
};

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

  // `count` characters, appended to `out` as UTF-8.
  bool Chars(size_t count, bool wide, std::string& out) {
    Utf8Writer writer(out);
    while (count > 0) {
      if (Left() == 0) {
        if (++piece_ >= pieces_.size()) return false;
        at_ = 0;
        uint8_t flags;
        if (!U8(flags)) return false;
        wide = flags & 1;
      }
      const size_t take = std::min(count, wide ? Left() / 2 : Left());
      if (take == 0) return false;  // half a character before the boundary
      writer.Units(pieces_[piece_].data() + at_, take, wide);
      at_ += wide ? 2 * take : take;
      count -= take;
    }
    writer.FinishUtf8();
    return true;
  }

  bool AtEnd() const { return piece_ + 1 >= pieces_.size() && Left() == 0; }
  // Bytes of all the pieces together.
  size_t Size() const {
    size_t size = 0;
    for (const auto& piece : pieces_) size += piece.size();
    return size;
  }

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
// The text is appended to `out`.
bool ReadUnicodeString(PieceReader& reader, std::string& out) {
  uint16_t count;
  uint8_t flags;
  if (!reader.U16(count) || !reader.U8(flags)) return false;
  uint16_t runs = 0;
  uint32_t phonetic = 0;
  if ((flags & 0x08) && !reader.U16(runs)) return false;
  if ((flags & 0x04) && !reader.U32(phonetic)) return false;
  if (!reader.Chars(count, flags & 1, out)) return false;
  return reader.Skip(size_t{runs} * 4) && reader.Skip(phonetic);
}

// The same string when it lies within one record, as a cell's does: read
// in place, without a reader of pieces.
bool ReadUnicodeString(std::span<const uint8_t> body, std::string& out) {
  if (body.size() < 3) return false;
  const size_t count = U16(body.data());
  const uint8_t flags = body[2];
  size_t at = 3;
  size_t runs = 0, phonetic = 0;
  if (flags & 0x08) {
    if (body.size() < at + 2) return false;
    runs = U16(body.data() + at);
    at += 2;
  }
  if (flags & 0x04) {
    if (body.size() < at + 4) return false;
    phonetic = U32(body.data() + at);
    at += 4;
  }
  const bool wide = flags & 1;
  const size_t bytes = wide ? 2 * count : count;
  if (body.size() - at < bytes || body.size() - at - bytes < uint64_t{runs} * 4 + phonetic) return false;
  Utf8Writer writer(out);
  writer.Units(body.data() + at, count, wide);
  writer.FinishUtf8();
  return true;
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

// The workbook stream as the runs of the file it lies in, read in place.
// The few records that cross from one run into the next are joined in
// copies of their own, which live as long as the stream does.
class Stream {
 public:
  explicit Stream(std::vector<std::span<const uint8_t>> runs) : runs_(std::move(runs)) {
    for (const auto& run : runs_) {
      starts_.push_back(size_);
      size_ += run.size();
    }
  }

  size_t size() const { return size_; }

  // `count` bytes from `at`, which the caller has checked lie within the
  // stream.
  const uint8_t* Bytes(size_t at, size_t count) {
    if (at < runStart_ || at >= runStart_ + runs_[run_].size()) {
      run_ = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
      runStart_ = starts_[run_];
    }
    const size_t offset = at - runStart_;
    if (count <= runs_[run_].size() - offset) return runs_[run_].data() + offset;
    std::vector<uint8_t>& joined = joined_.emplace_back(count);
    for (size_t done = 0, run = run_; done < count; ++run) {
      const size_t from = done == 0 ? offset : 0;
      const size_t take = std::min(count - done, runs_[run].size() - from);
      std::memcpy(joined.data() + done, runs_[run].data() + from, take);
      done += take;
    }
    return joined.data();
  }

 private:
  std::vector<std::span<const uint8_t>> runs_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
  size_t run_ = 0, runStart_ = 0;
  std::deque<std::vector<uint8_t>> joined_;
};

class Workbook {
 public:
  explicit Workbook(Stream& stream) : stream_(stream) {}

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
  // Whether each format record (XF) shows numbers as dates, worked out
  // once from the formats when the sheet's cells start.
  void ResolveDateFormats();
  CellValue NumberCell(double number, uint16_t xf) const;
  // The text of the cell at `row`, `column`, emptied; cells outside the
  // roster (the heading row, columns past D) get a scratch text, so that
  // what they hold is still read and checked.
  std::string& Cell(uint16_t row, uint16_t column);
  void Store(uint16_t row, uint16_t column, const CellValue& value);

  Stream& stream_;
  size_t at_ = 0;
  bool biff8_ = true;
  bool date1904_ = false;
  uint16_t codePage_ = 936;
  std::optional<uint32_t> firstSheet_;
  // The shared strings one after another in one text, string i from
  // sharedStringStarts_[i] to sharedStringStarts_[i + 1].
  std::string sharedStrings_;
  std::vector<size_t> sharedStringStarts_ = {0};
  std::vector<uint16_t> xfFormats_;
  std::map<uint16_t, bool> customFormatIsDate_;
  std::vector<uint8_t> xfIsDate_;
  // Sheet rows from row 2 on: cells_[0] is row 2.
  std::vector<std::array<std::string, kRosterColumns>> cells_;
  std::string scratch_;
  std::vector<SheetCell> otherCells_;  // row 1 and columns past D
  int firstRowSeen_ = kMaxRows;
  int lastRowSeen_ = -1;
};

bool Workbook::Next(Record& record) {
  if (at_ + 4 > stream_.size()) return false;
  const uint8_t* header = stream_.Bytes(at_, 4);
  const uint16_t size = U16(header + 2);
  if (at_ + 4 + size > stream_.size()) return false;
  record = {U16(header), {size > 0 ? stream_.Bytes(at_ + 4, size) : header + 4, size}};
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
  // Room for the worst case, so the text never moves: a byte of the file
  // makes at most two of UTF-8, and a string's characters are written
  // into three bytes each before it is cut to length.
  sharedStrings_.reserve(3 * reader.Size() + 4);
  sharedStringStarts_.reserve(std::min<size_t>(unique, stream_.size() / 3) + 1);
  // Some writers count wrongly; the strings end where the data ends.
  for (uint32_t i = 0; i < unique && !reader.AtEnd(); ++i) {
    if (!ReadUnicodeString(reader, sharedStrings_)) return false;
    sharedStringStarts_.push_back(sharedStrings_.size());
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
  return ReadUnicodeString(body, out);
}

void Workbook::ResolveDateFormats() {
  xfIsDate_.resize(xfFormats_.size());
  for (size_t xf = 0; xf < xfFormats_.size(); ++xf) {
    const uint16_t format = xfFormats_[xf];
    const auto custom = customFormatIsDate_.find(format);
    xfIsDate_[xf] = custom != customFormatIsDate_.end() ? custom->second : IsBuiltInDateFormat(format);
  }
}

CellValue Workbook::NumberCell(double number, uint16_t xf) const {
  if (xf >= xfIsDate_.size()) return {.kind = CellValue::Kind::kNumber, .number = number};
  return SerialCell(number, xfIsDate_[xf], date1904_);
}

std::string& Workbook::Cell(uint16_t row, uint16_t column) {
  if (row == 0 || column >= kRosterColumns) {
    if (column >= kSheetColumns || otherCells_.size() >= kMaxOtherCells) {
      scratch_.clear();
      return scratch_;
    }
    otherCells_.push_back({row, column, {}});
    return otherCells_.back().text;
  }
  if (cells_.size() < row) cells_.resize(row);
  std::string& cell = cells_[row - 1][column];
  cell.clear();
  return cell;
}

void Workbook::Store(uint16_t row, uint16_t column, const CellValue& value) {
  Cell(row, column) = CellText(value);
}

std::optional<RosterSheet> Workbook::ReadFirstSheet() {
  if (!firstSheet_ || *firstSheet_ >= stream_.size()) return std::nullopt;
  at_ = *firstSheet_;
  Record record;
  if (!Next(record) || record.type != kBof) return std::nullopt;
  ResolveDateFormats();
  std::optional<int> usedRowCount;
  // A formula whose text comes in the STRING record after it: its cell,
  // or a row of -1 for none.
  int pendingRow = -1;
  uint16_t pendingColumn = 0;
  int depth = 1;  // charts inside a sheet bring their own BOF..EOF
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
      if (pendingRow < 0) continue;
      std::string& text = Cell(static_cast<uint16_t>(pendingRow), pendingColumn);
      if (biff8_) {
        PieceReader reader = Continued(record);
        if (!ReadUnicodeString(reader, text)) return std::nullopt;
      } else if (!ReadByteString(p, size, 2, text)) {
        return std::nullopt;
      }
      pendingRow = -1;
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
          if (index >= sharedStringStarts_.size() - 1) return std::nullopt;  // index + 1 could wrap
          const size_t start = sharedStringStarts_[index];
          Cell(row, column).assign(sharedStrings_, start, sharedStringStarts_[index + 1] - start);
        }
        break;
      case kLabel:
      case kRString:
        if (!ReadCellString(record.body.subspan(6), Cell(row, column))) return std::nullopt;
        break;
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
          pendingRow = row;
          pendingColumn = column;
        } else if (p[6] == 1) {
          Store(row, column, {.kind = CellValue::Kind::kBoolean, .boolean = p[8] != 0});
        } else if (p[6] == 2) {
          Store(row, column, {.kind = CellValue::Kind::kError, .error = p[8]});
        } else {
          Cell(row, column);  // an empty text
        }
        break;
    }
  }

  RosterSheet sheet;
  if (usedRowCount)
    sheet.usedRowCount = *usedRowCount;
  else if (lastRowSeen_ >= 0)
    sheet.usedRowCount = lastRowSeen_ - firstRowSeen_ + 1;
  cells_.resize(static_cast<size_t>(std::max(sheet.usedRowCount, 1) - 1));
  sheet.rows = std::move(cells_);
  sheet.otherCells = std::move(otherCells_);
  return sheet;
}

}  // namespace

std::optional<RosterSheet> ReadBiffSheet(std::span<const uint8_t> file) {
  std::vector<uint8_t> storage;
  auto runs = ReadCompoundStreamRuns(file, "Workbook", storage);
  if (!runs) runs = ReadCompoundStreamRuns(file, "Book", storage);
  if (!runs) return std::nullopt;
  Stream stream(std::move(*runs));
  Workbook workbook(stream);
  if (!workbook.ReadGlobals()) return std::nullopt;
  return workbook.ReadFirstSheet();
}

}  // namespace xj
