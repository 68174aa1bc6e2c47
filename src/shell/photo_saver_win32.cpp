#include "shell/photo_saver_win32.h"

#include <commctrl.h>

#include <memory>

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/photo_check.h"
#include "photo/photo_fixes.h"
#include "photo/photo_rules.h"
#include "photo/photo_saving.h"
#include "roster/photo_store.h"
#include "settings/startup.h"
#include "shell/control_ids.h"
#include "shell/photo_checker_win32.h"

namespace xj {

std::optional<PhotoSaver::Job> PhotoSaver::Begin(const PhotoSettings& settings) {
  Job job;
  job.row = roster_.CurrentRow();
  const std::string id = roster_.Cell(job.row, k身份证号码);
  const auto refuse = [&](const std::string& text) {
    ShowMessage(window_, text, "提示！");
    return std::nullopt;
  };
  if (id.empty()) return refuse("您没有选择学生！");
  // A size that is none leaves an empty preview: say so before the
  // preview's content, which it emptied.
  if (!settings.sizeFault.empty()) return refuse(settings.sizeFault);
  if (!preview_.ShowsPhoto()) return refuse(kNoPhotoToSave);
  // Compressing the saved photo again would only lose detail.
  if (preview_.ShowsSavedPhoto()) return refuse(kSavedUnchanged);
  if (!settings.windowFault.empty()) return refuse(settings.windowFault);
  const std::string name = roster_.Cell(job.row, k姓名);
  const std::string fileName = PhotoFileName(settings.withName, name, id);
  if (const auto fault = FileNameFault(fileName))
    return refuse("照片文件名“" + fileName + "”" + *fault + "，请修改这位学生的身份证号或姓名。");
  const std::string target = PhotoPath(state_.runDirectory, settings.withName, name, id);
  // A photo meant for another child must not silently take this one's place.
  if (FileExists(target) &&
      !ShowMessage(window_, ReplaceQuestion(fileName, FileModifiedTime(target)), "请您确认：", MessageButtons::kYesNo))
    return std::nullopt;
  // The gap is filed as background: the teacher sees it before it is.
  if (!preview_.State().CoversPreview() &&
      !ShowMessage(window_, kAskUncovered, "请您确认：", MessageButtons::kYesNo))
    return std::nullopt;
  job.save = {target, preview_.State().Pixels(),
              settings.quality, settings.searchQuality, settings.minimumKb, settings.maximumKb};
  job.sourceScale = preview_.State().Zoom();
  job.sourceFace = photo_.FaceInPhoto();
  job.mended = photo_.Mended();
  // A photo folder deleted while the program runs is made again.
  EnsurePhotoFolder(state_.runDirectory);
  return job;
}

void PhotoSaver::Encode(Job& job) {
  // Judged before it is written, so that what only the source tells goes
  // into the file with it.
  if (const auto verdict = CheckPhotoToSave(job.save.pixels, {job.sourceScale, job.sourceFace})) {
    job.check = verdict->Text();
    job.save.note = SourceNote(*verdict);
  }
  job.saved = SavePhoto(job.save, MoveToRecycleBin);
  job.black = job.save.pixels.IsAllBlack();
}

void PhotoSaver::Finish(const Job& job) {
  const SavedPhoto& saved = job.saved;
  // A fast-mode save ends while the teacher may have moved on to another
  // student: the selection and the preview are theirs then, and moving
  // them would give the next drop to the wrong child.
  const bool stillHere = roster_.CurrentRow() == job.row;
  if (saved.kept) {
    if (job.save.searchQuality) showQuality_(saved.quality);
    roster_.SetStatus(job.row, PhotoStatus::kQualified);
    // Told, never refused: the teacher decides.
    roster_.SetPhotoCheck(job.row, CheckTextWithFixes(job.check, job.mended));
    if (stillHere) roster_.SelectRow(job.row + 1);
  } else {
    roster_.SetStatus(job.row, PhotoStatus::kFailed);
    roster_.SetPhotoCheck(job.row, "");
    const bool inWindow = saved.written && InSizeWindow(saved.kb, job.save.minimumKb, job.save.maximumKb);
    std::string text = "转换后的照片不合格，请修改压缩比后重新保存！";
    if (!job.fault.empty()) {
      text = "保存照片时出错（" + job.fault + "），照片未保存，请重新保存。";
    } else if (!saved.written) {
      text = "无法在照片文件夹中写入照片，请检查照片文件夹能否写入。";
    } else if (inWindow) {
      const size_t slash = job.save.target.find_last_of("\\/");
      text = "照片文件“" + job.save.target.substr(slash + 1) + "”正被其他程序使用，请关闭该程序后重新保存。";
    } else if (job.black) {
      text = "摄像头只送来了全黑的画面，请检查摄像头后重新拍照。";
    } else if (!saved.outOfReach.empty()) {
      text = saved.outOfReach;
    }
    ShowMessage(window_, text, "提示！");
  }
  if (stillHere) preview_.ClearPreview();
  classCheck_.Withdraw(PackButton::kKeep);
}

void PhotoSaver::SaveCurrentPhoto(const PhotoSettings& settings) {
  if (Saving(roster_.CurrentRow())) {
    ShowMessage(window_, kStillSaving, "提示！");
    return;
  }
  auto job = Begin(settings);
  if (!job) return;
  Encode(*job);
  Finish(*job);
}

void PhotoSaver::SaveInBackground(const PhotoSettings& settings) {
  auto begun = Begin(settings);
  if (!begun) return;
  savingRows_.insert(begun->row);
  auto job = std::make_shared<Job>(std::move(*begun));
  const auto finish = [this, job] {
    gui_.Run([&] {
      savingRows_.erase(job->row);
      Finish(*job);
    });
  };
  jobs_.Post(
      [job, finish] {
        Encode(*job);
        finish();
      },
      [job, finish](const std::string& reason) {
        job->fault = reason;
        finish();
      });
}

}  // namespace xj
