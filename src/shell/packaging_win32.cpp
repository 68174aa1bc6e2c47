#include "shell/packaging_win32.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/handle_win32.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "followup/class_file.h"
#include "pack/zip_archiver_win32.h"
#include "roster/photo_store.h"
#include "shell/control_ids.h"

namespace xj {

PackResult PackFiles(const std::vector<ArchiveEntry>& entries, const std::string& archivePath) {
  ZipArchiver archiver;
  ProcessPendingMessages();
  // An older archive goes first, so that it can never pass for this run's;
  // the new one appears only complete (no empty archive stands in for it
  // meanwhile, which a run killed half way would leave looking finished).
  RemoveFile(archivePath);
  archiver.ArchiveOpen(archivePath);
  for (const ArchiveEntry& entry : entries) archiver.ArchiveAddFile(entry.source, entry.name);
  PackResult result;
  const bool compressed = archiver.ArchiveCompress();
  result.failedSource = archiver.FailedSource();
  const bool closed = archiver.ArchiveClose();
  // The archive is read back: only one that counts every entry is complete.
  result.complete = compressed && closed && ArchiveEntryCount(archivePath) == entries.size();
  if (!result.complete) RemoveFile(archivePath);
  ProcessPendingMessages();
  return result;
}

std::optional<uint64_t> ArchiveEntryCount(const std::string& archivePath) {
  // Our archives end with the end record and carry no comment; before it,
  // when the count does not fit, the ZIP64 locator and the ZIP64 record.
  constexpr size_t kEnd = 22, kLocator = 20, kRecord = 56;
  const FileHandle file(CreateFileW(Widen(archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < static_cast<LONGLONG>(kEnd)) return std::nullopt;
  const size_t tailSize = static_cast<size_t>(std::min<LONGLONG>(size.QuadPart, kEnd + kLocator + kRecord));
  uint8_t tail[kEnd + kLocator + kRecord];
  LARGE_INTEGER at{};
  at.QuadPart = size.QuadPart - static_cast<LONGLONG>(tailSize);
  DWORD read = 0;
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
      !ReadFile(file.get(), tail, static_cast<DWORD>(tailSize), &read, nullptr) || read != tailSize)
    return std::nullopt;
  const auto is = [](const uint8_t* p, uint8_t a, uint8_t b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
  };
  const uint8_t* end = tail + tailSize - kEnd;
  if (!is(end, 5, 6)) return std::nullopt;
  const uint16_t count = static_cast<uint16_t>(end[10] | end[11] << 8);
  if (count != 0xFFFF) return count;
  if (tailSize < kEnd + kLocator + kRecord) return std::nullopt;
  const uint8_t* record = tail;
  if (!is(end - kLocator, 6, 7) || !is(record, 6, 6)) return std::nullopt;
  uint64_t total = 0;
  for (int i = 7; i >= 0; --i) total = total << 8 | record[32 + i];
  return total;
}

void ShowInFolder(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (!PathFileExistsW(wide.c_str())) return;
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(wide.c_str());
  if (!item) return;
  // The shell's folder windows need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  if (SUCCEEDED(com)) CoUninitialize();
  ILFree(item);
}

// A packed file by its name below the photo folder.
std::string Packaging::PhotoName(const std::string& path) const {
  const std::string folder = state_.runDirectory + "\\images\\";
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

void Packaging::Refuse(const ArchivePlan& plan) {
  roster_.ChangeStatuses([&](Roster& rows) {
    for (const StudentFault& fault : plan.faults) rows.SetStatus(fault.row, fault.status);
  });
  classCheck_.Withdraw(PackButton::kDisable);
  ShowMessage(window_, FaultMessage(roster_.Students(), plan.faults), "温馨提示：");
}

void Packaging::OnClick(const PhotoSettings& settings) {
  if (running_) return;
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};

  if (!classCheck_.MayPack()) {
    ShowMessage(window_, "未进行一键检测或存在不合格照片！", "提示：");
    return;
  }
  if (!settings.Fault().empty()) {
    ShowMessage(window_, settings.Fault(), "提示：");
    return;
  }
  // The class name is taken once: the box takes input while packing runs.
  const ClassFile classFile = ClassFileFor(settings.className, ".zip", "压缩包");
  if (classFile.refusal) {
    ShowMessage(window_, *classFile.refusal, "提示：");
    return;
  }
  if (!ShowMessage(window_, "班级名称是否正确？\n「" + classFile.className + "」", "请您确认：", MessageButtons::kOkCancel))
    return;
  // Checked now, not at the last 一键检测: photos can change in between,
  // from another copy of the program or from Explorer.
  const ArchiveRules rules{state_.runDirectory, settings.withName, settings.width,
                           settings.height,     settings.minimumKb, settings.maximumKb};
  const ArchivePlan plan = PlanClassArchive(roster_.Students(), rules);
  if (!plan.faults.empty()) {
    Refuse(plan);
    return;
  }
  if (plan.entries.empty()) {
    ShowMessage(window_, "名单中没有学生，没有制作压缩包。", "温馨提示：");
    return;
  }
  const std::string archive = state_.runDirectory + "\\" + classFile.fileName;
  const PackResult packed = PackFiles(plan.entries, archive);
  if (!packed.complete) {
    const std::string failed = packed.failedSource.empty()
                                   ? "制作压缩包失败，请您手工制作压缩包。 "
                                   : "制作压缩包失败：无法打包文件“" + PhotoName(packed.failedSource) + "”。";
    ShowMessage(window_, failed, "温馨提示：");
    return;
  }
  std::string text = "成功制作压缩包，打开压缩包所在文件夹请点击确定，否则请取消。 ";
  if (plan.leftOut > 0) text += "\n" + LeftOutNote(plan.leftOut);
  if (!ShowMessage(window_, text, "请您选择：", MessageButtons::kOkCancel)) return;
  ShowInFolder(archive);
}

}  // namespace xj
