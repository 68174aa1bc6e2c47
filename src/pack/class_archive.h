// What goes into the class archive, decided before anything is written:
// for every student of the roster, the photo file the naming rule gives,
// checked as the registry will read it. Files of the photo folder that
// belong to no student never go in: the registry matches photos by ID, so
// a stray photo could land on another child's record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster/roster.h"

namespace xj {

struct ArchiveRules {
  std::string runDirectory;
  bool withName = false;  // 图片文件名含姓名
  int photoWidth = 0, photoHeight = 0;
  int64_t minimumKb = 0, maximumKb = 0;
};

enum class ArchiveFault {
  kNone,
  kMissing,      // no file, or an ID that cannot name one
  kUnreadable,   // there, but cannot be read (another program holds it)
  kNotJpeg,      // not a JPEG, or one that cannot be decoded
  kWrongSize,    // a JPEG of other pixel dimensions than the category's
  kOutOfWindow,  // outside the size window
  kShared,       // another student's photo has the same file name
};

// One photo file held against the rules.
struct PhotoCheck {
  ArchiveFault fault = ArchiveFault::kNone;
  int width = 0, height = 0;  // as the JPEG's frame header gives them
  int64_t kb = 0;
};
PhotoCheck CheckPhotoFile(const std::string& path, const ArchiveRules& rules);

struct StudentFault {
  int row = -1;
  PhotoCheck check;
  std::string fileName;  // the photo's name under the naming rule
  PhotoStatus status = PhotoStatus::kNone;  // for the roster's status column
  std::string reason;    // for the message, after the student's name
};

struct ArchiveEntry {
  std::string source;  // the file on disk
  std::string name;    // the entry: the file name the naming rule gives
};

struct ArchivePlan {
  std::vector<ArchiveEntry> entries;  // one per student, in roster order
  std::vector<StudentFault> faults;   // when any, nothing may be packed
  int leftOut = 0;                    // files in the photo folder of no student
};

ArchivePlan PlanClassArchive(const Roster& roster, const ArchiveRules& rules);

// The one message that says who failed and why: at most ten students
// named, the rest counted.
std::string FaultMessage(const Roster& roster, const std::vector<StudentFault>& faults);

// The note on files that were left out; empty when there are none.
std::string LeftOutNote(int leftOut);

}  // namespace xj
