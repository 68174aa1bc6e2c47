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

// Whether a folder listing alone tells if a file of this name is there:
// the name holds only characters whose case the file system folds as
// ASCII does (letters, digits, a few marks, and CJK characters, which have
// no case) and is no device name. Anything else (other scripts with case,
// "~" of short names, separators, wildcards) is asked by path.
bool ListingDecides(std::string_view fileName);

}  // namespace xj
