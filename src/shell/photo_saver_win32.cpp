#include "shell/photo_saver_win32.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <thread>

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/quality_search.h"
#include "roster/photo_store.h"
#include "settings/startup.h"
#include "shell/control_ids.h"
#include "shell/photo_checker_win32.h"

namespace xj {
namespace {

// Where a replaced photo waits for the Recycle Bin, beside the photo
// folder: it keeps its own name there, so the bin shows it as the
// student's photo, and never passes for one of the class.
std::string HoldingFolder(const std::string& target) {
  const size_t file = target.find_last_of('\\');
  const size_t images = file == std::string::npos ? file : target.find_last_of('\\', file - 1);
  return images == std::string::npos ? std::string() : target.substr(0, images) + "\\被替换的照片";
}

bool Recycle(const std::string& path) {
  WritePoint();
  // The shell's file operations want COM on the calling thread, which may
  // be a worker's.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring from = Widen(path);
  from += L'\0';  // the list ends with an empty name
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const bool moved = SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
  if (SUCCEEDED(com)) CoUninitialize();
  return moved;
}

// A second name for the photo about to be replaced, in the holding folder,
// so that the replacement itself stays one move: whenever the program
// stops, the student's file holds the old photo or the new one. nullopt
// when there is no old photo, or it cannot be held (then it is replaced
// without going to the bin: the new photo matters more).
std::optional<std::string> HoldReplaced(const std::string& target) {
  const std::string folder = HoldingFolder(target);
  if (folder.empty() || !FileExists(target) || !EnsureDirectory(folder)) return std::nullopt;
  const std::string held = folder + target.substr(target.find_last_of('\\'));
  // One a stopped run left behind is an older photo: it goes to the bin.
  if (FileExists(held) && !Recycle(held)) return std::nullopt;
  WritePoint();
  // A hard link costs nothing; a drive that has none gets a copy.
  if (!CreateHardLinkW(Widen(held).c_str(), Widen(target).c_str(), nullptr) &&
      !CopyFileW(Widen(target).c_str(), Widen(held).c_str(), TRUE))
    return std::nullopt;
  return held;
}

}  // namespace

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
  if (!settings.windowFault.empty()) return refuse(settings.windowFault);
  const std::string name = roster_.Cell(job.row, k姓名);
  const std::string fileName = PhotoFileName(settings.withName, name, id);
  if (const auto fault = FileNameFault(fileName))
    return refuse("照片文件名“" + fileName + "”" + *fault + "，请修改这位学生的身份证号或姓名。");
  // The gap is filed as background: the teacher sees it before it is.
  if (!preview_.State().CoversPreview() &&
      !ShowMessage(window_, kAskUncovered, "请您确认：", MessageButtons::kYesNo))
    return std::nullopt;
  job.target = PhotoPath(state_.runDirectory, settings.withName, name, id);
  job.pixels = preview_.State().Pixels();
  job.sourceScale = preview_.State().Zoom();
  job.quality = settings.quality;
  job.searchQuality = settings.searchQuality;
  job.minimumKb = static_cast<int>(settings.minimumKb);
  job.maximumKb = static_cast<int>(settings.maximumKb);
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
    QualitySearch search = SearchQuality(job.pixels, job.minimumKb, job.maximumKb);
    if (search.choice) {
      job.quality = search.choice->quality;
      jpeg = std::move(search.choice->jpeg);
    } else {
      job.outOfReach = OutOfReachText(search, job.minimumKb, job.maximumKb);
    }
  }
  if (!jpeg) jpeg = EncodeJpeg(job.pixels, job.quality);
  job.written = jpeg && WriteNewFile(job.temp, *jpeg);
  job.kb = KilobytesFromBytes(job.written ? FileSizeOnDisk(job.temp).value_or(kUnknownFileSize) : kUnknownFileSize);
  job.black = job.pixels.IsAllBlack();
}

bool PhotoSaver::Keep(const Job& job) {
  if (job.written && InSizeWindow(job.kb, job.minimumKb, job.maximumKb)) {
    // The photo it replaces goes to the Recycle Bin, so it can be brought
    // back; no question is asked.
    const auto held = HoldReplaced(job.target);
    if (MoveReplacing(job.temp, job.target)) {
      if (held) {
        Recycle(*held);
        WritePoint();
        RemoveDirectoryW(Widen(HoldingFolder(job.target)).c_str());  // only when empty
      }
      return true;
    }
    if (held) RemoveFile(*held);  // the old photo is still in its place
  }
  RemoveFile(job.temp);
  return false;
}

void PhotoSaver::Finish(const Job& job) {
  if (Keep(job)) {
    if (job.searchQuality) showQuality_(job.quality);
    roster_.SetStatus(job.row, PhotoStatus::kQualified);
    // Told, never refused: the teacher decides.
    roster_.SetPhotoCheck(job.row, CheckSavedPhoto(job.pixels, job.sourceScale));
    roster_.SelectRow(job.row + 1);
  } else {
    roster_.SetStatus(job.row, PhotoStatus::kFailed);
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
    } else if (!job.outOfReach.empty()) {
      text = job.outOfReach;
    }
    ShowMessage(window_, text, "提示！");
  }
  preview_.ClearPreview();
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
  auto job = Begin(settings);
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
