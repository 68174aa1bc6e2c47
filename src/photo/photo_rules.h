// Rules of bringing photos in and judging saved files, with no window
// involved.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "photo/picture.h"

namespace xj {

// Bytes to whole kilobytes, halves rounded up.
inline int64_t KilobytesFromBytes(uint64_t bytes) { return static_cast<int64_t>((bytes + 512) / 1024); }

// The size window: both bounds excluded.
inline bool InSizeWindow(int64_t kb, int64_t minimum, int64_t maximum) { return minimum < kb && kb < maximum; }

// What the file system reports when it cannot tell a file's size
// (INVALID_FILE_SIZE): far outside any ordinary window.
inline constexpr uint64_t kUnknownFileSize = 0xFFFFFFFFu;

// The type check of a dropped name: its extension (after the last "."; the
// whole text without one), lower-cased: 1 for jpg, jpeg and jfif, 2 for
// bmp, 3 for png, 4 for heic and heif, 5 for webp, 0 for anything else
// (the drop's column of the picture-name table).
int DroppedFileKind(std::string_view name);

// The message for a refused drop, naming what a drop takes.
std::string RefusedDropMessage();

// The filter of the photo file dialog, entries and patterns separated by
// "|": first one for every picture name the program takes (the batch's
// too), then one entry a format.
std::string PhotoDialogFilter();

// What to do with a picture in a format the program does not read.
inline constexpr char kSaveAsJpeg[] = "请用手机或看图软件另存为JPG";

// The message for a photo file the preview cannot show: the file's name
// and the reason.
std::string PictureFaultMessage(std::string_view path, const PictureResult& result);

// A second photo for a student whose photo is still being saved is
// refused: it would replace the first.
inline constexpr char kStillSaving[] = "这位学生的上一张照片还在保存，请稍候再试。";

// The largest photo side the size boxes take, in pixels.
inline constexpr int kMaxPhotoSide = 2000;

// Saving asks first when the picture leaves part of the photo uncovered.
inline constexpr char kAskUncovered[] = "照片没有铺满，空白处将保存为底色。是否继续保存？";
// Saving asks before it replaces a student's saved photo: the file's name
// and when it was saved (left out when the file system cannot tell).
std::string ReplaceQuestion(std::string_view fileName, const std::optional<LocalTime>& saved);
// A saved photo shown again for its student and not changed since: saving
// it would only compress it once more.
inline constexpr char kSavedUnchanged[] = "这是这位学生已保存的照片，没有改动，不必再保存。";
// Saving refuses when the preview holds no photo of the student.
inline constexpr char kNoPhotoToSave[] = "预览中没有这位学生的照片，请先选择、拖入或拍摄照片，再保存。";

}  // namespace xj
