/*
 * Builds the clipboard text naming every student whose status is not qualified, joined by 、, and
 * the short message saying what was copied.
 */
#include "followup/owed_photos.h"

#include "base/text.h"

namespace xj {

OwedPhotos ListOwedPhotos(const Roster& roster, std::string_view className) {
  OwedPhotos result;
  result.students = roster.RowCount();
  // An empty roster returns with empty text, before any names are fetched.
  if (result.students == 0) return result;
  // Indexed by row below, so it must hold an entry for each row.
  const std::vector<std::string> named = NamesForLists(roster);
  std::string names;
  for (int row = 0; row < result.students; ++row) {
    if (roster.Status(row) == PhotoStatus::kQualified) continue;
    ++result.owed;
    if (!names.empty()) names += "、";
    names += named[row];
  }
  const std::string_view cls = TrimBlanks(className);
  if (!cls.empty()) result.text = std::string(cls) + " ";
  if (result.owed == 0) {
    result.text += "全部同学都已有合格照片。";
  } else {
    result.text += "以下同学还没有合格照片（共" + IntToText(result.owed) + "人）：" + names;
  }
  return result;
}

std::string OwedPhotosMessage(const OwedPhotos& owed) {
  if (owed.students == 0) return "名单中还没有学生，请先导入模板。";
  if (owed.owed == 0) return "已复制：全部同学都已有合格照片。";
  return "已复制未交照片名单（共" + IntToText(owed.owed) + "人），可以粘贴到家长群了。";
}

}  // namespace xj
