// The class roster from an .xls workbook (Excel 97-2003, BIFF8, and the
// older BIFF5), read without any spreadsheet program.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xj {

struct RosterSheet {
  // Rows of the first sheet's used range: the last row for a range that
  // starts in row 1, at least 1.
  int usedRowCount = 1;
  // Columns A to D of sheet rows 2 to usedRowCount, as cell texts.
  std::vector<std::array<std::string, 4>> rows;
};

// nullopt for anything that is not a workbook this reader can read:
// another format, an encrypted workbook, or a damaged file.
std::optional<RosterSheet> ReadRosterSheet(std::span<const uint8_t> file);

}  // namespace xj
