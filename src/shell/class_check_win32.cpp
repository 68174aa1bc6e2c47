#include "shell/class_check_win32.h"

#include <shellapi.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/folder_listing_win32.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/photo_check.h"
#include "photo/photo_rules.h"
#include "roster/class_check.h"
#include "roster/photo_store.h"
#include "roster/safe_path.h"
#include "settings/startup.h"
#include "shell/control_ids.h"
#include "shell/photo_checker_win32.h"

namespace xj {
namespace {

bool IsFolder(const WIN32_FIND_DATAW& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool HoldsReadOnly(const std::wstring& folder) {
  bool readOnly = false;
  ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& found) {
    if (readOnly) return;
    if (IsFolder(found)) {
      readOnly = HoldsReadOnly(folder + L"\\" + found.cFileName);
    } else {
      readOnly = found.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    }
  });
  return readOnly;
}

// What clearing takes away, each path ended by a zero: every file that is
// not read-only, and every folder that holds no read-only file; a
// read-only file stays, and so do the folders around it.
void CollectRemovable(const std::wstring& folder, std::wstring& list) {
  ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& found) {
    const std::wstring path = folder + L"\\" + found.cFileName;
    if (IsFolder(found) && HoldsReadOnly(path)) {
      CollectRemovable(path, list);
    } else if (IsFolder(found) || !(found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
      list += path;
      list += L'\0';
    }
  });
}

}  // namespace

void ClassCheck::Withdraw(PackButton button) {
  qualified_ = 0;
  if (button == PackButton::kDisable) EnableWindow(Control(制压缩包), FALSE);
}

void ClassCheck::Judge(const PhotoSettings& settings, bool aloud) {
  if (aloud) qualified_ = 0;
  const int rows = roster_.RowCount();
  if (rows == 0) {
    if (aloud) ShowMessage(window_, "一条学生数据也没有啊！", "提示：");
    return;
  }
  if (!settings.Fault().empty()) {
    if (aloud) ShowMessage(window_, settings.Fault(), "提示：");
    return;
  }
  const CheckOptions options{state_.runDirectory, settings.withName, settings.minimumKb, settings.maximumKb};
  int qualified = 0;
  roster_.ChangeStatuses([&](Roster& roster) { qualified = CheckClass(roster, options); });
  if (aloud) {
    qualified_ = qualified;
    const bool allPassed = qualified == rows;
    ShowMessage(window_, allPassed ? "一键检测完毕，可以制作压缩包。" : "存在不合格照片，请修改。", "提示：");
    EnableWindow(Control(制压缩包), allPassed);
  }
  aloud_ = aloud;

  // Then every existing photo is judged from its file alone, on threads
  // of their own: 3,000 photos take tens of seconds.
  photoCheck_.Stop();
  pending_.clear();
  failing_ = 0;
  std::vector<std::string> paths;
  roster_.ChangeStatuses([&](Roster& roster) {
    for (int row = 0; row < rows; ++row) {
      // Emptied until judged again, so the column fills in as it goes.
      if (roster.Status(row) == PhotoStatus::kMissing) {
        roster.SetPhotoCheck(row, "");
        continue;
      }
      pending_.push_back(PendPhotoCheck(roster, row));
      paths.push_back(PhotoPath(options.runDirectory, options.withName, roster.Cell(row, k姓名),
                                roster.Cell(row, k身份证号码)));
    }
  });
  if (pending_.empty()) return;
  SetText(Control(一键检测), "检测 0%");
  photoCheck_.Start(std::move(paths), settings.width, settings.height,
                    [window = window_] { PostMessageW(window, kJudgedMessage, 0, 0); });
}

void ClassCheck::CheckPhotosStep() {
  if (pending_.empty()) return;
  const std::vector<std::pair<size_t, std::string>> judged = photoCheck_.TakeJudged();
  roster_.ChangeStatuses([&](Roster& roster) {
    for (const auto& [index, text] : judged) {
      // A new roster, or a photo saved meanwhile, makes the result stale.
      if (ApplyPhotoCheck(roster, pending_[index], text)) failing_ += HasFindings(text);
    }
  });
  if (!photoCheck_.Finished()) {
    SetText(Control(一键检测),
            "检测 " + IntToText(static_cast<int64_t>(photoCheck_.Taken() * 100 / photoCheck_.Total())) + "%");
    return;
  }
  SetText(Control(一键检测), "一键检测");
  pending_.clear();
  if (aloud_ && failing_ > 0)
    ShowMessage(window_, "有" + IntToText(failing_) + "张照片可能不符合报名要求，请查看\"照片检查\"一列。", "提示：");
}

constexpr char kNoRecycleBinQuestion[] =
    "照片文件夹所在的磁盘（如U盘或网络共享）没有回收站，删除的照片将无法找回。是否仍然删除？";

void ClassCheck::ClearPhotos() {
  if (!ShowMessage(window_, "是否删除原有照片？", "请您确认：", MessageButtons::kOkCancel)) return;
  // A USB stick or a network share has no Recycle Bin: there the system
  // deletes for good, so the teacher is told before, not after.
  if (!HasRecycleBin(PhotoFolderFor(state_.runDirectory)) &&
      !ShowMessage(window_, kNoRecycleBinQuestion, "请您确认：", MessageButtons::kYesNo))
    return;
  // No photo is judged while it goes, and no row's verdict still holds.
  photoCheck_.Stop();
  pending_.clear();
  SetText(Control(一键检测), "一键检测");
  const std::string folder = PhotoFolderFor(state_.runDirectory) + kPathSeparator;
  if (!IsSafeAbsolutePath(folder) || !IsDirectory(folder)) return;
  // To the Recycle Bin, never destroyed: a wrong click can be undone there.
  std::wstring list;
  CollectRemovable(Widen(PhotoFolderFor(state_.runDirectory)), list);
  bool allMoved = true;
  if (!list.empty()) {
    list += L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = window_;
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    allMoved = SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
  }
  EnsureDirectory(folder);
  // Nothing is left to pack.
  roster_.ChangeStatuses([](Roster& rows) {
    for (int row = 0; row < rows.RowCount(); ++row) {
      rows.SetStatus(row, PhotoStatus::kNone);
      rows.SetPhotoCheck(row, "");
    }
  });
  Withdraw(PackButton::kDisable);
  if (!allMoved) ShowMessage(window_, "有些文件未能移到回收站，仍留在照片文件夹中。", "提示：");
}

}  // namespace xj
