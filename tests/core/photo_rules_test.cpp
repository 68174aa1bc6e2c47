/*
 * Pins the pure rules behind saving and dropping photos: how bytes round to kilobytes and pass the
 * exclusive size window, the wording of the replace prompt, which dropped names and picture
 * extensions are taken, and which folders count as a save target. Each table-driven test streams
 * its input so a failing row names itself.
 */
#include "photo/photo_rules.h"

#include <gtest/gtest.h>

#include "photo/picture_formats.h"
#include "roster/safe_path.h"
#include "support/fixture.h"

namespace xj {
namespace {

// Kilobytes round to nearest with halves up: 10752 bytes is exactly 10.5 × 1024 and becomes 11,
// while 10751 stays 10; 60928 is 59.5 × 1024 and becomes 60, which the window then excludes.
TEST(SizeWindow, RoundsHalvesUpAndExcludesBothBounds) {
  const struct {
    uint64_t bytes;
    int64_t kb;
    bool passesDefaultWindow;  // 10 < kb < 60
  } cases[] = {
      {10751, 10, false}, {10752, 11, true}, {60927, 59, true}, {60928, 60, false},
      {0, 0, false},      {511, 0, false},   {512, 1, false},   {kUnknownFileSize, 4194304, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KilobytesFromBytes(c.bytes), c.kb) << c.bytes;
    EXPECT_EQ(InSizeWindow(KilobytesFromBytes(c.bytes), 10, 60), c.passesDefaultWindow) << c.bytes;
  }
  EXPECT_TRUE(InSizeWindow(1, 0, 60));     // a minimum of "abc" counts as 0
  EXPECT_FALSE(InSizeWindow(30, 60, 10));  // a minimum not below the maximum fails everything
}

// Seconds are dropped, not rounded, so 7 minutes 59 seconds still reads as minute 07; without a
// time the saved clause is left out.
TEST(ReplaceQuestion, NamesTheFileAndWhenItWasSaved) {
  EXPECT_EQ(ReplaceQuestion("110101200901010011.jpg", LocalTime{2024, 5, 1, 8, 7, 59}),
            "这位学生已有照片“110101200901010011.jpg”，2024-05-01 08:07保存。\n"
            "要用预览中的照片替换它吗？选“否”保留原来的照片。");
  EXPECT_EQ(ReplaceQuestion("张三1.jpg", std::nullopt),
            "这位学生已有照片“张三1.jpg”。\n要用预览中的照片替换它吗？选“否”保留原来的照片。");
}

// Case never matters, a dot in a folder name gives no extension, and several files dropped at
// once, joined by line breaks, are refused as a whole; .jpe and .gif give 0 although the dialog
// offers them.
TEST(DroppedFileKind, JudgesTheNameByItsLastExtension) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {
      {"D:\\照片\\photo.JPEG", 1},
      {"photo.jpg", 1},
      {"a.b.PnG", 3},
      {"x.bmp", 2},
      {"IMG_0001.HEIC", 4},
      {"photo.heif", 4},
      {"微信图片.webp", 5},
      {"saved.jfif", 1},
      {"photo.jpe", 0},
      {"photo.avif", 0},
      {"photo.tif", 0},
      {"photo.gif", 0},
      {"photo", 0},
      {"D:\\a.b\\photo", 0},
      {"D:\\1.jpg\r\nD:\\2.jpg\r\n", 0},  // two files dropped at once
  };
  for (const auto& c : cases) EXPECT_EQ(DroppedFileKind(c.name), c.kind) << c.name;
}

// The refusal and the dialog name exactly what the drop and the loader take.
TEST(PhotoNames, RefusalAndDialogNameWhatIsTaken) {
  EXPECT_EQ(RefusedDropMessage(), "软件不支持您拖入的文件类型。可以拖入的照片：.jpg .jpeg .jfif .png .bmp .heic .heif .webp。");
  // The dialog's first filter is wider than the drop list: .jpe, .gif, .ico, .cur and .pcx can be
  // opened here though a drop of them is refused.
  EXPECT_EQ(PhotoDialogFilter(),
            "所有图片|*.jpg;*.jpeg;*.jfif;*.jpe;*.png;*.gif;*.bmp;*.ico;*.cur;*.pcx;*.heic;*.heif;*.webp|"
            "*.jpg|*.jpg|*.png|*.png|*.gif|*.gif|*.heic|*.heic|*.webp|*.webp");
}

// Each name in the table stands for the format such a file holds: a file
// of every readable format is found under its own names.
TEST(PictureNames, NameTheFormatTheirFilesHold) {
  for (const char* file : {"quad.jpg", "quad.png", "quad.gif", "quad.bmp", "quad.ico", "quad.pcx", "portrait.heif",
                           "portrait_grid_rotated.heic", "portrait_lossy.webp"}) {
    SCOPED_TRACE(file);
    const std::string bytes = test::FixtureBytes("pictures", file);
    ASSERT_FALSE(bytes.empty());
    const std::string_view name(file);
    // The extension is cut after the last dot, but the lookup itself takes the whole string, so
    // "jpg.bak" finds nothing.
    const PictureName* entry = PictureNameFor(name.substr(name.rfind('.') + 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->format, SniffPicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  }
  for (const char* extension : {"JPE", "Cur", "jfif", "HEIF"}) EXPECT_NE(PictureNameFor(extension), nullptr) << extension;
  for (const char* extension : {"tif", "avif", "", "jpg.bak"}) EXPECT_EQ(PictureNameFor(extension), nullptr) << extension;
  EXPECT_EQ(MimeTypeOf(PictureFormat::kJpeg), "image/jpeg");
  EXPECT_EQ(MimeTypeOf(PictureFormat::kHeif), "") << "no browser shows HEIC";
}

// A save folder needs a drive letter and a folder under the root; either slash and doubled
// separators are accepted, while relative, network and empty paths and a digit in place of the
// letter are refused.
TEST(IsSafeAbsolutePath, AllowsOnlyFoldersBelowADriveRoot) {
  const struct {
    const char* path;
    bool safe;
  } cases[] = {
      {"D:\\学籍照片\\images\\", true},
      {"d:/学籍照片/images/", true},
      {"D:\\\\学籍照片\\\\images", true},
      {"C:\\", false},
      {"C:\\\\", false},
      {"C:/", false},
      {"C://", false},
      {"images\\", false},
      {"\\\\server\\share\\images\\", false},
      {"", false},
      {"1:\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeAbsolutePath(c.path), c.safe) << c.path;
}

}  // namespace
}  // namespace xj
