/*
 * Decides the class archive's contents without writing anything. Each row gets its photo name from
 * the naming rule. Rows sharing a name (ASCII case ignored), or lacking an ID or path, fail at
 * once; the rest go through CheckPhotoFile. Passing rows become entries, failing rows faults with
 * a status and reason, and folder files matching no row are counted.
 */
#include "pack/class_archive.h"

#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/file_io.h"
#include "base/text.h"
#include "photo/jpeg_segments.h"
#include "photo/photo_rules.h"
#include "photo/picture.h"
#include "roster/photo_store.h"
#include "settings/startup.h"

namespace xj {
namespace {

// FaultMessage names at most this many students and only counts the rest.
constexpr size_t kMostNamed = 10;

std::string Dimensions(int width, int height) { return IntToText(width) + "×" + IntToText(height); }

PhotoStatus StatusOf(ArchiveFault fault) {
  switch (fault) {
    case ArchiveFault::kMissing: return PhotoStatus::kMissing;
    case ArchiveFault::kOutOfWindow: return PhotoStatus::kOutOfWindow;
    case ArchiveFault::kUnreadable: return PhotoStatus::kUnreadable;
    case ArchiveFault::kNotJpeg: return PhotoStatus::kNotJpeg;
    case ArchiveFault::kWrongSize: return PhotoStatus::kWrongSize;
    case ArchiveFault::kShared: return PhotoStatus::kShared;
    case ArchiveFault::kNone: break;
  }
  return PhotoStatus::kQualified;
}

// sharedWith matters only for kShared; kNone gives an empty reason.
std::string ReasonOf(const StudentFault& f, const ArchiveRules& rules, std::string_view sharedWith) {
  switch (f.check.fault) {
    case ArchiveFault::kMissing: return "照片不存在（images 中没有“" + f.fileName + "”）";
    case ArchiveFault::kUnreadable: return "无法读取照片“" + f.fileName + "”（可能正被其他程序使用）";
    case ArchiveFault::kNotJpeg: return "照片“" + f.fileName + "”已损坏或不是JPEG图片";
    case ArchiveFault::kWrongSize:
      return "照片尺寸为" + Dimensions(f.check.width, f.check.height) + "像素，应为" +
             Dimensions(rules.photoWidth, rules.photoHeight) + "像素";
    case ArchiveFault::kOutOfWindow:
      return "照片大小为" + IntToText(f.check.kb) + "KB，应大于" + IntToText(rules.minimumKb) + "KB且小于" +
             IntToText(rules.maximumKb) + "KB";
    case ArchiveFault::kShared:
      return "与" + std::string(sharedWith) + "的照片同为“" + f.fileName + "”，请核对身份证号";
    case ArchiveFault::kNone: break;
  }
  return {};
}

// Who the student is in a message: the name, or the ID where the roster
// has no name.
std::string Who(const Roster& roster, int row) {
  const std::string& name = roster.Cell(row, k姓名);
  // A name of blanks only counts as none; with no ID either, the 1-based row is used, so row 0 is
  // 第1行.
  if (!TrimBlanks(name).empty()) return name;
  const std::string& id = roster.Cell(row, k身份证号码);
  return id.empty() ? "第" + IntToText(row + 1) + "行" : id;
}

}  // namespace

PhotoCheck CheckPhotoFile(const std::string& path, const ArchiveRules& rules) {
  PhotoCheck check;
  if (!FileExists(path)) {
    check.fault = ArchiveFault::kMissing;
    return check;
  }
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    check.fault = ArchiveFault::kUnreadable;
    return check;
  }
  const auto data = ByteSpan(*bytes);
  // Only the frame header is read here, so a wrong size is reported with its dimensions before a
  // full decode is tried.
  const auto frame = JpegFrameSize(data);
  if (!frame) {
    check.fault = ArchiveFault::kNotJpeg;
    return check;
  }
  check.width = frame->first;
  check.height = frame->second;
  if (check.width != rules.photoWidth || check.height != rules.photoHeight) {
    check.fault = ArchiveFault::kWrongSize;
    return check;
  }
  // The header alone does not make a photo: the whole of it must decode.
  if (ReadPicture(data).fault != PictureFault::kNone) {
    check.fault = ArchiveFault::kNotJpeg;
    return check;
  }
  // Judged as the one-click check judges: the size the file system reports.
  check.kb = KilobytesFromBytes(FileSizeOnDisk(path).value_or(kUnknownFileSize));
  if (!InSizeWindow(check.kb, rules.minimumKb, rules.maximumKb)) check.fault = ArchiveFault::kOutOfWindow;
  return check;
}

