// A class template as an .xls workbook (BIFF8 in a compound file) made in
// memory, so a test or benchmark can put any roster in place through the
// program's own 导入模板.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace xj::test {

// Row 1 holds the headers, then one row per student: 序号, 姓名, 性别,
// 身份证号码, all as text. At most about 7 MB of workbook (some 50,000
// students).
std::string RosterWorkbook(const std::vector<std::array<std::string, 4>>& students);

}  // namespace xj::test
