/*
 * Matches one file's name against the whole roster through MatchFiles. It gives the named student
 * only when that student is not the selected row; the question text asks the teacher to confirm.
 */
#include "roster/named_student.h"

#include <vector>

namespace xj {

std::optional<RosterEntry> NamedOtherStudent(std::string_view fileName, const Roster& roster, int selectedRow) {
  const size_t slash = fileName.find_last_of("\\/");
  // Only the part after the last slash or backslash is matched, so a path and a bare name give the
  // same answer.
  const std::string name(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  std::vector<RosterEntry> entries;
  entries.reserve(roster.RowCount());
  for (int row = 0; row < roster.RowCount(); ++row)
    entries.push_back({row, roster.Cell(row, k序号), roster.Cell(row, k姓名), roster.Cell(row, k身份证号码)});
  const std::vector<BatchItem> items = MatchFiles({name}, entries);
  if (items.size() != 1 || items[0].student < 0) return std::nullopt;
  const RosterEntry& named = entries[items[0].student];
  if (named.row == selectedRow) return std::nullopt;
  return named;
}

std::string OtherStudentQuestion(std::string_view named, std::string_view selected) {
  const std::string s(selected);
  return "文件名是「" + std::string(named) + "」，当前选中的学生是「" + s + "」。仍然用于" + s + "吗？";
}

}  // namespace xj
