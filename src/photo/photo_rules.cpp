#include "photo/photo_rules.h"

#include <cstdio>

#include "base/file_io.h"
#include "base/text.h"
#include "photo/picture_formats.h"

namespace xj {

// The extension is what follows the last dot, so "a.b.jpg" gives "jpg". A name with no dot is
// looked up whole. Names not in the table, or not marked for drops, give 0.
int DroppedFileKind(std::string_view name) {
  const size_t dot = name.rfind('.');
  const PictureName* taken = PictureNameFor(dot == std::string_view::npos ? name : name.substr(dot + 1));
  if (!taken || !taken->dropped) return 0;
  switch (taken->format) {
    case PictureFormat::kJpeg: return 1;
    case PictureFormat::kBmp: return 2;
    case PictureFormat::kPng: return 3;
    case PictureFormat::kHeif: return 4;
    case PictureFormat::kWebp: return 5;
    default: return 0;
  }
}

std::string RefusedDropMessage() {
  // Lists each droppable extension with its dot, separated by spaces, for example ".jpg .png".
  std::string text = "软件不支持您拖入的文件类型。可以拖入的照片：";
  const char* separator = "";
  for (const PictureName& name : PictureNames()) {
    if (!name.dropped) continue;
    text += std::string(separator) + "." + std::string(name.extension);
    separator = " ";
  }
  return text + "。";
}

// With jpg (its own entry) and png (not its own), this gives "所有图片|*.jpg;*.png|*.jpg|*.jpg". The
// first entry is always every pattern.
std::string PhotoDialogFilter() {
  std::string own, every;
  for (const PictureName& name : PictureNames()) {
    const std::string pattern = "*." + std::string(name.extension);
    if (name.ownEntry) own += "|" + pattern + "|" + pattern;
    every += (every.empty() ? "" : ";") + pattern;
  }
  return "所有图片|" + every + own;
}

std::string ReplaceQuestion(std::string_view fileName, const std::optional<LocalTime>& saved) {
  std::string when;
  // The saved time reads as year-month-day hour:minute, zero-padded. With no time known, the
  // question leaves it out.
  if (saved) {
    char text[40];
    std::snprintf(text, sizeof text, "，%d-%02d-%02d %02d:%02d保存", saved->year, saved->month, saved->day,
                  saved->hour, saved->minute);
    when = text;
  }
  return "这位学生已有照片“" + std::string(fileName) + "”" + when + "。\n要用预览中的照片替换它吗？选“否”保留原来的照片。";
}

std::string PictureFaultMessage(std::string_view path, const PictureResult& result) {
  // Steps back to just after the last separator. A path with none keeps its whole text as the
  // name.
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
    // A damaged file and one with no fault both fall through to the damaged message.
    case PictureFault::kNone: break;
  }
  return text + "文件已损坏。";
}

}  // namespace xj
