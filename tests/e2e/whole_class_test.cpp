// A class of 40 from a workbook LibreOffice wrote, through a whole day's
// work in the real program: photos by the file dialog (framed by zoom and
// drag), by drops in fast mode and from the camera; a photo too large for
// the size window saved again at a lower quality; the one-click check; the
// archive, read back by minizip; and a second run of the program that goes
// on where the first stopped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/file_io.h"
#include "harness.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"
#include "support/archive_reader.h"
#include "support/fixture.h"

namespace xj::e2e {
namespace {

constexpr int kStudents = 40;
constexpr int kStopAfterFirstRun = 20;  // rows 0 to 19 get their photos in the first run

// Random pixels at the preview's size: far above 30 KB as a JPEG at quality
// 100, well below at 60.
std::string NoiseBmp() {
  constexpr int kWidth = 154, kHeight = 189;
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4, 255);
  uint32_t state = 12345;
  for (size_t i = 0; i < px.size(); ++i)
    if (i % 4 != 3) {
      state = state * 1664525u + 1013904223u;
      px[i] = static_cast<uint8_t>(state >> 24);
    }
  PixelCanvas canvas(kWidth, kHeight, {0, 0, 0});
  canvas.Paste(px.data(), kWidth, kHeight, static_cast<size_t>(kWidth) * 4, 0, 0);
  return canvas.ToBmp();
}

class WholeClass : public testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("数据模板.xls", test::FixtureBytes("workbooks", "class40_lo.xls"));
    dir_.Write("portrait_a.jpg", ReadFileBytes(JoinPath(XJ_SAMPLE_DIR, "sample_a.jpg")).value_or(""));
    dir_.Write("portrait_b.jpg", ReadFileBytes(JoinPath(XJ_SAMPLE_DIR, "sample_b.jpg")).value_or(""));
    dir_.Write("noise.bmp", NoiseBmp());
  }

  // Starts the program, sets the size window (which is not kept between
  // runs) and imports the class. Wine has no capture driver, so the camera
  // grab is black, under half a KB as a JPEG: the window starts below 0.
  void StartAndImport() {
    app_.emplace(dir_);
    ASSERT_TRUE(app_->Window());
    app_->SetText(图片最小编辑框, "-1");
    app_->SetText(图片最大编辑框, "30");
    app_->Click(导入模板);
    ASSERT_TRUE(WaitUntil([&] { return app_->RosterRowCount() == kStudents; })) << app_->RosterRowCount();
    ExpectBox(kClass40Warning, "提示：");
  }
  void ExpectBox(const char* text, const char* title, int press = IDOK) {
    const auto box = app_->WaitMessageBox();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    box->Press(press);
  }
  void Select(int row) {
    app_->ClickRosterRow(row);
    ASSERT_TRUE(WaitUntil([&] { return app_->SelectedRosterRow() == row; })) << row;
  }
  bool Verdict(int row, const char* verdict) {
    return WaitUntil([&] { return app_->RosterStatus(row) == verdict; });
  }
  std::string PhotoName(int row) const { return app_->RosterCell(row, 3) + ".jpg"; }
  std::optional<std::string> Photo(int row) const { return dir_.Read("images\\" + PhotoName(row)); }

  // Opens a file through the dialog and waits until the preview shows it.
  void Open(const char* file) {
    const auto before = app_->CapturePixels(画板1);
    app_->Click(选择照片);
    ASSERT_TRUE(app_->AnswerFileDialog(dir_ / file));
    ASSERT_TRUE(app_->Shows(画板1, [&](const auto& px) { return px != before; })) << file;
  }

  // The file dialog, then a zoom step and a drag that each change what the
  // preview shows, then 保存照片.
  void FramedFromFile(int row, const char* file) {
    SCOPED_TRACE(row);
    Select(row);
    Open(file);
    const auto fitted = app_->CapturePixels(画板1);
    app_->DragSlider(滑块条1, app_->SliderPosition(滑块条1) + 20);
    std::vector<uint8_t> zoomed;
    EXPECT_TRUE(app_->Shows(画板1, [&](const auto& px) { return (zoomed = px) != fitted; }));
    // The zoom keeps the centre: a narrow portrait's right edge comes near
    // the preview's, so the drag goes right and down, keeping it covered.
    app_->Drag(画板1, {60, 80}, {77, 94});
    EXPECT_TRUE(app_->Shows(画板1, [&](const auto& px) { return px != zoomed; }));
    app_->Click(保存照片);
    ASSERT_TRUE(Verdict(row, "合格")) << app_->RosterStatus(row);
    EXPECT_TRUE(WaitUntil([&] { return app_->SelectedRosterRow() == row + 1; }));
  }

  void TooLargeThenLowerQuality(int row) {
    SCOPED_TRACE(row);
    Select(row);
    Open("noise.bmp");
    app_->Click(保存照片);
    ExpectBox("转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
    ASSERT_TRUE(Verdict(row, "不合格"));
    EXPECT_FALSE(Photo(row));
    EXPECT_EQ(app_->SelectedRosterRow(), row);

    app_->DragSlider(压缩比滑块条, 60);
    ASSERT_TRUE(WaitUntil([&] { return app_->Text(压缩比标签) == "压缩比：60%"; })) << app_->Text(压缩比标签);
    Open("noise.bmp");
    app_->Click(保存照片);
    ASSERT_TRUE(Verdict(row, "合格")) << app_->RosterStatus(row);
    const auto photo = Photo(row);
    ASSERT_TRUE(photo);
    EXPECT_LT(photo->size(), 30u * 1024);
  }

  void FromCamera(int row) {
    SCOPED_TRACE(row);
    Select(row);
    HWND camera = app_->OpenCamera();
    ASSERT_TRUE(camera);
    // 截图 is disabled without a camera: its command is handed over.
    app_->Command(camera, camera::截图按钮);
    ASSERT_TRUE(WaitUntil([&] { return dir_.Exists(kCameraTemporaryFile); }));
    app_->Click(保存照片);
    ASSERT_TRUE(Verdict(row, "合格")) << app_->RosterStatus(row);
    app_->Click(camera, camera::截图按钮1);
    ASSERT_TRUE(WaitUntil([&] { return app_->Windows(kCameraCaption).empty(); }));
  }

  void DroppedInFastMode(int from, int to) {
    if (!app_->IsChecked(高速选择框)) app_->Click(高速选择框);
    ASSERT_TRUE(WaitUntil([&] { return app_->IsChecked(高速选择框); }));
    for (int row = from; row < to; ++row) {
      Select(row);
      app_->DropFiles({dir_ / (row % 2 ? "portrait_a.jpg" : "portrait_b.jpg")});
      // portrait_b is narrower than the photo: fast mode asks before it saves the band.
      if (row % 2 == 0) ExpectBox("照片没有铺满，空白处将保存为底色。是否继续保存？", "请您确认：", IDYES);
      ASSERT_TRUE(Verdict(row, "合格")) << row << " " << app_->RosterStatus(row);
    }
  }

  void Close() {
    app_->RequestClose();
    ExpectBox("是否关闭 禾页学籍照片采集处理软件?", "请您确认：");
    EXPECT_EQ(app_->WaitExit(), std::optional<DWORD>(0));
    app_.reset();
  }

  RunDirectory dir_;
  std::optional<App> app_;
};

