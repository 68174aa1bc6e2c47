// The class as the program holds it: one row per student in template
// order, six texts each. The list view on screen only shows this.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/template_rows.h"

namespace xj {

// 照片检查 is what the photo check found in the saved photo: 通过, the
// faults joined by 、, or empty while the student has no photo judged.
enum RosterColumn { k序号 = 0, k姓名 = 1, k性别 = 2, k身份证号码 = 3, k生成照片情况 = 4, k照片检查 = 5 };
inline constexpr int kRosterColumnCount = 6;

// A student's photo as the program last judged it (生成照片情况): kNone
// until a check, a save or packing says otherwise.
enum class PhotoStatus {
  kNone,
  kQualified,    // inside the size window
  kFailed,       // a save that did not pass
  kOutOfWindow,  // the file on disk is outside the size window
  kMissing,      // no file, or an ID that cannot name one
  kUnreadable,   // there, but another program holds it
  kNotJpeg,      // not a JPEG, or one that cannot be decoded
  kWrongSize,    // a JPEG of other pixel dimensions than the category's
  kShared,       // another student's photo has the same file name
};

// The status column's text: the one place a status becomes words.
const std::string& StatusText(PhotoStatus status);

// What the status column shows beside the photo check: a photo inside the
// size window that the check found fault with reads 合格（需检查）, so the
// two columns never seem to disagree.
const std::string& VerdictText(PhotoStatus status, std::string_view photoCheck);

class Roster {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Empty for a row or column that does not exist (row -1 is "no student").
  const std::string& Cell(int row, int column) const;
  // The photo status (生成照片情况) of student `row`; false, and nothing
  // changed, for a row that does not exist.
  bool SetStatus(int row, PhotoStatus status);
  // kNone for a row that does not exist.
  PhotoStatus Status(int row) const;
  // The photo check's result (照片检查) of student `row`, likewise.
  bool SetPhotoCheck(int row, std::string_view result);
  const std::string& PhotoCheck(int row) const { return Cell(row, k照片检查); }
  // When the row's photo check was last written, counted in writes to any
  // row over the roster's life (0: not since the import), so a result
  // judged from an older photo can tell it came too late.
  uint64_t PhotoCheckStamp(int row) const;
  // A new class, every status empty. The rows are kept as they come:
  // a grade of 50,000 is not copied.
  void Replace(std::vector<TemplateRow> rows);
  void Clear() { Replace({}); }

 private:
  std::vector<TemplateRow> rows_;  // columns 序号 to 身份证号码
  std::vector<PhotoStatus> statuses_;
  std::vector<std::string> checks_;
  std::vector<uint64_t> checkStamps_;
  uint64_t checkWrites_ = 0;
};

// Each row's student as a list for people names them: the name, and where
// another row has the same name its 序号 (or, without one, the ID's last
// four characters) in brackets, so "王浩、王浩" never reaches a parent; a
// row without a name is its 序号.
std::vector<std::string> NamesForLists(const Roster& roster);

// What the import does to the IDs when 大写X选择框 is checked: the first
// "x" of each becomes "X".
void UpperFirstXOfIds(std::vector<TemplateRow>& rows);

}  // namespace xj
