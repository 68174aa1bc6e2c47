#include "roster/class_check_win32.h"

#include "app/control_ids.h"
#include "app/startup.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "roster/class_check.h"
#include "roster/safe_path.h"

namespace xj {

void ClassCheck::CheckAll() {
  state_.qualifiedCount = 0;
  const int rows = roster_.RowCount();
  if (rows == 0) {
    ShowMessage(window_, "一条学生数据也没有啊！", "提示：");
    return;
  }
  // The option and the size window cannot change while the check runs on
  // the GUI thread: read once, they are what every row would read.
  const CheckOptions options{state_.runDirectory, IsChecked(Control(图片文件名含姓名选择框)),
                             TextToInt(GetText(Control(图片最小编辑框))), TextToInt(GetText(Control(图片最大编辑框)))};
  roster_.ChangeStatuses([&](Roster& roster) { state_.qualifiedCount = CheckClass(roster, options); });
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
