#include "photo/photo_rules.h"

#include "base/file_io.h"
#include "base/text.h"

namespace xj {

namespace {

// What a drop takes, with the kind each gives.
constexpr struct {
  const char* extension;
  int kind;
} kDropped[] = {{"jpg", 1}, {"jpeg", 1}, {"jfif", 1}, {"png", 3},  {"bmp", 2},
                {"heic", 4}, {"heif", 4}, {"webp", 5}};

// Every name the loader reads, as the dialog's last entry lists them.
constexpr const char* kDialogNames[] = {"jpg", "jpeg", "jfif", "png", "gif", "bmp", "heic", "heif", "webp"};

}  // namespace

int DroppedFileKind(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string extension = AsciiLower(dot == std::string_view::npos ? name : name.substr(dot + 1));
  for (const auto& d : kDropped)
    if (extension == d.extension) return d.kind;
  return 0;
}

std::string RefusedDropMessage() {
  std::string text = "软件不支持您拖入的文件类型。可以拖入的照片：";
  for (const auto& d : kDropped) text += std::string(d.extension == kDropped[0].extension ? "" : " ") + "." + d.extension;
  return text + "。";
}

std::string PhotoDialogFilter() {
  std::string filter;
  for (const char* one : {"*.jpg", "*.png", "*.gif", "*.heic", "*.webp"}) filter += std::string(one) + "|" + one + "|";
  filter += "所有图片|";
  for (const char* name : kDialogNames) filter += std::string(name == kDialogNames[0] ? "" : ";") + "*." + name;
  return filter;
}

std::string PictureFaultMessage(std::string_view path, const PictureResult& result) {
  size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  std::string text = "无法显示照片“" + std::string(path.substr(start)) + "”：";
  switch (result.fault) {
    case PictureFault::kUnreadable: return text + "文件无法读取。";
    case PictureFault::kNotAPicture: return text + "这不是图片文件。";
    case PictureFault::kUnsupported: return text + "不支持的格式，" + kSaveAsJpeg + "。";
    case PictureFault::kTooLarge:
      return text + "图片太大（" + IntToText(result.claimedWidth) + " x " + IntToText(result.claimedHeight) +
             " 像素），请缩小后再用。";
    case PictureFault::kDamaged:
    case PictureFault::kNone: break;
  }
  return text + "文件已损坏。";
}

}  // namespace xj
