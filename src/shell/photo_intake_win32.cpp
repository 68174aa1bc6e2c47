/*
 * Brings a photo to the selected student, from the file dialog or from a drop, through one
 * sequence of steps. It confirms the student the file names, shows the file through the photo in
 * hand, and copies it under the student's name in only-rename mode. For a single drop in fast
 * mode, it also saves the photo in the background. A dropped folder, or several files from one
 * folder, go to the batch intake instead. Both the dialog and a single dropped file withdraw the
 * class check before anything is shown.
 */
#include "shell/photo_intake_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/face_framing.h"
#include "photo/photo_rules.h"
#include "roster/batch_intake.h"
#include "roster/named_student.h"
#include "roster/photo_store.h"
#include "settings/startup.h"
#include "shell/control_ids.h"
#include "shell/photo_checker_win32.h"
#include "shell/windows/batch_window_win32.h"

namespace xj {

std::vector<std::string> DroppedPaths(HDROP drop) {
  // Passing index 0xFFFFFFFF makes DragQueryFileW return the number of dropped files instead of a
  // name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    // The length query leaves out the terminating null, hence the +1. The resize then trims the
    // string to the characters actually copied.
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    paths.push_back(Narrow(name));
  }
  return paths;
}

PhotoIntake::Student PhotoIntake::Current() const {
  const int row = roster_.CurrentRow();
  return {row, roster_.Cell(row, k身份证号码), roster_.Cell(row, k姓名)};
}

void PhotoIntake::CopyUnderStudentsName(const Student& student, const std::string& source,
                                        const PhotoSettings& settings) {
  // Outside only-rename mode this does nothing, so both callers can call it after every arrival.
  if (!settings.onlyRename) return;
  if (student.id.empty()) {
    ShowMessage(window_, "您没有选择学生！", "提示！");
    return;
  }
  const std::string fileName = PhotoFileName(settings.withName, student.name, student.id);
  if (const auto fault = FileNameFault(fileName)) {
    ShowMessage(window_, "照片文件名“" + fileName + "”" + *fault + "，请修改这位学生的身份证号或姓名。", "提示！");
    return;
  }
  const std::string target = PhotoPath(state_.runDirectory, settings.withName, student.name, student.id);
  classCheck_.Withdraw(PackButton::kDisable);
  // The photo folder is made if it is absent before the copy writes into it.
  EnsurePhotoFolder(state_.runDirectory);
  if (!CopyFileReplacing(source, target)) {
    // The error code is read straight after the failed copy. Sharing and lock violations get the
    // hint to close the other program; any other code names the source and the target.
    const DWORD error = GetLastError();
    ShowMessage(window_,
                "照片没有复制成功（错误 " + IntToText(error) + "）：" +
                    (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                         ? "照片文件“" + fileName + "”正被其他程序使用，请关闭该程序后重试。"
                         : "无法把“" + source + "”复制为“" + fileName + "”。"),
                "提示！");
    return;
  }
  const PixelCanvas& size = preview_.State().Pixels();
  // The copy is judged against the photo size the preview currently holds. For example, a 300×400
  // canvas judges the file as a 300×400 photo.
  roster_.SetPhotoCheck(student.row, CheckPhotoFileAt(target, size.Width(), size.Height()));
  if (settings.fast) roster_.SelectRow(student.row + 1);
}

void PhotoIntake::ChooseFile(const PhotoSettings& settings) {
  classCheck_.Withdraw(PackButton::kDisable);

  std::wstring filter = Widen(PhotoDialogFilter());
  // The dialog wants strings separated by nulls and ended by two nulls. Each '|' becomes a null,
  // and one more is pushed, so "A|*.jpg" becomes "A\0*.jpg\0" plus the string's own terminator.
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{sizeof dialog};
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = filterIndex_;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // A cancelled or failed dialog returns before the filter index, the preview or the selection
  // change.
  if (!GetOpenFileNameW(&dialog)) return;
  filterIndex_ = dialog.nFilterIndex;
  const std::string path = Narrow(file.data());
  // The student is confirmed before the file is shown, so a 否 that moves the selection makes
  // Current() below return the named student.
  ConfirmStudent(path);

  EnableWindow(Control(滑块条1), TRUE);
  ShowPhoto(path, false, settings.onlyRename);
  CopyUnderStudentsName(Current(), path, settings);
}

