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

using RosterRow = std::array<std::string, kRosterColumnCount>;

class Roster {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Empty for a row or column that does not exist (row -1 is "no student").
  const std::string& Cell(int row, int column) const;
  // The photo status (生成照片情况) of student `row`; false, and nothing
  // changed, for a row that does not exist.
  bool SetStatus(int row, std::string_view status);
  void Replace(std::vector<RosterRow> rows) { rows_ = std::move(rows); }
  void Clear() { rows_.clear(); }

 private:
  std::vector<RosterRow> rows_;
};

// The rows an import makes of the template's: the first "x" of each ID
// upper-cased when `upperX`, the status empty.
std::vector<RosterRow> RowsFromTemplate(std::vector<TemplateRow> rows, bool upperX);

}  // namespace xj
