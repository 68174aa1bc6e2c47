// What the import makes of the template's rows beyond reading them.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "roster/workbook/sheet.h"

namespace xj {

using TemplateRow = std::array<std::string, 4>;

// The template beside the program: 数据模板.xls, or when there is none
// the first of 数据模板.xlsx, .xlsm, .ods and .csv that exists (teachers
// keep the name and the extension their spreadsheet program gave).
// Empty when none exists.
std::string FindTemplate(const std::string& directory);

// Rows at the end whose four cells are all empty are not students: a
// sheet's used range often runs on over rows that were only formatted.
// Empty rows between students stay.
void DropTrailingEmptyRows(std::vector<TemplateRow>& rows);

// One line per roster row (counted from 1) whose ID will cause trouble:
// empty, stored by the sheet as a number (its digits lost), or the same as
// an earlier row's (the two photos would be one file).
std::vector<std::string> IdWarnings(const std::vector<std::string>& ids);
// The same, each row named by `sheetRows` (as the spreadsheet numbers it).
std::vector<std::string> IdWarnings(const std::vector<std::string>& ids, const std::vector<int>& sheetRows);

// The students of a sheet and what the teacher should hear about it.
struct ImportedRows {
  std::vector<TemplateRow> rows;   // columns 序号, 姓名, 性别, 身份证号码
  std::vector<int> sheetRows;      // each row's number in the spreadsheet
  std::vector<std::string> warnings;
};

// The columns are found by their headings: the first of the sheet's first
// 20 rows that names a name column and an ID column is the header, and
// 序号, 姓名, 性别 and 身份证号码 are read from the columns under their
// headings (序号 and 性别 may be missing) in the rows below it. A sheet
// without such a row is read as the template: columns A to D of rows 2 to
// the used range's count. Rows without name and ID are not students:
// after the last student they are dropped, between students named in a
// warning; rows above the header are counted in one. The warnings go on
// with each row that lacks a name and each ID that will cause trouble.
ImportedRows ReadRosterRows(const RosterSheet& sheet);

// The lines as one message: at most ten, then "……" when there are more.
std::string WarningText(const std::vector<std::string>& lines);

}  // namespace xj
