/*
 * Holds the class as vectors indexed by row: template rows, statuses, check texts and check
 * stamps, which Replace keeps the same length. Cell serves all six columns. The status column is
 * composed from status and check on each read, and out-of-range reads return one shared empty
 * string. NamesForLists turns names into labels that tell namesakes apart.
 */
#include "roster/roster.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/text.h"
#include "photo/photo_check.h"
#include "roster/id_number.h"

namespace xj {

const std::string& StatusText(PhotoStatus status) {
  // In the order of PhotoStatus.
  static const std::string kTexts[] = {
      "",
      "合格",
      "不合格",
      "图片文件大小不在要求范围内",
      "照片不存在",
      "照片无法读取",
      "照片已损坏或不是JPEG",
      "照片尺寸不符",
      "照片文件名重复",
  };
  // The table keeps one entry per enumerator up to kShared, so a cast status indexes it directly.
  static_assert(std::size(kTexts) == static_cast<size_t>(PhotoStatus::kShared) + 1);
  return kTexts[static_cast<size_t>(status)];
}

const std::string& VerdictText(PhotoStatus status, std::string_view photoCheck) {
  static const std::string kToLookAt = "合格（需检查）";
  // Only kQualified is ever reworded; every other status reads as its StatusText.
  return status == PhotoStatus::kQualified && HasFindings(photoCheck) ? kToLookAt : StatusText(status);
}

const std::string& Roster::Cell(int row, int column) const {
  static const std::string kNone;
  if (row < 0 || row >= RowCount() || column < 0 || column >= kRosterColumnCount) return kNone;
  const auto r = static_cast<size_t>(row);
  // VerdictText returns a reference to static text, so the reference stays valid after the row
  // changes.
  if (column == k生成照片情况) return VerdictText(statuses_[r], checks_[r]);
  if (column == k照片检查) return checks_[r];
  return rows_[r][static_cast<size_t>(column)];
}

PhotoStatus Roster::Status(int row) const {
  return row >= 0 && row < RowCount() ? statuses_[static_cast<size_t>(row)] : PhotoStatus::kNone;
}

bool Roster::SetStatus(int row, PhotoStatus status) {
  if (row < 0 || row >= RowCount()) return false;
  statuses_[static_cast<size_t>(row)] = status;
  return true;
}

bool Roster::SetPhotoCheck(int row, std::string_view result) {
  if (row < 0 || row >= RowCount()) return false;
  checks_[static_cast<size_t>(row)] = result;
  // The counter is shared by all rows and is never reset, even by Replace, so each write gets a
  // stamp that no earlier write had.
  checkStamps_[static_cast<size_t>(row)] = ++checkWrites_;
  return true;
}

uint64_t Roster::PhotoCheckStamp(int row) const {
  return row >= 0 && row < RowCount() ? checkStamps_[static_cast<size_t>(row)] : 0;
}

void Roster::Replace(std::vector<TemplateRow> rows) {
  rows_ = std::move(rows);
  statuses_.assign(rows_.size(), PhotoStatus::kNone);
  checks_.assign(rows_.size(), std::string());
  checkStamps_.assign(rows_.size(), 0);
}

void UpperFirstXOfIds(std::vector<TemplateRow>& rows) {
  for (TemplateRow& row : rows) row[3] = UpperFirstX(row[3]);
}

std::vector<std::string> NamesForLists(const Roster& roster) {
  std::unordered_map<std::string_view, int> uses;
  // Names are counted after trimming blanks, so "王浩" and " 王浩 " are namesakes; the string_view
  // keys point into the roster's own cells.
  for (int row = 0; row < roster.RowCount(); ++row) ++uses[TrimBlanks(roster.Cell(row, k姓名))];
  std::vector<std::string> names;
  names.reserve(roster.RowCount());
  for (int row = 0; row < roster.RowCount(); ++row) {
    const std::string_view name = TrimBlanks(roster.Cell(row, k姓名));
    const std::string_view serial = TrimBlanks(roster.Cell(row, k序号));
    if (name.empty()) {
      names.push_back("序号" + std::string(serial));
    } else if (uses[name] == 1) {
      names.emplace_back(name);
    } else if (!serial.empty()) {
      names.push_back(std::string(name) + "（序号" + std::string(serial) + "）");
    } else {
      const std::string_view id = TrimBlanks(roster.Cell(row, k身份证号码));
      // Takes the last four bytes, or the whole ID when it is shorter: "12X" stays "12X".
      names.push_back(std::string(name) + "（身份证尾号" +
                      std::string(id.substr(id.size() - std::min<size_t>(id.size(), 4))) + "）");
    }
  }
  return names;
}

}  // namespace xj
