// Our reader against another reader of the same files, cell by cell:
// where the peer sees a value, ours must give that value's text.
#include <freexl.h>
#include <gtest/gtest.h>

#include "roster/cell_text.h"
#include "roster/workbook/workbook.h"
#include "support/fixture.h"

namespace xj {
namespace {

// "2023-03-15 13:45:00" as the locale shows it: "2023/3/15 13:45:00".
std::string PeerDateText(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char out[48];
  if (std::sscanf(text.c_str(), "%d:%d:%d", &hour, &minute, &second) == 3 && text.size() == 8) {
    std::snprintf(out, sizeof out, "%d:%02d:%02d", hour, minute, second);
    return out;
  }
  const int fields = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  std::snprintf(out, sizeof out, "%d/%d/%d", year, month, day);
  std::string result = out;
  if (fields == 6 && hour + minute + second > 0) {
    std::snprintf(out, sizeof out, " %d:%02d:%02d", hour, minute, second);
    result += out;
  }
  return result;
}

// The peer's value as text, or nullopt where it sees nothing.
std::optional<std::string> PeerText(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return CellText({.kind = CellValue::Kind::kNumber, .number = static_cast<double>(cell.value.int_value)});
    case FREEXL_CELL_DOUBLE: return CellText({.kind = CellValue::Kind::kNumber, .number = cell.value.double_value});
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return std::string(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return PeerDateText(cell.value.text_value);
  }
  return std::nullopt;
}

TEST(WorkbookPeerTest, AgreesWithAnotherReaderCellByCell) {
  // The peer reads neither BIFF5 nor a string table of long_strings_lo.xls's size.
  for (const char* file : {"class40_lo.xls", "class40_sheetjs.xls", "cases_lo.xls", "from_row3_lo.xls"}) {
    SCOPED_TRACE(file);
    const void* peer = nullptr;
    ASSERT_EQ(freexl_open(test::FixturePath("workbooks", file).c_str(), &peer), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(peer, 0), FREEXL_OK);
    const std::string bytes = test::FixtureBytes("workbooks", file);
    const auto sheet = ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(sheet);
    int compared = 0;
    for (size_t i = 0; i < sheet->rows.size(); ++i) {
      for (unsigned short column = 0; column < 4; ++column) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(peer, static_cast<unsigned>(i + 1), column, &cell) != FREEXL_OK) continue;
        const auto expected = PeerText(cell);
        if (!expected) continue;
        EXPECT_EQ(sheet->rows[i][column], *expected) << "row " << i + 2 << " column " << column;
        ++compared;
      }
    }
    EXPECT_GT(compared, 0);
    freexl_close(peer);
  }
}

}  // namespace
}  // namespace xj
