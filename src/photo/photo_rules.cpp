#include "photo/photo_rules.h"

#include "base/text.h"

namespace xj {

int DroppedFileKind(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string extension = AsciiLower(dot == std::string_view::npos ? name : name.substr(dot + 1));
  if (extension == "jpg" || extension == "jpeg") return 1;
  if (extension == "bmp") return 2;
  if (extension == "png") return 3;
  return 0;
}

}  // namespace xj
