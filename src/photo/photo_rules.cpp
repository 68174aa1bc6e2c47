#include "photo/photo_rules.h"

#include "base/file_io.h"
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

std::string PictureFaultMessage(std::string_view path, const PictureResult& result) {
  size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  std::string text = "无法显示照片“" + std::string(path.substr(start)) + "”：";
  switch (result.fault) {
    case PictureFault::kUnreadable: return text + "文件无法读取。";
    case PictureFault::kNotAPicture: return text + "这不是图片文件。";
    case PictureFault::kTooLarge:
      return text + "图片太大（" + IntToText(result.claimedWidth) + " x " + IntToText(result.claimedHeight) +
             " 像素），请缩小后再用。";
    case PictureFault::kDamaged:
    case PictureFault::kNone: break;
  }
  return text + "文件已损坏。";
}

}  // namespace xj
