#include "roster/photo_store.h"

#include "base/file_io.h"
#include "base/text.h"

namespace xj {

std::string PhotoPath(std::string_view runDirectory, bool withName, std::string_view name, std::string_view id) {
  std::string path(runDirectory);
  path += kPathSeparator;
  path += "images";
  path += kPathSeparator;
  return path + PhotoFileName(withName, name, id);
}

std::optional<std::string> SafePhotoPath(std::string_view runDirectory, bool withName, std::string_view name,
                                         std::string_view id) {
  if (FileNameFault(PhotoFileName(withName, name, id))) return std::nullopt;
  return PhotoPath(runDirectory, withName, name, id);
}

std::string PhotoFileName(bool withName, std::string_view name, std::string_view id) {
  std::string file;
  if (withName) file += name;
  file += id;
  file += ".jpg";
  return file;
}

std::optional<std::string> FileNameFault(std::string_view fileName) {
  // Characters are checked first, so a name with both a bad character and a trailing dot reports
  // the character.
  for (const char c : fileName) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return "含有文件名不能使用的字符（\\ / : * ? \" < > | 等）";
  }
  if (fileName.empty() || fileName.find_first_not_of('.') == std::string_view::npos)
    return "不能只由“.”组成";
  if (fileName.back() == '.' || fileName.back() == ' ') return "不能以“.”或空格结尾";
  if (IsDeviceName(fileName)) return "是系统保留的设备名";
  return std::nullopt;
}

bool IsDeviceName(std::string_view fileName) {
  // A device name stays a device whatever extension follows it.
  std::string_view stem = fileName.substr(0, fileName.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string lower = AsciiLower(stem);
  for (const std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (lower == device) return true;
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) return false;
  // COM1 to COM9, and the superscript digits Windows takes for 1 to 3.
  const std::string_view number = std::string_view(lower).substr(3);
  // After "com" or "lpt", exactly one digit from 1 to 9 counts, so "com0" and "com10" are not
  // devices.
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  // Each superscript is two UTF-8 bytes, so it is compared as a whole string rather than as one
  // char.
  return number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

}  // namespace xj