void PhotoIntake::ConfirmStudent(const std::string& path) {
  const int selected = roster_.CurrentRow();
  // With no row selected there is no student to compare the file's name against.
  if (selected < 0) return;
  const auto named = NamedOtherStudent(path, roster_.Students(), selected);
  if (!named) return;
  const std::string current = roster_.Cell(selected, k姓名);
  if (!ShowMessage(window_, OtherStudentQuestion(named->name, current), "提示！", MessageButtons::kYesNo))
    roster_.SelectRow(named->row);
}

bool PhotoIntake::SaveWithoutFace() const {
  const Framing& framing = photo_.LastFraming();
  // With auto framing off, or a face found, the save goes ahead without asking. Otherwise the
  // teacher sees framing's verdict and decides.
  if (!photo_.AutoFramingOn() || FoundFace(framing)) return true;
  return ShowMessage(window_, FramingVerdict(framing) + "。仍然保存这张照片吗？", "提示！", MessageButtons::kYesNo);
}

bool PhotoIntake::ShowPhoto(const std::string& path, bool keepOffset, bool onlyRename) {
  // Only-rename copies the file as it is: the preview shows it so.
  const PictureResult shown = photo_.ArriveFromFile(path, keepOffset, onlyRename);
  if (shown.fault == PictureFault::kNone) return true;
  // Only-rename copies the file as it is, shown or not.
  if (!onlyRename) ShowMessage(window_, PictureFaultMessage(path, shown), "提示！");
  return false;
}

void PhotoIntake::Dropped(HDROP drop, const PhotoSettings& settings) {
  const std::vector<std::string> paths = DroppedPaths(drop);
  POINT at{};
  // The drop point is read before DragFinish releases the drop handle. The result says whether the
  // drop landed in the window's client area.
  const bool inWindow = DragQueryPoint(drop, &at);
  DragFinish(drop);
  if (paths.empty()) return;
  // A single folder opens the batch intake with an empty list of names.
  if (paths.size() == 1 && IsDirectory(paths[0])) {
    openFolder_(paths[0], {});
    return;
  }
  if (paths.size() > 1) {
    const bool anyFolder = std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return IsDirectory(p); });
    std::optional<DroppedFiles> files;
    // Several paths go to the batch intake only when none is a folder and FilesOfOneFolder accepts
    // them. Otherwise the user is told to drop one folder.
    if (!anyFolder) files = FilesOfOneFolder(paths);
    if (files) {
      openFolder_(files->folder, files->names);
    } else {
      ShowMessage(window_, kDropOneFolder, "提示：");
    }
    return;
  }
  const std::string& text = paths[0];
  classCheck_.Withdraw(PackButton::kKeep);
  // A kind of 0 refuses the file before any row changes.
  if (DroppedFileKind(text) == 0) {
    ShowMessage(window_, RefusedDropMessage(), "提示：");
    return;
  }
  // A file dropped on a student's row is for that student.
  if (const int row = inWindow ? roster_.RowAt(window_, at) : -1; row >= 0 && row != roster_.CurrentRow())
    roster_.SelectRow(row);
  ConfirmStudent(text);
  const Student student = Current();  // the row dropped on, or the one the file names
  // Each drop belongs to the student selected when it came.
  if (saver_.Saving(student.row)) {
    ShowMessage(window_, kStillSaving, "提示！");
    return;
  }
  EnableWindow(Control(滑块条1), TRUE);
  const bool shown = ShowPhoto(text, true, settings.onlyRename);
  CopyUnderStudentsName(student, text, settings);
  // The background save runs only for a photo that showed, outside only-rename, in fast mode, and
  // after SaveWithoutFace agreed.
  if (shown && settings.fast && !settings.onlyRename && SaveWithoutFace()) saver_.SaveInBackground(settings);
}

}  // namespace xj
