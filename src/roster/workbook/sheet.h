// The roster as every workbook reader hands it over: the first sheet's
// columns A to D, whatever format the file is in, and beside them the
// cells a roster with headings may need (row 1, columns past D).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xj {

// A cell outside `RosterSheet::rows`; row and column count from 0.
struct SheetCell {
  int row = 0;
  int column = 0;
  std::string text;
};

// Columns A to BL: wider than any class roster a school system exports.
inline constexpr int kSheetColumns = 64;
// Bounds what a hostile file can make the readers keep beside `rows`.
inline constexpr size_t kMaxOtherCells = size_t{1} << 18;

struct RosterSheet {
  // Rows of the first sheet's used range: the last row for a range that
  // starts in row 1, at least 1.
  int usedRowCount = 1;
  // Columns A to D of sheet rows 2 to usedRowCount, as cell texts; rows
  // after the last one with a text in A to D may be left out.
  std::vector<std::array<std::string, 4>> rows;
  // Cells of row 1 and of columns E to BL, in the order read (a later one
  // for the same cell wins); empty texts may be among them. At most
  // kMaxOtherCells.
  std::vector<SheetCell> otherCells;
};

// The most the copies of repeated and merged cells may hold together, in
// bytes: far beyond any roster's repeated texts.
inline constexpr size_t kMaxRepeatedBytes = size_t{64} << 20;

// The most rows a sheet of the newer formats holds; cells below are not
// read, so a file claiming more cannot make the roster huge.
inline constexpr int64_t kMaxSheetRows = 1048576;

// Collects cells as a reader finds them, in any order, and makes the
// roster of them. Rows and columns count from 0 (sheet row 1 is row 0).
class SheetBuilder {
 public:
  // A cell with this text; an empty text is no cell.
  void Put(int64_t row, int64_t column, std::string text);
  // The same text in a block of cells, as repeated and merged cells have
  // it: only the block's part inside A to D is stored.
  void PutBlock(int64_t row, int64_t column, int64_t rows, int64_t columns, const std::string& text);
  // The used range when the file states it.
  void SetUsedRows(int64_t first, int64_t last);
  RosterSheet Finish();

 private:
  std::vector<std::array<std::string, 4>> cells_;  // from sheet row 2 on
  std::vector<SheetCell> other_;
  int64_t firstRow_ = -1, lastRow_ = -1;
  int64_t statedFirst_ = -1, statedLast_ = -1;
  size_t repeatedBytes_ = 0;  // what PutBlock's copies hold
};

}  // namespace xj
