// The list a teacher sends to the parents' group: every student who has
// no passing photo yet, by name, in roster order.
#pragma once
#include <string>
#include <string_view>

#include "roster/roster.h"

namespace xj {

struct OwedPhotos {
  int students = 0;  // rows of the roster
  int owed = 0;      // rows whose 生成照片情况 is not 合格
  // What goes on the clipboard; empty when the roster has no students,
  // as there is nobody to list and "everyone has passed" would mislead.
  std::string text;
};

// The class name, when set, leads the text so the message can be pasted
// into a group that has several classes.
OwedPhotos ListOwedPhotos(const Roster& roster, std::string_view className);

// The one short message that says what was copied (or why nothing was).
std::string OwedPhotosMessage(const OwedPhotos& owed);

}  // namespace xj
