#include "shell/photo_saver_win32.h"

#include <commctrl.h>

#include <thread>

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/quality_search.h"
#include "roster/photo_store.h"
#include "settings/startup.h"
#include "shell/control_ids.h"
#include "shell/photo_checker_win32.h"

namespace xj {

std::optional<PhotoSaver::Job> PhotoSaver::Begin() {
  Job job;
  job.row = roster_.CurrentRow();
  const std::string id = roster_.Cell(job.row, k身份证号码);
  const auto refuse = [&](const std::string& text) {
    ShowMessage(window_, text, "提示！");
    return std::nullopt;
  };
  if (id.empty()) return refuse("您没有选择学生！");
  if (!preview_.ShowsPhoto()) return refuse(kNoPhotoToSave);
  if (!NumberInRange(GetText(Control(照片宽度编辑框)), 1, kMaxPhotoSide) ||
      !NumberInRange(GetText(Control(照片高度编辑框)), 1, kMaxPhotoSide))
    return refuse("照片的宽度和高度须是 1 到 " + IntToText(kMaxPhotoSide) + " 之间的数字。");
  const auto minimum = NumberInRange(GetText(Control(图片最小编辑框)), INT32_MIN, INT32_MAX);
  const auto maximum = NumberInRange(GetText(Control(图片最大编辑框)), INT32_MIN, INT32_MAX);
  if (!minimum || !maximum) return refuse("照片大小的最小值和最大值须是数字。");
  // Both bounds are excluded: a window narrower than 2 KB holds no size.
  if (int64_t{*maximum} - *minimum < 2) return refuse("照片大小的最小值须小于最大值。");
  const bool withName = IsChecked(Control(图片文件名含姓名选择框));
  const std::string name = roster_.Cell(job.row, k姓名);
  const std::string fileName = PhotoFileName(withName, name, id);
  if (const auto fault = FileNameFault(fileName))
    return refuse("照片文件名“" + fileName + "”" + *fault + "，请修改这位学生的身份证号或姓名。");
  job.target = PhotoPath(state_.runDirectory, withName, name, id);
  job.pixels = preview_.State().Pixels();
  job.sourceScale = preview_.State().Zoom();
  job.quality = static_cast<int>(SendMessageW(Control(压缩比滑块条), TBM_GETPOS, 0, 0));
  job.searchQuality = IsChecked(Control(自动压缩选择框));
  job.minimumKb = *minimum;
  job.maximumKb = *maximum;
  // A photo folder deleted while the program runs is made again.
  EnsurePhotoFolder(state_.runDirectory);
  return job;
}

void PhotoSaver::Encode(Job& job) {
  // The new photo replaces the old one only when it passes, so a failed
  // save never costs the student a good photo.
  job.temp = TemporaryNameBeside(job.target);
  std::optional<std::string> jpeg;
  if (job.searchQuality) {
    if (auto choice = HighestQualityInWindow(job.pixels, job.minimumKb, job.maximumKb)) {
      job.quality = choice->quality;
      jpeg = std::move(choice->jpeg);
    }
  }
  if (!jpeg) jpeg = EncodeJpeg(job.pixels, job.quality);
  job.written = jpeg && WriteNewFile(job.temp, *jpeg);
  job.kb = KilobytesFromBytes(job.written ? FileSizeOnDisk(job.temp).value_or(kUnknownFileSize) : kUnknownFileSize);
  job.black = job.pixels.IsAllBlack();
}

bool PhotoSaver::Keep(const Job& job) {
  if (job.written && InSizeWindow(job.kb, job.minimumKb, job.maximumKb) && MoveReplacing(job.temp, job.target))
    return true;
  RemoveFile(job.temp);
  return false;
}

void PhotoSaver::Finish(const Job& job) {
  if (Keep(job)) {
    if (job.searchQuality) showQuality_(job.quality);
    roster_.SetStatus(job.row, "合格");
    // Told, never refused: the teacher decides.
    roster_.SetPhotoCheck(job.row, CheckSavedPhoto(job.pixels, job.sourceScale));
    roster_.SelectRow(job.row + 1);
  } else {
    roster_.SetStatus(job.row, "不合格");
    roster_.SetPhotoCheck(job.row, "");
    const bool inWindow = job.written && InSizeWindow(job.kb, job.minimumKb, job.maximumKb);
    std::string text = "转换后的照片不合格，请修改压缩比后重新保存！";
    if (!job.written) {
      text = "无法在照片文件夹中写入照片，请检查照片文件夹能否写入。";
    } else if (inWindow) {
      const size_t slash = job.target.find_last_of("\\/");
      text = "照片文件“" + job.target.substr(slash + 1) + "”正被其他程序使用，请关闭该程序后重新保存。";
    } else if (job.black) {
      text = "摄像头只送来了全黑的画面，请检查摄像头后重新拍照。";
    }
    ShowMessage(window_, text, "提示！");
  }
  preview_.ClearPreview();
  state_.qualifiedCount = 0;
}

void PhotoSaver::SaveCurrentPhoto() {
  if (Saving(roster_.CurrentRow())) {
    ShowMessage(window_, kStillSaving, "提示！");
    return;
  }
  auto job = Begin();
  if (!job) return;
  Encode(*job);
  Finish(*job);
}

void PhotoSaver::SaveInBackground() {
  auto job = Begin();
  if (!job) return;
  savingRows_.insert(job->row);
  std::thread([this, job = std::move(*job)]() mutable {
    Encode(job);
    gui_.Run([&] {
      savingRows_.erase(job.row);
      Finish(job);
    });
  }).detach();
}

}  // namespace xj
