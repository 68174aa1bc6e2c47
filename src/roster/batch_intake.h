// A folder of photos brought to the roster in one go: which file belongs
// to which student (by the file name only, never by order or guess), and
// the state each file reaches in the run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster/name_match.h"

namespace xj {

enum class BatchState {
  kUnmatched,     // 未匹配: no student, or two different ones
  kConflict,      // 冲突: another file matched the same student
  kSharedName,    // 重名: a name that several students share
  kWaiting,       // matched, not yet run
  kPassed,        // 合格 (saved)
  kFailed,        // 不合格 (not saved: outside the size window)
  kNoFace,        // 未找到人脸 (not saved)
  kSeveralFaces,  // 多张人脸 (not saved)
  kNeedsBackdrop, // 需人工处理：背景 (底色 chosen, the person not told from the background; not saved)
  kExisting,      // 已有照片 (skipped)
  kUnreadable,    // 无法读取 (not a picture the loader reads)
  kBadFileName,   // 文件名无效 (the student's ID cannot name a photo file)
  kUnsupported,   // 不支持的格式 (a picture the loader does not read; never run)
};

struct BatchItem {
  std::string file;  // the name within the folder
  int student = -1;  // index into the roster entries; -1 when unmatched
  // 重名: the students of the name, as the roster shows them ("序号5");
  // 冲突: the other file that claims the student.
  std::string note;
  MatchKind how = MatchKind::kNone;
  BatchState state = BatchState::kUnmatched;
  int64_t kb = 0;    // of a saved photo
};

// Whether a file name has the extension of a picture the loader reads.
bool IsPictureFileName(std::string_view name);

// A file of a folder: its name and its first bytes (kFileHeadSize at
// most; empty when not read).
struct FolderEntry {
  std::string name;
  std::string head;
};
inline constexpr size_t kFileHeadSize = 64;

enum class FileLook {
  kOther,        // not a picture: left out
  kPicture,      // a picture the loader reads
  kUnsupported,  // a picture in a format it does not read (TIFF, DNG, AVIF, raw)
};
// By content first (a WebP named .jpg is a picture, a JPEG named .tif
// too), then by name.
FileLook LookAt(const FolderEntry& file);

// Matches every picture file name (others are left out) against the
// roster with MatchFileToRoster; files that name the same student are all
// marked as conflicts. The result is in the order of `fileNames`.
std::vector<BatchItem> MatchFiles(const std::vector<std::string>& fileNames, const std::vector<RosterEntry>& roster);
// The same for files whose content is known; a picture in a format the
// loader does not read is listed as kUnsupported, matched to its student
// for the teacher to see, never run and never a conflict.
std::vector<BatchItem> MatchFiles(const std::vector<FolderEntry>& files, const std::vector<RosterEntry>& roster);

// The teacher gives the file `index` to `student`: it waits to be run like
// a matched one, and any other file not yet run that claims the student
// becomes a conflict naming it (a file given by hand earlier to the same
// student goes back to 未匹配). A conflict left with one claimant waits.
void GiveByHand(std::vector<BatchItem>& items, int index, int student);

// Several files dropped at once go to the batch as the files they are, of
// the folder they lie in: that folder and their names. nullopt when they
// do not all lie directly in one folder.
struct DroppedFiles {
  std::string folder;
  std::vector<std::string> names;
};
std::optional<DroppedFiles> FilesOfOneFolder(const std::vector<std::string>& paths);
// Said when a drop of several items is not files of one folder.
inline constexpr char kDropOneFolder[] =
    "一次拖入多个文件时，请只拖入同一个文件夹里的照片；也可以拖入一个文件夹，或拖入一张照片给选中的学生。";

std::string MatchText(MatchKind how);
std::string StateText(const BatchItem& item);
// One line at the end of a run: how many were saved and how many need the
// teacher (everything neither saved nor skipped for an existing photo).
std::string BatchSummary(const std::vector<BatchItem>& items, bool cancelled);

// Work handed out to the worker threads, one matched file at a time.
// Taking and finishing are the caller's to lock.
class BatchQueue {
 public:
  explicit BatchQueue(const std::vector<BatchItem>& items);
  // The next item to run, or -1 when none is left or the run was cancelled.
  int Take();
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  int Total() const { return static_cast<int>(order_.size()); }
  int Done() const { return done_; }
  void Finished() { ++done_; }

 private:
  std::vector<int> order_;
  size_t next_ = 0;
  int done_ = 0;
  bool cancelled_ = false;
};

}  // namespace xj
