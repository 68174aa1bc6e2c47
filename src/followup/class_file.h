// The class name as a file beside the program (the archive, the check
// sheet): one decision for every file named after the class.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace xj {

struct ClassFile {
  std::string className;  // as typed, blanks around it dropped
  std::string fileName;   // className + suffix
  // Why the name is refused, as the message to show; nullopt when usable.
  std::optional<std::string> refusal;
};

// `what` names the file in the message ("压缩包", "核对表"). An empty or
// blank class name is refused: the file would carry no class at all.
ClassFile ClassFileFor(std::string_view typedClassName, std::string_view suffix, std::string_view what);

}  // namespace xj
