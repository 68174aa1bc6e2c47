// What the import makes of the template's rows beyond reading them.
#pragma once
#include <array>
#include <string>
#include <vector>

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

// The lines as one message: at most ten, then "……" when there are more.
std::string WarningText(const std::vector<std::string>& lines);

}  // namespace xj