ArchivePlan PlanClassArchive(const Roster& roster, const ArchiveRules& rules) {
  ArchivePlan plan;
  // File names are compared as Windows compares them: ASCII letters
  // without case.
  std::unordered_map<std::string, std::vector<int>> rowsByFile;
  std::vector<std::string> fileNames(static_cast<size_t>(roster.RowCount()));
  for (int row = 0; row < roster.RowCount(); ++row) {
    fileNames[row] = PhotoFileName(rules.withName, roster.Cell(row, k姓名), roster.Cell(row, k身份证号码));
    // Keyed by the lowered name, so Ab.jpg and ab.JPG share one list, with rows in ascending
    // order.
    rowsByFile[AsciiLower(fileNames[row])].push_back(row);
  }

  for (int row = 0; row < roster.RowCount(); ++row) {
    const std::string& name = roster.Cell(row, k姓名);
    const std::string& id = roster.Cell(row, k身份证号码);
    StudentFault fault{.row = row, .fileName = fileNames[row]};
    std::string sharedWith;
    const auto path = SafePhotoPath(rules.runDirectory, rules.withName, name, id);
    const auto& sharing = rowsByFile[AsciiLower(fileNames[row])];
    if (!path || id.empty()) {
      fault.check.fault = ArchiveFault::kMissing;
    } else if (sharing.size() > 1) {
      fault.check.fault = ArchiveFault::kShared;
      // Names another row with the same file: rows 2, 5 and 7 sharing gives row 2 → row 5, and
      // rows 5 and 7 → row 2.
      const int other = sharing.front() == row ? sharing[1] : sharing.front();
      sharedWith = Who(roster, other);
    } else {
      fault.check = CheckPhotoFile(*path, rules);
    }
    if (fault.check.fault == ArchiveFault::kNone) {
      // path is set here, since a null path always takes the kMissing branch.
      plan.entries.push_back({*path, fileNames[row]});
      continue;
    }
    fault.status = StatusOf(fault.check.fault);
    fault.reason = ReasonOf(fault, rules, sharedWith);
    plan.faults.push_back(std::move(fault));
  }

  // When the folder cannot be listed, leftOut stays 0.
  if (const auto listing = FilesIn(PhotoFolderFor(rules.runDirectory))) {
    for (const FolderFile& file : *listing) {
      // A photo being written, or one a killed run left, is ours, not a stray.
      if (TemporaryFileOwner(file.name)) continue;
      if (!rowsByFile.contains(AsciiLower(file.name))) ++plan.leftOut;
    }
  }
  return plan;
}

std::string FaultMessage(const Roster& roster, const std::vector<StudentFault>& faults) {
  std::string text = "以下学生的照片不合格，没有制作压缩包：";
  for (size_t i = 0; i < faults.size() && i < kMostNamed; ++i)
    text += "\n" + Who(roster, faults[i].row) + "：" + faults[i].reason;
  // With 12 faults, ten are named and then 等12人, the total rather than the two not named.
  if (faults.size() > kMostNamed) text += "\n等" + IntToText(static_cast<int64_t>(faults.size())) + "人";
  return text;
}

std::string LeftOutNote(int leftOut) {
  if (leftOut <= 0) return {};
  return "images 中有" + IntToText(leftOut) + "个文件不属于当前名单，未打包。";
}

}  // namespace xj