TEST_F(WholeClass, EveryStudentGetsAPhotoOverTwoRunsAndTheArchiveHoldsThemAll) {
  StartAndImport();
  ASSERT_EQ(app_->SelectedRosterRow(), 0);
  for (int row = 0; row < 5; ++row) FramedFromFile(row, row % 2 ? "portrait_a.jpg" : "portrait_b.jpg");
  TooLargeThenLowerQuality(5);
  FromCamera(6);
  DroppedInFastMode(7, kStopAfterFirstRun);
  EXPECT_EQ(app_->SelectedRosterRow(), kStopAfterFirstRun) << "a pass moves on to the next student";
  Close();

  StartAndImport();
  EXPECT_NE(dir_.Read("设置.kym")->find(Gbk("使用次数=2\r\n")), std::string::npos);
  EXPECT_EQ(app_->Text(压缩比标签), "压缩比：60%") << "the lower quality is kept";
  EXPECT_EQ(app_->SelectedRosterRow(), kStopAfterFirstRun) << "the import returns to where the first run stopped";
  for (int row = 0; row < kStopAfterFirstRun; ++row) EXPECT_TRUE(Photo(row)) << row;
  DroppedInFastMode(kStopAfterFirstRun, kStudents);

  app_->Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  app_->FinishPhotoCheck();
  for (int row = 0; row < kStudents; ++row) EXPECT_EQ(app_->RosterStatus(row), "合格") << row;
  ASSERT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));

  app_->SetText(班级名称, "2026级三班");
  app_->Click(制压缩包);
  ExpectBox("班级名称是否正确？\n「2026级三班」", "请您确认：");
  ExpectBox("成功制作压缩包，打开压缩包所在文件夹请点击确定，否则请取消。 ", "请您选择：", IDCANCEL);
  const auto entries = test::ReadArchive(dir_ / "2026级三班.zip");
  std::set<std::string> expected;
  for (int row = 0; row < kStudents; ++row) expected.insert(PhotoName(row));
  ASSERT_EQ(expected.size(), static_cast<size_t>(kStudents));
  std::set<std::string> names;
  for (const auto& [name, bytes, stored] : entries) {
    names.insert(name);
    EXPECT_EQ(bytes, dir_.Read("images\\" + name).value_or("<missing>")) << name;
  }
  EXPECT_EQ(entries.size(), static_cast<size_t>(kStudents));
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace xj::e2e
