#include "roster/roster.h"

#include "roster/id_number.h"

namespace xj {

const std::string& Roster::Cell(int row, int column) const {
  static const std::string kNone;
  if (row < 0 || row >= RowCount() || column < 0 || column >= kRosterColumnCount) return kNone;
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool Roster::SetStatus(int row, std::string_view status) {
  if (row < 0 || row >= RowCount()) return false;
  rows_[static_cast<size_t>(row)][k生成照片情况] = status;
  return true;
}

std::vector<RosterRow> RowsFromTemplate(std::vector<TemplateRow> rows, bool upperX) {
  std::vector<RosterRow> out(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) out[i][c] = std::move(rows[i][c]);
    out[i][k身份证号码] = upperX ? UpperFirstX(rows[i][3]) : std::move(rows[i][3]);
  }
  return out;
}

}  // namespace xj
