/*
 * Trims the typed class name and joins it with the suffix to make the file name. It also attaches
 * a ready-to-show refusal when the name is empty or FileNameFault rejects the file name.
 */
#include "followup/class_file.h"

#include "base/text.h"
#include "roster/photo_store.h"

namespace xj {

ClassFile ClassFileFor(std::string_view typedClassName, std::string_view suffix, std::string_view what) {
  ClassFile result;
  // The ideographic space counts as a blank too: it is what a Chinese
  // input method types.
  std::string_view name = typedClassName;
  constexpr std::string_view kWideSpace = "\u3000";
  // Repeats until a pass removes nothing, because ASCII blanks and ideographic spaces may
  // alternate around the name.
  for (bool trimmed = true; trimmed;) {
    const std::string_view before = name;
    name = TrimBlanks(name);
    while (name.starts_with(kWideSpace)) name.remove_prefix(kWideSpace.size());
    while (name.ends_with(kWideSpace)) name.remove_suffix(kWideSpace.size());
    trimmed = name.size() != before.size();
  }
  result.className = std::string(name);
  result.fileName = result.className + std::string(suffix);
  if (result.className.empty()) {
    result.refusal = "班级名称是空的，请填写班级名称后再制作" + std::string(what) + "。";
  } else if (const auto fault = FileNameFault(result.fileName)) {
    result.refusal = "班级名称“" + result.className + "”不能用作" + std::string(what) + "的名称：文件名“" +
                     result.fileName + "”" + *fault + "，请修改班级名称。";
  }
  return result;
}

}  // namespace xj
