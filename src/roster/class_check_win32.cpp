#include "roster/class_check_win32.h"

#include "app/control_ids.h"
#include "app/startup.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "photo/photo_rules.h"
#include "roster/photo_store.h"
#include "roster/safe_path.h"

namespace xj {

void ClassCheck::CheckAll() {
  state_.qualifiedCount = 0;
  const int rows = roster_.RowCount();
  if (rows == 0) {
    ShowMessage(window_, "一条学生数据也没有啊！", "提示：");
    return;
  }
  roster_.Fill([&](RosterList& list) {
    for (int row = 0; row < rows; ++row) {
      const std::string path = PhotoPath(state_.runDirectory, IsChecked(Control(图片文件名含姓名选择框)),
                                         list.Cell(row, k姓名), list.Cell(row, k身份证号码));
      if (!FileExists(path)) {
        list.SetCell(row, k生成照片情况, "照片不存在");
        continue;
      }
      const int64_t kb = KilobytesFromBytes(FileSizeOnDisk(path).value_or(kUnknownFileSize));
      const int minimum = TextToInt(GetText(Control(图片最小编辑框)));
      const int maximum = TextToInt(GetText(Control(图片最大编辑框)));
      if (InSizeWindow(kb, minimum, maximum)) {
        list.SetCell(row, k生成照片情况, "合格");
        ++state_.qualifiedCount;
      } else {
        list.SetCell(row, k生成照片情况, "图片文件大小不在要求范围内");
      }
    }
  });
  const bool allPassed = state_.qualifiedCount == rows;
  ShowMessage(window_, allPassed ? "一键检测完毕，可以制作压缩包。" : "存在不合格照片，请修改。", "提示：");
  EnableWindow(Control(制压缩包), allPassed);
}

void ClassCheck::ClearPhotos() {
  if (!ShowMessage(window_, "是否删除原有照片？", "请您确认：", MessageButtons::kOkCancel)) return;
  const std::string folder = PhotoFolderFor(state_.runDirectory) + kPathSeparator;
  if (IsSafeAbsolutePath(folder) && IsDirectory(folder)) {
    RemoveTree(folder);
    EnsureDirectory(folder);
  }
}

}  // namespace xj
