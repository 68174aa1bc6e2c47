// Saving, bringing photos in, the one-click check and clearing the photo
// folder, in the real program.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/control_ids.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/pixel_canvas.h"
#include "support/noisy_photo.h"

namespace xj::e2e {
namespace {

// A picture with some detail, as BMP bytes.
std::string PatternBmp(int width, int height, uint8_t tag) {
  PixelCanvas canvas(width, height, {0, 0, 0});
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(x * 3 + tag);
      p[1] = static_cast<uint8_t>(y * 2 + (x ^ y) % 9);
      p[2] = tag;
      p[3] = 255;
    }
  canvas.Paste(px.data(), width, height, static_cast<size_t>(width) * 4, 0, 0);
  return canvas.ToBmp();
}

// Width and height from a JPEG's baseline frame header.
std::pair<int, int> JpegSize(const std::string& jpeg) {
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return {0, 0};
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(jpeg[sof + i]); };
  return {byte(7) << 8 | byte(8), byte(5) << 8 | byte(6)};
}

class Photos : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    for (const auto& row : std::vector<std::vector<std::string>>{{"1", "李四", "女", "110101200901010011"},
                                                                 {"2", "王五", "男", "11010120090101002X"},
                                                                 {"3", "张三", "男", "110101200901010038"}})
      app_.AddRosterRow(row);
    SetWindow("1", "500");
  }
  void SetWindow(const char* minimum, const char* maximum) {
    app_.SetText(图片最小编辑框, minimum);
    app_.SetText(图片最大编辑框, maximum);
  }
  std::optional<MessageBoxSeen> Box() { return app_.WaitMessageBox(); }
  void ExpectBox(const char* text, const char* title, int press = IDOK) {
    const auto box = Box();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    box->Press(press);
  }
  std::string Photo(const char* id) const { return dir_.Read(std::string("images\\") + id + ".jpg").value_or(""); }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(Photos, SavingWithoutAStudentChangesNothing) {
  app_.Click(保存照片);
  ExpectBox("您没有选择学生！", "提示！");
  EXPECT_EQ(Photo("110101200901010011"), "");
}

TEST_F(Photos, APassingSaveWritesTheJpegMarksTheRowAndMovesOn) {
  app_.ClickRosterRow(1);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(1, 4) == "合格"; })) << app_.RosterCell(1, 4);
  EXPECT_EQ(JpegSize(Photo("11010120090101002X")), std::make_pair(154, 189));
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) { return px[0] == 255; })) << "the preview is cleared to its background";

  // A drag paints the same picture again; on the last row the selection
  // stays.
  app_.Drag(画板1, {5, 5}, {5, 5});
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) { return px[0] != 255; }));
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(2, 4) == "合格"; }));
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

TEST_F(Photos, AFailedSaveKeepsTheEarlierGoodPhoto) {
  app_.ClickRosterRow(0);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "合格"; }));
  const std::string good = Photo("110101200901010011");
  ASSERT_FALSE(good.empty());

  app_.ClickRosterRow(0);
  app_.DragSlider(压缩比滑块条, 10);
  SetWindow("100", "200");
  app_.Click(保存照片);
  ExpectBox("转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "不合格"; }));
  EXPECT_EQ(Photo("110101200901010011"), good);
  EXPECT_EQ(dir_.Read("images\\110101200901010011.jpg.tmp"), std::nullopt);
  EXPECT_EQ(app_.SelectedRosterRow(), 0);
}

