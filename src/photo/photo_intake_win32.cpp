/*
 * Brings a photo in for the selected roster student, either from the open-file dialog or from a
 * drop. The chosen file is shown in the preview and framed. When the rename-only box is ticked, it
 * is also copied under the student's photo name. A drop of a single folder opens that folder
 * instead. In high-speed mode, the selection moves on, or the preview is saved in the background.
 */
#include "photo/photo_intake_win32.h"

#include <commdlg.h>

#include <vector>

#include "app/control_ids.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/photo_rules.h"
#include "roster/batch_window_win32.h"
#include "roster/photo_store.h"

namespace xj {

std::string DroppedText(HDROP drop) {
  // 0xFFFFFFFF asks for the count of dropped names. Each name's length is then asked with one
  // extra place for its terminator, and the string is cut back to what was copied.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::string text;
  for (UINT i = 0; i < count; ++i) {
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    text += Narrow(name);
    // Each name is followed by CRLF only when several were dropped. A single name carries no line
    // break, which Dropped relies on.
    if (count > 1) text += "\r\n";
  }
  return text;
}

PhotoIntake::Student PhotoIntake::Current() const {
  const int row = roster_.SelectedRow();
  return {row, roster_.Cell(row, k身份证号码), roster_.Cell(row, k姓名)};
}

void PhotoIntake::CopyUnderStudentsName(const Student& student, const std::string& source) {
  // Without the rename-only box ticked, nothing is copied.
  if (!IsChecked(Control(只改名文件选择框))) return;
  if (student.id.empty()) {
    ShowMessage(window_, "您没有选择学生！", "提示！");
    return;
  }
  const std::string target =
      PhotoPath(state_.runDirectory, IsChecked(Control(图片文件名含姓名选择框)), student.name, student.id);
  EnableWindow(Control(制压缩包), FALSE);
  // FALSE lets the copy overwrite a file already under the student's name.
  CopyFileW(Widen(source).c_str(), Widen(target).c_str(), FALSE);
  if (IsChecked(Control(高速选择框))) roster_.SelectRow(student.row + 1);
}

void PhotoIntake::ChooseFile() {
  const Student student = Current();
  state_.qualifiedCount = 0;
  EnableWindow(Control(制压缩包), FALSE);

  // Display text and pattern alternate. The literal's own terminator gives the closing double
  // null.
  static constexpr wchar_t kFilter[] = L"*.jpg\0*.jpg\0*.png\0*.png\0*.gif\0*.gif\0";
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{sizeof dialog};
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // On cancel, the qualified count has already been reset and 制压缩包 disabled.
  if (!GetOpenFileNameW(&dialog)) return;
  const std::string path = Narrow(file.data());

  EnableWindow(Control(滑块条1), TRUE);
  preview_.ShowFile(path, false, false);
  framing_.Apply(preview_);
  CopyUnderStudentsName(student, path);
}

void PhotoIntake::Dropped(HDROP drop) {
  const std::string text = DroppedText(drop);
  // The drop handle is released once its names are read into `text`.
  DragFinish(drop);
  const Student student = Current();
  const int kind = DroppedFileKind(text);
  // Only a single name can open a folder. Several names go on as files.
  if (text.find('\n') == std::string::npos && IsFolder(text)) {
    openFolder_(text);
    return;
  }
  state_.qualifiedCount = 0;
  if (kind == 0) {
    ShowMessage(window_, "软件不支持您拖入的文件类型。", "提示：");
    return;
  }
  EnableWindow(Control(滑块条1), TRUE);
  preview_.ShowFile(text, true, false);
  framing_.Apply(preview_);
  CopyUnderStudentsName(student, text);
  if (IsChecked(Control(高速选择框)) && !IsChecked(Control(只改名文件选择框))) saver_.SaveInBackground();
}

}  // namespace xj
