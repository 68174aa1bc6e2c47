/*
 * Turns a read sheet into roster rows and the warnings a teacher should see. ReadRosterRows puts a
 * SheetGrid over the sheet and asks HeadingColumns for a heading row among its first rows. It then
 * copies the four roster fields from the columns found, or from the first four columns when there
 * is no heading row, and sets apart rows lacking both name and ID. IdWarnings flags empty,
 * exponent-form and repeated IDs, and WarningText joins the warnings into one message.
 */
#include "roster/template_rows.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/file_io.h"
#include "base/text.h"
#include "roster/name_match.h"

namespace xj {
namespace {

// "1.10101200801011E+17": what a long number turns into as text.
bool IsExponentForm(std::string_view id) {
  const size_t e = id.find("E+");
  if (e == std::string_view::npos || e == 0 || e + 2 == id.size()) return false;
  const std::string_view mantissa = id.substr(0, e), exponent = id.substr(e + 2);
  const auto digitsOnly = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const size_t dot = mantissa.find('.');
  // The mantissa must be digits, or one digit, a dot and digits: "1.10101200801011E+17" passes,
  // while "11.0E+17" and "1E+" do not.
  return digitsOnly(exponent) && (dot == std::string_view::npos ? digitsOnly(mantissa)
                                                                : dot == 1 && digitsOnly(mantissa.substr(0, 1)) &&
                                                                      digitsOnly(mantissa.substr(2)));
}

std::string RowName(int sheetRow) { return "第" + IntToText(sheetRow) + "行"; }

// The headings each roster column goes by in the rosters teachers get, in
// order of preference; compared without blanks.
struct Heading {
  std::array<std::string_view, 5> names;
  bool required;
};
constexpr std::array<Heading, 4> kHeadings = {{
    {{"序号", "学号", "编号"}, false},
    {{"姓名", "学生姓名"}, true},
    {{"性别"}, false},
    {{"身份证号", "身份证号码", "身份证件号", "证件号码", "公民身份号码"}, true},
}};
constexpr int kHeaderSearchRows = 20;

// The sheet's cells by row and column, wherever the reader put them.
class SheetGrid {
 public:
  explicit SheetGrid(const RosterSheet& sheet) : sheet_(sheet) {
    // Grid rows count from 0, with row r from 1 on stored at sheet.rows[r - 1], so rows.size() is
    // the index of their last row.
    lastRow_ = static_cast<int>(sheet.rows.size());
    for (const SheetCell& cell : sheet.otherCells) {
      other_[Key(cell.row, cell.column)] = cell.text;
      // Only non-empty other cells raise lastRow_, so an empty cell far down adds no rows to read.
      if (!cell.text.empty()) lastRow_ = std::max(lastRow_, cell.row);
    }
  }
  std::string_view Cell(int row, int column) const {
    if (column < 0) return {};
    // Columns 0 to 3 of rows from 1 on come from sheet.rows; row 0 and higher columns come from
    // the map; a cell in neither reads as empty.
    if (row >= 1 && column < 4)
      return static_cast<size_t>(row - 1) < sheet_.rows.size() ? sheet_.rows[row - 1][column] : std::string_view();
    const auto at = other_.find(Key(row, column));
    return at == other_.end() ? std::string_view() : at->second;
  }
  int LastRow() const { return lastRow_; }

 private:
  // While column stays below kSheetColumns, each cell gets its own key; int64_t keeps the product
  // from overflowing int.
  static int64_t Key(int row, int column) { return int64_t{row} * kSheetColumns + column; }
  // The grid keeps a reference to `sheet` and views into its texts, so it must not outlive it.
  const RosterSheet& sheet_;
  std::unordered_map<int64_t, std::string_view> other_;
  int lastRow_ = 0;
};

// The column under each heading in `row`; nullopt when the row does not
// name both a name and an ID column.
std::optional<std::array<int, 4>> HeadingColumns(const SheetGrid& grid, int row) {
  std::array<int, 4> columns;
  for (size_t field = 0; field < kHeadings.size(); ++field) {
    columns[field] = -1;
    // Names are tried in order of preference, the leftmost matching column winning: 学号 in column 2
    // and 序号 in column 5 give 5. Empty name slots are skipped.
    for (std::string_view name : kHeadings[field].names) {
      for (int column = 0; column < kSheetColumns && columns[field] < 0 && !name.empty(); ++column)
        if (WithoutBlanks(grid.Cell(row, column)) == name) columns[field] = column;
      if (columns[field] >= 0) break;
    }
    // A missing optional heading leaves -1, which grid.Cell reads as empty text.
    if (columns[field] < 0 && kHeadings[field].required) return std::nullopt;
  }
  return columns;
}

bool Blank(std::string_view text) { return WithoutBlanks(text).empty(); }

}  // namespace

std::string FindTemplate(const std::string& directory) {
  for (const char* name : {"数据模板.xls", "数据模板.xlsx", "数据模板.xlsm", "数据模板.ods", "数据模板.csv"}) {
    std::string path = JoinPath(directory, name);
    if (FileExists(path)) return path;
  }
  return {};
}

void DropTrailingEmptyRows(std::vector<TemplateRow>& rows) {
  while (!rows.empty() && rows.back() == TemplateRow{}) rows.pop_back();
}

std::vector<std::string> IdWarnings(const std::vector<std::string>& ids) {
  std::vector<int> rows(ids.size());
  // With no sheet numbers given, rows are named from 1 in list order.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i) + 1;
  return IdWarnings(ids, rows);
}

std::vector<std::string> IdWarnings(const std::vector<std::string>& ids, const std::vector<int>& sheetRows) {
  const auto row = [&](size_t index) { return RowName(sheetRows[index]); };
  std::vector<std::string> lines;
  // File names on Windows ignore case: "…123x" and "…123X" are one file.
  std::unordered_map<std::string, size_t> firstRow;
  firstRow.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    // Blank IDs are reported before the other checks, so they are never paired as duplicates of
    // each other.
    if (TrimBlanks(id).empty()) {
      lines.push_back(row(i) + "没有身份证号");
    } else if (IsExponentForm(id)) {
      lines.push_back(row(i) + "的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写");
    } else if (const auto [at, fresh] = firstRow.try_emplace(AsciiLower(id), i); !fresh) {
      lines.push_back(row(at->second) + "与" + row(i) + "的身份证号相同，两人的照片会是同一个文件");
    }
  }
  return lines;
}

