// The class as the program holds it: one row per student in template
// order, five texts each. The list view on screen only shows this.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "roster/template_rows.h"

namespace xj {

enum RosterColumn { k序号 = 0, k姓名 = 1, k性别 = 2, k身份证号码 = 3, k生成照片情况 = 4 };
inline constexpr int kRosterColumnCount = 5;

class Roster {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Empty for a row or column that does not exist (row -1 is "no student").
  const std::string& Cell(int row, int column) const;
  // The photo status (生成照片情况) of student `row`; false, and nothing
  // changed, for a row that does not exist.
  bool SetStatus(int row, std::string_view status);
  // A new class, every status empty. The rows are kept as they come:
  // a grade of 50,000 is not copied.
  void Replace(std::vector<TemplateRow> rows);
  void Clear() { Replace({}); }

 private:
  std::vector<TemplateRow> rows_;  // columns 序号 to 身份证号码
  std::vector<std::string> statuses_;
};

// What the import does to the IDs when 大写X选择框 is checked: the first
// "x" of each becomes "X".
void UpperFirstXOfIds(std::vector<TemplateRow>& rows);

}  // namespace xj
