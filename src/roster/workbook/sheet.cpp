#include "roster/workbook/sheet.h"

#include <algorithm>

namespace xj {

void SheetBuilder::Put(int64_t row, int64_t column, std::string text) {
  if (text.empty() || row < 0 || row >= kMaxSheetRows || column < 0) return;
  firstRow_ = firstRow_ < 0 ? row : std::min(firstRow_, row);
  lastRow_ = std::max(lastRow_, row);
  if (row == 0 || column >= 4) {
    if (column < kSheetColumns && other_.size() < kMaxOtherCells)
      other_.push_back({static_cast<int>(row), static_cast<int>(column), std::move(text)});
    return;
  }
  if (cells_.size() < static_cast<size_t>(row)) cells_.resize(static_cast<size_t>(row));
  cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column)] = std::move(text);
}

void SheetBuilder::PutBlock(int64_t row, int64_t column, int64_t rows, int64_t columns, const std::string& text) {
  if (text.empty() || rows <= 0 || columns <= 0 || row < 0 || column < 0 || row >= kMaxSheetRows) return;
  const int64_t lastRow = std::min(row + rows, kMaxSheetRows) - 1;
  const int64_t lastColumn = column + std::min<int64_t>(columns, kMaxSheetRows) - 1;
  // The used range reaches the block's far corner, whatever is stored.
  Put(row, column, text);
  Put(lastRow, lastColumn, text);
  // Within A to D every cell; beyond, only while there is room, so that a
  // block repeated over a million rows costs no more than the cap. The
  // copies together stay within a budget: a 901-byte file repeating a
  // 1,000-character text over a million rows would otherwise ask for 4 GB.
  const size_t copyCost = text.size() + sizeof(std::string);
  for (int64_t r = row; r <= lastRow && column < kSheetColumns; ++r) {
    const bool room = other_.size() < kMaxOtherCells;
    if (r == 0 && !room) continue;
    const int64_t last = std::min<int64_t>(lastColumn, room ? kSheetColumns - 1 : 3);
    if (column > last) break;
    for (int64_t c = column; c <= last; ++c) {
      if (repeatedBytes_ + copyCost > kMaxRepeatedBytes) return;
      repeatedBytes_ += copyCost;
      Put(r, c, text);
    }
  }
}

void SheetBuilder::SetUsedRows(int64_t first, int64_t last) {
  statedFirst_ = first;
  statedLast_ = last;
  // Room for the rows it states, so that they fill without moving: up to
  // as many as an .xls sheet holds, which a file's claim cannot inflate.
  cells_.reserve(static_cast<size_t>(std::clamp<int64_t>(last, 0, 65536)));
}

RosterSheet SheetBuilder::Finish() {
  RosterSheet sheet;
  int64_t first = firstRow_, last = lastRow_;
  if (statedLast_ >= 0) {
    first = firstRow_ < 0 ? statedFirst_ : std::min(statedFirst_, firstRow_);
    last = std::max(statedLast_, lastRow_);
  }
  if (last >= 0)
    sheet.usedRowCount = static_cast<int>(std::min(last, kMaxSheetRows - 1) - std::max<int64_t>(first, 0) + 1);
  // Rows 2 to usedRowCount; those past the last stored one stay out.
  cells_.resize(std::min(cells_.size(), static_cast<size_t>(sheet.usedRowCount - 1)));
  sheet.rows = std::move(cells_);
  sheet.otherCells = std::move(other_);
  return sheet;
}

}  // namespace xj