ImportedRows ReadRosterRows(const RosterSheet& sheet) {
  const SheetGrid grid(sheet);
  int header = -1;
  std::array<int, 4> columns = {0, 1, 2, 3};
  // The search stops at the first match, within 20 rows and not past LastRow; without a match the
  // columns stay 0 to 3.
  for (int row = 0; row < kHeaderSearchRows && row <= grid.LastRow() && header < 0; ++row) {
    if (const auto found = HeadingColumns(grid, row)) {
      header = row;
      columns = *found;
    }
  }

  // Candidate rows with their spreadsheet numbers: below the header, or as
  // the template has them (from row 2, as many as the used range counts).
  ImportedRows imported;
  std::vector<int> blankRows;
  const auto take = [&](TemplateRow row, int sheetRow) {
    // The row holds the four fields in order, so [1] is the name and [3] the ID.
    if (Blank(row[1]) && Blank(row[3])) {
      blankRows.push_back(sheetRow);
      return;
    }
    // Blank rows are inside the list only once a student follows them.
    imported.rows.push_back(std::move(row));
    imported.sheetRows.push_back(sheetRow);
  };
  if (header < 0) {
    // Without a header, only sheet.rows is read: rows[i] is grid row i + 1, spreadsheet row i + 2.
    for (size_t i = 0; i < sheet.rows.size(); ++i) take(sheet.rows[i], static_cast<int>(i) + 2);
  } else {
    for (int row = header + 1; row <= grid.LastRow(); ++row) {
      TemplateRow cells;
      for (size_t field = 0; field < 4; ++field) cells[field] = std::string(grid.Cell(row, columns[field]));
      // row + 1 turns the 0-based grid row into the spreadsheet's row number.
      take(std::move(cells), row + 1);
    }
  }
  const int lastStudent = imported.sheetRows.empty() ? 0 : imported.sheetRows.back();
  // With students on rows 3 and 6 and blank rows 4, 5 and 9, only 4 and 5 remain.
  std::erase_if(blankRows, [&](int row) { return row > lastStudent; });

  // header is 0-based: a header on spreadsheet row 3 reports 2 skipped rows, one on row 1 reports
  // none.
  if (header > 0) imported.warnings.push_back("已跳过表头以上的" + IntToText(header) + "行");
  if (!blankRows.empty()) {
    constexpr size_t kNamed = 10;
    std::string line = "已跳过" + IntToText(static_cast<int64_t>(blankRows.size())) + "个空行：";
    for (size_t i = 0; i < blankRows.size() && i < kNamed; ++i) line += (i ? "、" : "") + RowName(blankRows[i]);
    if (blankRows.size() > kNamed) line += "等";
    imported.warnings.push_back(std::move(line));
  }
  std::vector<std::string> ids;
  ids.reserve(imported.rows.size());
  for (size_t i = 0; i < imported.rows.size(); ++i) {
    if (Blank(imported.rows[i][1])) imported.warnings.push_back(RowName(imported.sheetRows[i]) + "没有姓名");
    ids.push_back(imported.rows[i][3]);
  }
  for (std::string& line : IdWarnings(ids, imported.sheetRows)) imported.warnings.push_back(std::move(line));
  return imported;
}

std::string WarningText(const std::vector<std::string>& lines) {
  constexpr size_t kShown = 10;
  std::string text;
  // Twelve lines give the first ten joined by CRLF, then a last line of "……".
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) text += (i ? "\r\n" : "") + lines[i];
  if (lines.size() > kShown) text += "\r\n……";
  return text;
}

}  // namespace xj
