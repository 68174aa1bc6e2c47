// A single photo brought to the selected student whose file's name names
// another student of the class: the teacher is asked before it is used.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "roster/batch_intake.h"
#include "roster/roster.h"

namespace xj {

// The student the file's name (a path or a bare name) names by the batch
// intake's matching rules, when that is another student than the one in
// `selectedRow`; nullopt when it names the selected student, nobody, or
// more than one.
std::optional<RosterEntry> NamedOtherStudent(std::string_view fileName, const Roster& roster, int selectedRow);

// "文件名是「named」，当前选中的学生是「selected」。仍然用于selected吗？"
std::string OtherStudentQuestion(std::string_view named, std::string_view selected);

}  // namespace xj
