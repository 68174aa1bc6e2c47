// The one-click check over the whole class, without any window: each
// student's photo looked for and its size on disk judged against the size
// window, the verdict written into the roster's status column.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "roster/roster.h"

namespace xj {

struct CheckOptions {
  std::string runDirectory;
  bool withName = false;  // 图片文件名含姓名
  int64_t minimumKb = 0, maximumKb = 0;
};

// Writes every row's verdict; answers how many qualified. The photo
// folder is listed once; a photo the listing cannot decide on is asked of
// the file system by its path.
int CheckClass(Roster& roster, const CheckOptions& options);

// A saved photo the class check judges in the background: its row, and
// what must still hold when the result comes for it to be the row's.
struct PendingCheck {
  int row = -1;
  std::string id;      // the row is still this student's (no new roster)
  uint64_t stamp = 0;  // and no photo check was written since (no newer photo)
};

// Empties the row's photo check until its photo is judged again.
PendingCheck PendPhotoCheck(Roster& roster, int row);

// Writes a judged result when its row still holds the photo it was judged
// from: the same student, and nothing written to the check since, as a
// save or a copy writes the new photo's. True when it was written.
bool ApplyPhotoCheck(Roster& roster, const PendingCheck& pending, std::string_view result);

// Whether a folder listing alone tells if a file of this name is there:
// the name holds only characters whose case the file system folds as
// ASCII does (letters, digits, a few marks, and CJK characters, which have
// no case) and is no device name. Anything else (other scripts with case,
// "~" of short names, separators, wildcards) is asked by path.
bool ListingDecides(std::string_view fileName);

}  // namespace xj
