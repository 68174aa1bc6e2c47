#include "roster/roster.h"

#include "roster/id_number.h"

namespace xj {

const std::string& Roster::Cell(int row, int column) const {
  static const std::string kNone;
  if (row < 0 || row >= RowCount() || column < 0 || column >= kRosterColumnCount) return kNone;
  const auto r = static_cast<size_t>(row);
  if (column == k生成照片情况) return statuses_[r];
  if (column == k照片检查) return checks_[r];
  return rows_[r][static_cast<size_t>(column)];
}

bool Roster::SetStatus(int row, std::string_view status) {
  if (row < 0 || row >= RowCount()) return false;
  statuses_[static_cast<size_t>(row)] = status;
  return true;
}

bool Roster::SetPhotoCheck(int row, std::string_view result) {
  if (row < 0 || row >= RowCount()) return false;
  checks_[static_cast<size_t>(row)] = result;
  return true;
}

void Roster::Replace(std::vector<TemplateRow> rows) {
  rows_ = std::move(rows);
  statuses_.assign(rows_.size(), std::string());
  checks_.assign(rows_.size(), std::string());
}

void UpperFirstXOfIds(std::vector<TemplateRow>& rows) {
  for (TemplateRow& row : rows) row[3] = UpperFirstX(row[3]);
}

}  // namespace xj
