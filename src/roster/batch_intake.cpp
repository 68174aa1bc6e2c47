/*
 * Sorts a folder's files into batch items, matches each one to a roster student by its file name,
 * and settles which file each student gets. LookAt decides by content signature, then by
 * extension, whether a file is a readable picture, a picture format the loader cannot read, or
 * something to leave out. MatchFiles turns the pictures into items through MatchFileToRoster, and
 * ResolveClaims then settles students claimed by more than one file. GiveByHand reassigns a file
 * and settles every claim again, and FilesOfOneFolder accepts a drop only when all its paths share
 * one folder. The text functions give the labels shown for kinds and states, and BatchQueue hands
 * the waiting items to workers one index at a time.
 */
#include "roster/batch_intake.h"

#include <algorithm>
#include <map>

#include "base/file_io.h"
#include "base/text.h"
#include "photo/photo_rules.h"
#include "photo/picture.h"
#include "photo/picture_formats.h"

namespace xj {
namespace {

// The student as the roster shows them: by 序号, or by row without one.
std::string StudentLabel(const RosterEntry& entry) {
  // The row index is shown plus one, so row 0 reads 第1行.
  return entry.number.empty() ? "第" + std::to_string(entry.row + 1) + "行" : "序号" + entry.number;
}

bool NotYetRun(const BatchItem& item) {
  // Only matched items that have not run take part in claims; shared-name, unmatched, unsupported
  // and finished items never do.
  return item.student >= 0 && (item.state == BatchState::kWaiting || item.state == BatchState::kConflict);
}

// Files not yet run that claim one student: a file given by hand wins,
// one alone waits, several are conflicts, each naming another claimant.
void ResolveClaims(std::vector<BatchItem>& items) {
  // std::map orders the students, and each list keeps item order, which the rule for naming the
  // other claimant below relies on.
  std::map<int, std::vector<int>> claims;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (NotYetRun(items[i])) claims[items[i].student].push_back(i);
  for (const auto& [student, files] : claims) {
    // A lone claimant wins. With several claimants none wins unless one was given by hand, and if
    // there are several such, the last one in item order wins.
    int chosen = files.size() == 1 ? files[0] : -1;
    for (int i : files)
      if (items[i].how == MatchKind::kByHand) chosen = i;
    for (int i : files) {
      BatchItem& item = items[i];
      if (i == chosen) {
        // A file left alone after an earlier conflict goes back to waiting here.
        item.state = BatchState::kWaiting;
        item.note.clear();
      } else {
        item.state = BatchState::kConflict;
        // When a file was chosen, every other file names it. Otherwise each file names the first
        // claimant, and the first names the second: with A, B and C, A notes B, while B and C note
        // A.
        item.note = items[chosen >= 0 ? chosen : files[i == files[0] ? 1 : 0]].file;
      }
    }
  }
}

}  // namespace

bool IsPictureFileName(std::string_view name) {
  // Without a dot there is no extension, so the result is false. Otherwise the text after the last
  // dot goes to PictureNameFor: "a.b.JPG" gives "JPG".
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && PictureNameFor(name.substr(dot + 1));
}

FileLook LookAt(const FolderEntry& file) {
  switch (SniffPicture(ByteSpan(file.head))) {
    // Signatures too short to tell a picture from any other file are
    // trusted only under a picture's name.
    case PictureFormat::kJpeg:
    case PictureFormat::kPng:
    case PictureFormat::kGif:
    case PictureFormat::kHeif:
    case PictureFormat::kWebp: return FileLook::kPicture;
    case PictureFormat::kUnsupported: return FileLook::kUnsupported;
    case PictureFormat::kBmp:
    case PictureFormat::kIcon:
    case PictureFormat::kPcx:
    case PictureFormat::kUnknown: break;
  }
  // Reached for signatures that settle nothing alone and for unknown content.
  if (IsPictureFileName(file.name)) return FileLook::kPicture;
  const size_t dot = file.name.rfind('.');
  if (dot == std::string::npos) return FileLook::kOther;
  // Pictures a phone, a scanner or a camera writes that the loader does
  // not read.
  static constexpr std::string_view kUnsupported[] = {
      ".tif", ".tiff", ".dng", ".avif", ".heics", ".jxl", ".psd", ".raw", ".cr2", ".cr3", ".crw", ".nef", ".nrw",
      ".arw", ".srf", ".sr2", ".orf", ".rw2", ".raf", ".pef", ".srw", ".x3f", ".3fr", ".erf", ".kdc", ".mrw", ".rwl"};
  // The extension keeps its dot and is lowered, so "IMG.DNG" matches ".dng".
  const std::string extension = AsciiLower(std::string_view(file.name).substr(dot));
  return std::find(std::begin(kUnsupported), std::end(kUnsupported), extension) != std::end(kUnsupported)
             ? FileLook::kUnsupported
             : FileLook::kOther;
}

std::vector<BatchItem> MatchFiles(const std::vector<std::string>& fileNames, const std::vector<RosterEntry>& roster) {
  std::vector<FolderEntry> files;
  // Each name becomes a FolderEntry with an empty head.
  for (const std::string& name : fileNames) files.push_back({name, {}});
  return MatchFiles(files, roster);
}

std::vector<BatchItem> MatchFiles(const std::vector<FolderEntry>& files, const std::vector<RosterEntry>& roster) {
  std::vector<BatchItem> items;
  for (const FolderEntry& entry : files) {
    const FileLook look = LookAt(entry);
    // Files that are left out get no item at all.
    if (look == FileLook::kOther) continue;
    const std::string& file = entry.name;
    BatchItem item;
    item.file = file;
    const FileMatch match = MatchFileToRoster(file, roster);
    if (match.state == FileMatchState::kOne) {
      item.student = match.students[0];
      item.how = match.how;
      item.state = BatchState::kWaiting;
    } else if (match.state == FileMatchState::kSharedName) {
      // A shared name leaves the student at -1. The note joins the labels of all matching students
      // with 、, as in "序号5、第8行".
      item.state = BatchState::kSharedName;
      for (int student : match.students) item.note += (item.note.empty() ? "" : "、") + StudentLabel(roster[student]);
    }
    // Shown beside its student for the teacher to see, never run.
    if (look == FileLook::kUnsupported) item.state = BatchState::kUnsupported;
    items.push_back(std::move(item));
  }
  // Unsupported items keep their student but are not waiting, so they are passed over here.
  ResolveClaims(items);
  return items;
}

void GiveByHand(std::vector<BatchItem>& items, int index, int student) {
  for (BatchItem& other : items) {
    // Any other hand-given, not-yet-run file for this student is released first, so the new one is
    // the only hand-given claimant and wins below. Items that have already run are left alone.
    if (other.how != MatchKind::kByHand || other.student != student || !NotYetRun(other)) continue;
    other.student = -1;
    other.how = MatchKind::kNone;
    other.state = BatchState::kUnmatched;
    other.note.clear();
  }
  BatchItem& item = items[index];
  item.student = student;
  item.how = MatchKind::kByHand;
  item.state = BatchState::kWaiting;
  item.note.clear();
  // Settling every claim again also frees the file's former student: a conflict there that is left
  // with one claimant goes back to waiting.
  ResolveClaims(items);
}

std::optional<DroppedFiles> FilesOfOneFolder(const std::vector<std::string>& paths) {
  // The shell's paths, wherever this is built.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  DroppedFiles files;
  for (const std::string& path : paths) {
    size_t end = path.size();
    while (end > 0 && !separator(path[end - 1])) --end;
    // end == 0 means the path has no separator, and end == size means it ends in one and so names
    // a folder; either case rejects the whole drop.
    if (end == 0 || end == path.size()) return std::nullopt;
    std::string folder = path.substr(0, end - 1);
    // The drive's root keeps its separator: "D:" alone is a drive's current folder.
    if (folder.size() == 2 && folder[1] == ':') folder += path[end - 1];
    if (files.names.empty()) {
      files.folder = folder;
    } else if (!AsciiEqualNoCase(folder, files.folder)) {
      return std::nullopt;
    }
    files.names.push_back(path.substr(end));
  }
  // An empty list of paths gives nullopt.
  if (files.names.empty()) return std::nullopt;
  return files;
}

std::string MatchText(MatchKind how) {
  switch (how) {
    case MatchKind::kNone: return "";
    case MatchKind::kId: return "身份证号";
    case MatchKind::kName: return "姓名";
    case MatchKind::kNumberAndName: return "序号和姓名";
    case MatchKind::kIdAndName: return "身份证号和姓名";
    case MatchKind::kByHand: return "手动指定";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string StateText(const BatchItem& item) {
  switch (item.state) {
    case BatchState::kUnmatched: return "未匹配";
    case BatchState::kConflict: return "冲突：与 " + item.note + " 重复";
    case BatchState::kSharedName: return "重名：" + item.note;
    case BatchState::kWaiting: return "";
    case BatchState::kPassed: return "合格 " + std::to_string(item.kb) + "KB";
    case BatchState::kFailed: return "不合格";
    case BatchState::kNoFace: return "未找到人脸";
    case BatchState::kSeveralFaces: return "多张人脸";
    case BatchState::kNeedsBackdrop: return "需人工处理：背景";
    case BatchState::kExisting: return "已有照片";
    case BatchState::kUnreadable: return "无法读取";
    case BatchState::kBadFileName: return "文件名无效";
    case BatchState::kUnsupported: return std::string("不支持的格式，") + kSaveAsJpeg;
  }
  return "";
}

std::string BatchSummary(const std::vector<BatchItem>& items, bool cancelled) {
  int saved = 0, skipped = 0, waiting = 0, attention = 0;
  for (const BatchItem& item : items) {
    // Every state other than passed, existing and waiting counts as needing the teacher, unmatched
    // and unsupported included.
    if (item.state == BatchState::kPassed) ++saved;
    else if (item.state == BatchState::kExisting) ++skipped;
    else if (item.state == BatchState::kWaiting) ++waiting;
    else ++attention;
  }
  // 3 passed, 1 existing, 2 failed and 4 waiting after a cancel give "已取消：保存 3 张，2 张需要您处理，1
  // 张已有照片未覆盖，4 张未处理。"; the last two parts appear only when they are nonzero.
  std::string text = (cancelled ? "已取消：" : "完成：") + std::string("保存 ") + std::to_string(saved) + " 张，" +
                     std::to_string(attention) + " 张需要您处理";
  if (skipped) text += "，" + std::to_string(skipped) + " 张已有照片未覆盖";
  if (waiting) text += "，" + std::to_string(waiting) + " 张未处理";
  return text + "。";
}

// The order is fixed here as the indexes of the items waiting at this moment, in item order; later
// changes to the items do not alter it.
BatchQueue::BatchQueue(const std::vector<BatchItem>& items) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].state == BatchState::kWaiting) order_.push_back(i);
}

int BatchQueue::Take() {
  // next_ only grows, so each index is handed out once. After Cancel nothing more is handed out,
  // while Done still counts items already taken.
  if (cancelled_ || next_ >= order_.size()) return -1;
  return order_[next_++];
}

}  // namespace xj