TEST_F(Photos, AutomaticCompressionSavesAtTheHighestQualityInsideTheWindow) {
  const PixelCanvas photo = test::NoisyPhoto();
  int expected = 0;  // found by encoding at every quality
  for (int q = 100; q >= 10 && !expected; --q)
    if (InSizeWindow(KilobytesFromBytes(EncodeJpeg(photo, q)->size()), 10, 20)) expected = q;
  ASSERT_GT(KilobytesFromBytes(EncodeJpeg(photo, 100)->size()), 20);
  ASSERT_GT(expected, 10);

  dir_.Write("noisy.bmp", photo.ToBmp());
  app_.Click(自动压缩选择框);
  ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(自动压缩选择框); }));
  SetWindow("10", "20");
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "noisy.bmp"});
  app_.Settle();
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "合格"; })) << app_.RosterCell(0, 4);
  EXPECT_EQ(Photo("110101200901010011"), *EncodeJpeg(photo, expected));
  EXPECT_EQ(app_.SliderPosition(压缩比滑块条), expected);
  EXPECT_EQ(app_.Text(压缩比标签), "压缩比：" + std::to_string(expected) + "%");
  EXPECT_FALSE(app_.WaitMessageBox(300ms));

  // No quality reaches 100 to 200 KB: the ordinary failure.
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "noisy.bmp"});
  SetWindow("100", "200");
  app_.Click(保存照片);
  ExpectBox("转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterCell(1, 4) == "不合格"; }));
  EXPECT_EQ(app_.SliderPosition(压缩比滑块条), expected);

  // The box is remembered for the next start.
  ASSERT_TRUE(app_.CloseWithOk());
  App again(dir_);
  EXPECT_TRUE(again.IsChecked(自动压缩选择框));
  EXPECT_EQ(again.SliderPosition(压缩比滑块条), expected);
}

TEST_F(Photos, WithoutAPhotoFolderASaveFails) {
  RemoveDirectoryW(Widen(dir_ / "images").c_str());
  app_.ClickRosterRow(0);
  app_.Click(保存照片);
  ExpectBox("转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "不合格"; }));
}

TEST_F(Photos, DropsOfOtherKindsAreRefused) {
  dir_.Write("photo.gif", "GIF89a");
  for (const std::vector<std::string>& drop : std::vector<std::vector<std::string>>{{dir_ / "photo.jpe"},
                                                                                    {dir_ / "photo.gif"},
                                                                                    {dir_ / "photo"},
                                                                                    {"D:\\a.b\\photo"},
                                                                                    {dir_ / "1.jpg", dir_ / "2.jpg"}}) {
    app_.DropFiles(drop);
    ExpectBox("软件不支持您拖入的文件类型。", "提示：");
  }
}

TEST_F(Photos, OnlyRenameCopiesTheFileUnchangedAndFastModeMovesOn) {
  dir_.Write("source.png", "\x89PNG\r\n\x1a\nnot really decodable, copied as it is");
  app_.Click(只改名文件选择框);
  app_.Click(高速选择框);
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "source.png"});
  ASSERT_TRUE(WaitUntil([&] { return !Photo("11010120090101002X").empty(); }));
  EXPECT_EQ(Photo("11010120090101002X"), dir_.Read("source.png"));
  EXPECT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == 2; }));

  app_.DropFiles({dir_ / "source.png"});
  ASSERT_TRUE(WaitUntil([&] { return !Photo("110101200901010038").empty(); }));
  EXPECT_EQ(app_.SelectedRosterRow(), 2) << "the last row stays current";
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
}

TEST_F(Photos, OnlyRenameWithoutAStudentCopiesNothing) {
  dir_.Write("source.bmp", PatternBmp(40, 50, 3));
  app_.Click(只改名文件选择框);
  app_.DropFiles({dir_ / "source.bmp"});
  ExpectBox("您没有选择学生！", "提示！");
  EXPECT_EQ(Photo(""), "");
}

