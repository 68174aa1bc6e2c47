// Which student a file name names, compared as people write names: with
// blanks of any width, another middle dot than the roster's, an extension
// typed twice or words beside the name. Used wherever a file name is held
// against the roster (批量导入, a photo dropped for another student).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace xj {

struct RosterEntry {
  int row = -1;
  std::string number;  // 序号
  std::string name;
  std::string id;
};

enum class MatchKind {
  kNone,
  kId,             // the name is the ID
  kName,           // the name is a name, alone or beside other words
  kNumberAndName,  // "序号 姓名" (the number is not checked)
  kIdAndName,      // both, naming the same student
  kByHand,         // the teacher chose the student
};

enum class FileMatchState {
  kNone,        // no student: no roster name or ID in it, or it names two
  kOne,         // exactly one student
  kSharedName,  // a name that several students share, none told apart
};

struct FileMatch {
  FileMatchState state = FileMatchState::kNone;
  // Indexes into the roster: the student for kOne, every student of the
  // name for kSharedName (in roster order), none for kNone.
  std::vector<int> students;
  MatchKind how = MatchKind::kNone;
};

// A name as matching compares it: blanks of every width gone (ASCII, tab,
// no-break, ideographic) and the middle dots · ・ • ‧ ． all made "·".
std::string FoldName(std::string_view name);

// Text without blanks of any width; headings compare this way too.
std::string WithoutBlanks(std::string_view text);

// The file name's stem as matching sees it: no picture extension (also
// when typed twice, "a.jpg.jpg"), no blanks, no trailing "(1)" (any
// number, ASCII or full-width brackets) that a copy adds.
std::string MatchStem(std::string_view fileName);

// The student a file name (without folder) names. It matches by
//  - the ID alone, or the ID beside that student's name;
//  - the name, alone or after a sequence number ("7 赵六", "07-赵六");
//  - the name as one word among others, the words parted by blanks, "_",
//    "-" or brackets ("李欣怡 三年级二班"), when no other roster name is in
//    the file name.
// A name is never found inside a longer one ("李娜娜" is not "李娜"), and a
// name two students share gives kSharedName, never a guess.
FileMatch MatchFileToRoster(std::string_view fileName, const std::vector<RosterEntry>& roster);

}  // namespace xj
