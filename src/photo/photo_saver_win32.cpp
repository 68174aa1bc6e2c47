/*
 * Saves the previewed photo as a JPEG for the selected student, either at once or on a background
 * thread. Begin takes every value it needs from the window into a Job. Encode compresses and
 * writes the Job to a temporary file beside the target. Finish then moves that file into place
 * only if its size lies inside the window, and records 合格 or 不合格 in the roster. The temporary file
 * is removed whenever the photo is not kept.
 */
#include "photo/photo_saver_win32.h"

#include <commctrl.h>

#include <thread>

#include "app/control_ids.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/quality_search.h"
#include "roster/photo_store.h"

namespace xj {

// All reads of the window happen here, before any thread starts, so Encode works on the Job alone.
std::optional<PhotoSaver::Job> PhotoSaver::Begin() {
  Job job;
  job.row = roster_.SelectedRow();
  const std::string id = roster_.Cell(job.row, k身份证号码);
  if (id.empty()) {
    ShowMessage(window_, "您没有选择学生！", "提示！");
    return std::nullopt;
  }
  job.target =
      PhotoPath(state_.runDirectory, IsChecked(Control(图片文件名含姓名选择框)), roster_.Cell(job.row, k姓名), id);
  job.pixels = preview_.State().Pixels();
  job.quality = static_cast<int>(SendMessageW(Control(压缩比滑块条), TBM_GETPOS, 0, 0));
  job.searchQuality = IsChecked(Control(自动压缩选择框));
  job.minimumKb = TextToInt(GetText(Control(图片最小编辑框)));
  job.maximumKb = TextToInt(GetText(Control(图片最大编辑框)));
  return job;
}

void PhotoSaver::Encode(Job& job) {
  // The new photo replaces the old one only when it passes, so a failed
  // save never costs the student a good photo.
  job.temp = TemporaryNameBeside(job.target);
  std::optional<std::string> jpeg;
  if (job.searchQuality) {
    // When no quality reaches the size window, the slider's quality is used instead.
    if (auto choice = HighestQualityInWindow(job.pixels, job.minimumKb, job.maximumKb)) {
      job.quality = choice->quality;
      jpeg = std::move(choice->jpeg);
    }
  }
  if (!jpeg) jpeg = EncodeJpeg(job.pixels, job.quality);
  job.written = jpeg && WriteNewFile(job.temp, *jpeg);
  // An unwritten file, or one whose size is unknown, counts as (0xFFFFFFFF + 512) / 1024 = 4194304
  // KB and so falls outside the window.
  job.kb = KilobytesFromBytes(job.written ? FileSizeOnDisk(job.temp).value_or(kUnknownFileSize) : kUnknownFileSize);
}

bool PhotoSaver::Keep(const Job& job) {
  // The move is tried only for a written photo inside the window. A failed move also removes the
  // temporary file.
  if (job.written && InSizeWindow(job.kb, job.minimumKb, job.maximumKb) && MoveReplacing(job.temp, job.target))
    return true;
  RemoveFile(job.temp);
  return false;
}

void PhotoSaver::Finish(const Job& job) {
  if (Keep(job)) {
    // The slider is moved to the chosen quality only when the quality was searched for.
    if (job.searchQuality) showQuality_(job.quality);
    roster_.SetCell(job.row, k生成照片情况, "合格");
    roster_.SelectRow(job.row + 1);
  } else {
    roster_.SetCell(job.row, k生成照片情况, "不合格");
    ShowMessage(window_, "转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
  }
  // The preview is cleared and the count reset whether the photo passed or not.
  preview_.ClearPreview();
  state_.qualifiedCount = 0;
}

void PhotoSaver::SaveCurrentPhoto() {
  auto job = Begin();
  if (!job) return;
  Encode(*job);
  Finish(*job);
}

void PhotoSaver::SaveInBackground() {
  auto job = Begin();
  if (!job) return;
  // The Job is moved into the thread, which encodes it and then hands Finish back through
  // `gui_.Run` to touch the roster and window.
  std::thread([this, job = std::move(*job)]() mutable {
    Encode(job);
    gui_.Run([&] { Finish(job); });
  }).detach();
}

}  // namespace xj