TEST(FastMode, TwentyDropsOnTwentyStudentsGiveTwentyPhotos) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  for (int i = 0; i < 20; ++i) {
    app.AddRosterRow({std::to_string(i + 1), "学生" + std::to_string(i + 1), "女", "4401" + std::to_string(1000 + i)});
    dir.Write("p" + std::to_string(i) + ".bmp", PatternBmp(300, 400, static_cast<uint8_t>(i * 11)));
  }
  app.SetText(图片最小编辑框, "1");
  app.SetText(图片最大编辑框, "500");
  app.Click(高速选择框);
  for (int i = 0; i < 20; ++i) {
    app.ClickRosterRow(i);
    app.DropFiles({dir / ("p" + std::to_string(i) + ".bmp")});
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(WaitUntil([&] { return app.RosterCell(i, 4) == "合格"; })) << i << ": " << app.RosterCell(i, 4);
    EXPECT_EQ(JpegSize(dir.Read("images\\4401" + std::to_string(1000 + i) + ".jpg").value_or("")),
              std::make_pair(154, 189))
        << i;
  }
  EXPECT_FALSE(app.WaitMessageBox(300ms));
  EXPECT_TRUE(app.IsRunning());
}

TEST_F(Photos, TheFileDialogShowsTheChosenFileAndCancelStillHoldsPackagingBack) {
  dir_.Write("chosen.bmp", PatternBmp(480, 640, 9));
  app_.Click(选择照片);
  ASSERT_TRUE(app_.AnswerFileDialog(dir_ / "chosen.bmp"));
  EXPECT_TRUE(WaitUntil([&] { return app_.SliderPosition(滑块条1) == 59; })) << app_.SliderPosition(滑块条1);

  for (const char* id : {"110101200901010011", "11010120090101002X", "110101200901010038"})
    dir_.Write(std::string("images\\") + id + ".jpg", std::string(20000, 'x'));
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  EXPECT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  app_.Click(选择照片);
  ASSERT_TRUE(app_.AnswerFileDialog(""));
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
}

TEST_F(Photos, TheOneClickCheckJudgesEveryRow) {
  SetWindow("10", "60");
  dir_.Write("images\\110101200901010011.jpg", std::string(10752, 'x'));  // 11 KB
  dir_.Write("images\\11010120090101002X.jpg", std::string(60927, 'x'));  // 59 KB
  app_.Click(一键检测);
  ExpectBox("存在不合格照片，请修改。", "提示：");
  EXPECT_EQ(app_.RosterCell(0, 4), "合格");
  EXPECT_EQ(app_.RosterCell(1, 4), "合格");
  EXPECT_EQ(app_.RosterCell(2, 4), "照片不存在");
  EXPECT_FALSE(app_.IsEnabled(制压缩包));

  dir_.Write("images\\110101200901010038.jpg", std::string(10751, 'x'));  // 10 KB: too small
  app_.Click(一键检测);
  ExpectBox("存在不合格照片，请修改。", "提示：");
  EXPECT_EQ(app_.RosterCell(2, 4), "图片文件大小不在要求范围内");

  dir_.Write("images\\110101200901010038.jpg", std::string(30000, 'x'));
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  EXPECT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
}

TEST(OneClickCheck, AnEmptyRosterSaysSo) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  app.Click(一键检测);
  const auto box = app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "一条学生数据也没有啊！");
  EXPECT_EQ(box->title, "提示：");
  box->Press(IDOK);
}

TEST_F(Photos, ClearingEmptiesThePhotoFolderOnlyAfterOk) {
  dir_.Write("images\\1.jpg", "a");
  CreateDirectoryW(Widen(dir_ / "images\\sub").c_str(), nullptr);
  dir_.Write("images\\sub\\2.jpg", "b");
  dir_.Write("images\\hidden.db", "c");
  SetFileAttributesW(Widen(dir_ / "images\\hidden.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);

  app_.Click(清空照片);
  ExpectBox("是否删除原有照片？", "请您确认：", IDCANCEL);
  EXPECT_TRUE(dir_.Exists("images\\1.jpg"));

  app_.Click(清空照片);
  ExpectBox("是否删除原有照片？", "请您确认：", IDOK);
  EXPECT_TRUE(WaitUntil([&] {
    return !dir_.Exists("images\\1.jpg") && !dir_.Exists("images\\sub") && !dir_.Exists("images\\hidden.db") &&
           dir_.Exists("images\\");
  }));
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

}  // namespace
}  // namespace xj::e2e
