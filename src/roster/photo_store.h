// Where a student's photo lives: the photo folder beside the program,
// the file named by the ID number (after the name, when that option is on).
#pragma once
#include <string>
#include <string_view>

namespace xj {

// runDirectory + "\images\" + (name when withName) + id + ".jpg", by plain
// concatenation: nothing is cleaned.
std::string PhotoPath(std::string_view runDirectory, bool withName, std::string_view name, std::string_view id);

}  // namespace xj
