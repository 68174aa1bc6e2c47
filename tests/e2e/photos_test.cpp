// Saving, bringing photos in, the one-click check and clearing the photo
// folder, in the real program.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>
#include <shlwapi.h>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/photo_spec.h"
#include "photo/picture.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"
#include "support/fixture.h"
#include "support/noisy_photo.h"

namespace xj::e2e {
namespace {

// A picture with some detail, as BMP bytes.
std::string PatternBmp(int width, int height, uint8_t tag) {
  // The canvas starts black and the pattern is pasted over all of it at the origin, with a stride
  // of four bytes a pixel. The BMP that comes out therefore holds only the pattern.
  PixelCanvas canvas(width, height, {0, 0, 0});
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  // Byte 0 climbs with x and byte 1 mixes y with x XOR y, so the JPEG encoder meets real detail.
  // Byte 2 carries the tag everywhere; the red lambda later reads it back from byte 2 to tell
  // which picture a student got. Values wrap modulo 256.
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
  // In a baseline frame header, the two marker bytes are followed by a two-byte length, one
  // precision byte, then height and width, each big-endian. That puts height at offsets 5–6 and
  // width at 7–8. With no such marker the result is {0, 0}, which never equals a real size.
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return {0, 0};
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(jpeg[sof + i]); };
  return {byte(7) << 8 | byte(8), byte(5) << 8 | byte(6)};
}

// Whether the Recycle Bin holds an item of this name, as the shell lists it.
bool InRecycleBin(const std::string& name) {
  // COM is started and stopped inside the call, so each check stands on its own and can be made
  // from any test.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool found = false;
  IShellFolder* desktop = nullptr;
  PIDLIST_ABSOLUTE binItem = nullptr;
  // Both the desktop folder and the bin's item list are needed: the bin is reached by binding its
  // PIDL through the desktop. Whatever was obtained is released below even when a later step
  // fails.
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) &&
      SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &binItem))) {
    IShellFolder* bin = nullptr;
    IEnumIDList* items = nullptr;
    if (SUCCEEDED(desktop->BindToObject(binItem, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bin))) &&
        bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items) == S_OK) {
      PITEMID_CHILD item = nullptr;
      while (!found && items->Next(1, &item, nullptr) == S_OK) {
        STRRET text{};
        wchar_t display[MAX_PATH] = L"";
        // The display string is left empty when the name cannot be read; an empty name matches
        // nothing longer than itself.
        if (SUCCEEDED(bin->GetDisplayNameOf(item, SHGDN_NORMAL, &text))) StrRetToBufW(&text, item, display, MAX_PATH);
        // The last four characters are dropped (".jpg" in every call here), so the match holds
        // whether or not the shell shows extensions. For example, "清空123.jpg" is sought as
        // "清空123".
        found = Narrow(display).find(name.substr(0, name.size() - 4)) != std::string::npos;
        CoTaskMemFree(item);
      }
      items->Release();
    }
    if (bin) bin->Release();
    CoTaskMemFree(binItem);
  }
  if (desktop) desktop->Release();
  CoUninitialize();
  return found;
}

// Each test gets a fresh run folder and a running program with three students loaded. The first
// row is 李四 (…0011), the second 王五 (…002X) and the third 张三 (…0038). The size window starts at
// 1–500 KB, wide enough for any pattern photo to pass.
class Photos : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"},
                                {"2", "王五", "男", "11010120090101002X"},
                                {"3", "张三", "男", "110101200901010038"}}));
    SetWindow("1", "500");
  }
  void SetWindow(const char* minimum, const char* maximum) {
    app_.SetText(图片最小编辑框, minimum);
    app_.SetText(图片最大编辑框, maximum);
  }
  std::optional<MessageBoxSeen> Box() { return app_.WaitMessageBox(); }
  // Every check here waits for the next box, compares text and title exactly, then presses the
  // given button. A missing box stops the calling test.
  void ExpectBox(const char* text, const char* title, int press = IDOK) {
    const auto box = Box();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    box->Press(press);
  }
  // A missing file reads as "", so an empty result means no photo was filed under that ID.
  std::string Photo(const char* id) const { return dir_.Read(std::string("images\\") + id + ".jpg").value_or(""); }

  // dir_ is declared before app_ so it is built first; app_ is started on it.
  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(Photos, SavingWithoutAStudentChangesNothing) {
  // No row is clicked yet, so saving must refuse and write nothing for the first student.
  app_.Click(保存照片);
  ExpectBox("您没有选择学生！", "提示！");
  EXPECT_EQ(Photo("110101200901010011"), "");
}

TEST_F(Photos, APassingSaveWritesTheJpegMarksTheRowAndMovesOn) {
  dir_.Write("photo.bmp", PatternBmp(320, 378, 5));
  // Row 1 is 王五, whose ID ends in X; the saved file name keeps that X.
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "photo.bmp"});
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(1) == "合格"; })) << app_.RosterStatus(1);
  // A 320×378 picture comes out at the category's 154×189, read straight from the JPEG header.
  EXPECT_EQ(JpegSize(Photo("11010120090101002X")), std::make_pair(154, 189));
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  // Byte 0 of the background is 255, and no pattern pixel has a full first byte at the top-left.
  // So this checks that the picture has gone from the preview.
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) { return px[0] == 255; }))
      << "the preview is cleared to its background";

  // On the last row the selection stays.
  app_.DropFiles({dir_ / "photo.bmp"});
  // Row 2 is the last, so a save there has nowhere to move on to and must not raise a box either.
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(2) == "合格"; }));
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

TEST_F(Photos, AFailedSaveKeepsTheEarlierGoodPhoto) {
  dir_.Write("photo.bmp", PatternBmp(320, 378, 5));
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  const std::string good = Photo("110101200901010011");
  ASSERT_FALSE(good.empty());

  // The same student again: the photo saved just now makes this a replacement, hence the
  // confirmation box below.
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});
  // Position 10 is the lowest quality tried in the automatic test. Together with a 100–200 KB
  // window, the save cannot pass.
  app_.DragSlider(压缩比滑块条, 10);
  SetWindow("100", "200");
  app_.Click(保存照片);
  auto box = Box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "请您确认：") << "replacing the saved photo asks first";
  box->Press(IDYES);
  // No ratio reaches 100 KB: the size is told, not a ratio to try.
  box = Box();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text.starts_with("最高质量也只有") && box->text.ends_with("，小于最小值100KB")) << box->text;
  box->Press(IDOK);
  // Column 4 of the roster is the one RosterStatus reads elsewhere in these tests.
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterCell(0, 4) == "不合格"; }));
  EXPECT_EQ(Photo("110101200901010011"), good);
  // A failed save must leave neither a changed photo nor its temporary file behind.
  EXPECT_EQ(dir_.Read("images\\110101200901010011.jpg.tmp"), std::nullopt);
  EXPECT_EQ(app_.SelectedRosterRow(), 0);
}

TEST_F(Photos, AutomaticCompressionSavesAtTheHighestQualityInsideTheWindow) {
  const PixelCanvas photo = test::NoisyPhoto();
  int expected = 0;  // found by encoding at every quality
  // Walking down from 100 and stopping at the first quality that lands in 10–20 KB gives the
  // highest passing quality. That is what the program is expected to pick.
  for (int q = 100; q >= 10 && !expected; --q)
    if (InSizeWindow(KilobytesFromBytes(EncodeJpeg(photo, q)->size()), 10, 20)) expected = q;
  // Both asserts keep the test meaningful. At full quality the photo must be too large, so
  // compression has work to do, and the answer must lie above the floor of 10.
  ASSERT_GT(KilobytesFromBytes(EncodeJpeg(photo, 100)->size()), 20);
  ASSERT_GT(expected, 10);

  dir_.Write("noisy.bmp", photo.ToBmp());
  app_.Click(自动压缩选择框);
  // The check box is clicked, then polled, because the window may change its state after the click
  // returns.
  ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(自动压缩选择框); }));
  SetWindow("10", "20");
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "noisy.bmp"});
  // Settle lets the drop finish loading before the save is clicked.
  app_.Settle();
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; })) << app_.RosterStatus(0);
  // Encoding is deterministic, so the filed bytes must equal a fresh encode at the expected
  // quality, byte for byte.
  EXPECT_EQ(Photo("110101200901010011"), *EncodeJpeg(photo, expected));
  // The slider and its label both show the quality that was used.
  EXPECT_EQ(app_.SliderPosition(压缩比滑块条), expected);
  EXPECT_EQ(app_.Text(压缩比标签), "压缩比：" + std::to_string(expected) + "%");
  EXPECT_FALSE(app_.WaitMessageBox(300ms));

  // No quality reaches 100 to 200 KB: the message names the largest size.
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "noisy.bmp"});
  SetWindow("100", "200");
  app_.Click(保存照片);
  const auto box = Box();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text.starts_with("最高质量也只有") && box->text.ends_with("KB，小于最小值100KB")) << box->text;
  box->Press(IDOK);
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(1) == "不合格"; }));
  // After the failed second save the slider still shows the quality found before; the failure does
  // not move it.
  EXPECT_EQ(app_.SliderPosition(压缩比滑块条), expected);

  // The box is remembered for the next start.
  ASSERT_TRUE(app_.CloseWithOk());
  App again(dir_);
  EXPECT_TRUE(again.IsChecked(自动压缩选择框));
  EXPECT_EQ(again.SliderPosition(压缩比滑块条), expected);
}

TEST_F(Photos, APhotoFolderDeletedMeanwhileIsMadeAgain) {
  // RemoveDirectoryW succeeds only on an empty folder. The save below must then create images
  // again itself.
  RemoveDirectoryW(Widen(dir_ / "images").c_str());
  dir_.Write("photo.bmp", PatternBmp(320, 378, 5));
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});
  app_.Click(保存照片);
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; })) << app_.RosterStatus(0);
  EXPECT_FALSE(Photo("110101200901010011").empty());
}

// What cannot be saved is refused before anything is written, with its
// own reason; the row keeps what it said.
TEST_F(Photos, ASaveThatCannotBeIsRefusedWithItsCause) {
  const std::string bad = "照片文件名“";
  const struct {
    const char* what;
    // Cases with no student of their own run on row 0, the first student.
    std::vector<std::string> row;  // a student of its own, or empty for the first
    const char* width;
    const char* height;
    const char* minimum;
    const char* maximum;
    std::string message;
  } cases[] = {
      {"an ID a file name cannot hold",
       {"4", "赵六", "男", "1101*?"},
       "154",
       "189",
       "1",
       "500",
       bad + "1101*?.jpg”含有文件名不能使用的字符（\\ / : * ? \" < > | 等），请修改这位学生的身份证号或姓名。"},
      {"an ID that climbs out of the photo folder",
       {"5", "钱七", "男", "..\\..\\逃逸"},
       "154",
       "189",
       "1",
       "500",
       bad + "..\\..\\逃逸.jpg”含有文件名不能使用的字符（\\ / : * ? \" < > | 等），请修改这位学生的身份证号或姓名。"},
      {"a device name",
       {"6", "孙八", "男", "CON"},
       "154",
       "189",
       "1",
       "500",
       bad + "CON.jpg”是系统保留的设备名，请修改这位学生的身份证号或姓名。"},
      {"a width of 0", {}, "0", "189", "1", "500", "照片的宽度和高度须是 1 到 2000 之间的数字。"},
      {"a height of letters", {}, "154", "abc", "1", "500", "照片的宽度和高度须是 1 到 2000 之间的数字。"},
      {"a minimum of letters", {}, "154", "189", "x", "500", "照片大小的最小值和最大值须是数字。"},
      {"a minimum above the maximum", {}, "154", "189", "60", "10", "照片大小的最小值须小于最大值。"},
  };
  dir_.Write("photo.bmp", PatternBmp(320, 378, 5));
  // The class as it stands, then each case's own student after it.
  std::vector<std::array<std::string, 4>> students;
  // The three SetUp students are read back so that PutRoster, given the whole list, keeps them.
  // The case students come after them.
  for (int row = 0; row < app_.RosterRowCount(); ++row)
    students.push_back(
        {app_.RosterCell(row, 0), app_.RosterCell(row, 1), app_.RosterCell(row, 2), app_.RosterCell(row, 3)});
  // The case students get rows 3, 4 and 5 in table order. The ID that climbs out of the folder is
  // row 4.
  int next = static_cast<int>(students.size());
  for (const auto& c : cases)
    if (!c.row.empty()) students.push_back({c.row[0], c.row[1], c.row[2], c.row[3]});
  ASSERT_TRUE(app_.PutRoster(students));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // next only advances for cases with their own student, which keeps row numbers in step with
    // the order they were appended.
    const int row = c.row.empty() ? 0 : next++;
    // Custom size is chosen on each pass so the width and height typed below are the ones in
    // force.
    app_.Click(自定尺寸单选框);
    app_.SetText(照片宽度编辑框, c.width);
    app_.SetText(照片高度编辑框, c.height);
    SetWindow(c.minimum, c.maximum);
    app_.ClickRosterRow(row);
    app_.DropFiles({dir_ / "photo.bmp"});
    app_.Click(保存照片);
    ExpectBox(c.message.c_str(), "提示！");
    // The refusal leaves the row's earlier status and the selection as they were.
    EXPECT_EQ(app_.RosterStatus(row), "照片不存在");
    EXPECT_EQ(app_.SelectedRosterRow(), row);
  }
  // The escape name is checked both beside the run folder and as seen through images, so neither a
  // write there nor one above it slipped through.
  EXPECT_FALSE(dir_.Exists("..\\逃逸.jpg"));
  EXPECT_FALSE(dir_.Exists("images\\..\\..\\逃逸.jpg"));

  // Only-rename copies nothing under such a name either.
  app_.Click(只改名文件选择框);
  // Row 4 is the student whose ID is "..\\..\\逃逸"; only-rename must refuse that name too.
  app_.ClickRosterRow(4);
  app_.DropFiles({dir_ / "photo.bmp"});
  ExpectBox(
      (bad + "..\\..\\逃逸.jpg”含有文件名不能使用的字符（\\ / : * ? \" < > | 等），请修改这位学生的身份证号或姓名。")
          .c_str(),
      "提示！");
  EXPECT_FALSE(dir_.Exists("images\\..\\..\\逃逸.jpg"));
}

// A photo another program holds open: saving, and copying in only-rename
// mode, say so; fast mode stays on the student.
TEST_F(Photos, APhotoHeldOpenElsewhereIsSaidToBeInUse) {
  dir_.Write("photo.bmp", PatternBmp(320, 378, 5));
  dir_.Write("images\\110101200901010011.jpg", "an earlier photo");
  // A share mode of 0 opens the file exclusively, so every other open by the program fails while
  // held is open.
  const HANDLE held = CreateFileW(Widen(dir_ / "images\\110101200901010011.jpg").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});
  app_.Click(保存照片);
  const auto replace = Box();
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->title, "请您确认：") << "the student has a photo: replacing it asks";
  replace->Press(IDYES);
  // The held file blocks the replacement, so the save ends in a failing status rather than a new
  // photo.
  ExpectBox("照片文件“110101200901010011.jpg”正被其他程序使用，请关闭该程序后重新保存。", "提示！");
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "不合格"; }));

  app_.Click(只改名文件选择框);
  app_.Click(高速选择框);
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});
  // Error 32 is Windows' sharing violation, reported as is by the copy in only-rename mode.
  ExpectBox("照片没有复制成功（错误 32）：照片文件“110101200901010011.jpg”正被其他程序使用，请关闭该程序后重试。",
            "提示！");
  EXPECT_EQ(app_.SelectedRosterRow(), 0);
  // The handle is closed before the file is read back, since the exclusive open would otherwise
  // block the read too.
  CloseHandle(held);
  EXPECT_EQ(Photo("110101200901010011"), "an earlier photo");
}

// Under Wine the camera has no driver and every grab is black.
TEST_F(Photos, ABlackCameraFrameThatFailsIsSaidToBeBlack) {
  // A 5 KB minimum, so the frame's size is not what fails it.
  SetWindow("5", "500");
  app_.ClickRosterRow(0);
  HWND camera = app_.OpenCamera();
  ASSERT_TRUE(camera);
  // 截图 is disabled without a camera: its command is handed over.
  app_.Command(camera, camera::截图按钮);
  // The grab is complete once the camera's temporary file exists; only then is there something to
  // save.
  ASSERT_TRUE(WaitUntil([&] { return dir_.Exists(kCameraTemporaryFile); }));
  app_.Click(保存照片);
  ExpectBox("摄像头只送来了全黑的画面，请检查摄像头后重新拍照。", "提示！");
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "不合格"; }));
  app_.Click(camera, camera::截图按钮1);
}

// Random bytes in the settings file: the compression keeps its default
// and a photo saves.
TEST(DamagedSettings, FallBackToTheDefaults) {
  RunDirectory dir;
  std::string noise(600, '\0');
  uint32_t seed = 7;
  // Each byte is the top eight bits of a linear congruential step from a fixed seed, so every run
  // writes the same 600 bytes.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  dir.Write("设置.kym", noise);
  dir.Write("photo.bmp", PatternBmp(320, 378, 5));
  App app(dir);
  ASSERT_TRUE(app.Window());
  // The damaged file must leave the compression slider at its default of 100.
  EXPECT_EQ(app.SliderPosition(压缩比滑块条), 100);
  ASSERT_TRUE(app.PutRoster({{"1", "李四", "女", "110101200901010011"}}));
  app.SetText(图片最小编辑框, "1");
  app.SetText(图片最大编辑框, "500");
  app.ClickRosterRow(0);
  app.DropFiles({dir / "photo.bmp"});
  app.Click(保存照片);
  EXPECT_TRUE(WaitUntil([&] { return app.RosterStatus(0) == "合格"; })) << app.RosterStatus(0);

  // A custom size that is no size falls back to the first category's.
  ASSERT_TRUE(app.CloseWithOk());
  // The settings file is written in GBK. Its compression value is letters and its custom width and
  // height are not sizes, so all three must fall back.
  dir.Write("设置.kym", Gbk("[位置设置]\r\n类别码=2\r\n压缩比=abc\r\n[自定尺寸]\r\n宽=0\r\n高=x9\r\n"));
  App again(dir);
  ASSERT_TRUE(again.Window());
  EXPECT_EQ(again.Text(照片宽度编辑框), "154");
  EXPECT_EQ(again.Text(照片高度编辑框), "189");
  EXPECT_EQ(again.SliderPosition(压缩比滑块条), 100);
}

// A double click on 保存照片, and two drops in fast mode one right after
// the other: each student gets the photo meant for them and no other.
TEST_F(Photos, OnePhotoPerStudentWhateverTheClicks) {
  dir_.Write("first.bmp", PatternBmp(320, 378, 40));
  dir_.Write("second.bmp", PatternBmp(320, 378, 200));
  const auto red = [&](const char* id) {
    const std::string jpeg = Photo(id);
    const auto picture = DecodePicture({reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()});
    // Byte 2 of the pixel at (77, 95) holds the red of the pattern's tag. -1 means the file did
    // not decode. JPEG loss shifts the value, so callers allow ±8.
    return picture ? picture->pixels[(95 * picture->width + 77) * 4 + 2] : -1;
  };
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "first.bmp"});
  app_.Click(保存照片);
  // The first click files the photo and moves on to row 1, so the second finds nothing loaded and
  // must not file the first photo for 王五.
  app_.Click(保存照片);
  ExpectBox(kNoPhotoToSave, "提示！");
  EXPECT_EQ(app_.RosterStatus(0), "合格");
  EXPECT_EQ(app_.RosterStatus(1), "照片不存在");
  EXPECT_EQ(Photo("11010120090101002X"), "");
  EXPECT_EQ(app_.SelectedRosterRow(), 1);

  app_.Click(高速选择框);
  // Both drops pass false and arrive one right after the other. While the first is still saving
  // the second is refused with kStillSaving, and it must neither replace 王五's photo nor reach 张三.
  app_.DropFiles({dir_ / "first.bmp"}, false);
  app_.DropFiles({dir_ / "second.bmp"}, false);
  ExpectBox(kStillSaving, "提示！");
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(1) == "合格"; })) << app_.RosterStatus(1);
  EXPECT_NEAR(red("11010120090101002X"), 40, 8) << "the first photo stays the student's";
  EXPECT_EQ(app_.RosterStatus(2), "照片不存在");
  EXPECT_EQ(Photo("110101200901010038"), "");
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  // A normal drop now lands on row 2, where fast mode left the selection, and files the second
  // picture there.
  app_.DropFiles({dir_ / "second.bmp"});
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(2) == "合格"; }));
  EXPECT_NEAR(red("110101200901010038"), 200, 8);
}

TEST_F(Photos, DropsOfOtherKindsAreRefused) {
  dir_.Write("photo.gif", "GIF89a");
  // An extension that is not offered, a GIF with a real header, a name with no extension, and a
  // dot only in the folder part of the path. All four must be refused, the last showing that the
  // type comes from the file name and not the path.
  for (const std::vector<std::string>& drop : std::vector<std::vector<std::string>>{{dir_ / "photo.jpe"},
                                                                                    {dir_ / "photo.gif"},
                                                                                    {dir_ / "photo"},
                                                                                    {"D:\\a.b\\photo"}}) {
    app_.DropFiles(drop);
    ExpectBox("软件不支持您拖入的文件类型。可以拖入的照片：.jpg .jpeg .jfif .png .bmp .heic .heif .webp。", "提示：");
  }
}

TEST_F(Photos, OnlyRenameCopiesTheFileUnchangedAndFastModeMovesOn) {
  // A PNG signature followed by text that is not a picture: only-rename must copy it without
  // decoding it.
  dir_.Write("source.png", "\x89PNG\r\n\x1a\nnot really decodable, copied as it is");
  app_.Click(只改名文件选择框);
  app_.Click(高速选择框);
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "source.png"});
  ASSERT_TRUE(WaitUntil([&] { return !Photo("11010120090101002X").empty(); }));
  EXPECT_EQ(Photo("11010120090101002X"), dir_.Read("source.png"));
  // Fast mode moves on to the next row by itself.
  EXPECT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == 2; }));

  app_.DropFiles({dir_ / "source.png"});
  ASSERT_TRUE(WaitUntil([&] { return !Photo("110101200901010038").empty(); }));
  EXPECT_EQ(app_.SelectedRosterRow(), 2) << "the last row stays current";
  // Copying a photo leaves packaging disabled until a check passes.
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
}

TEST_F(Photos, OnlyRenameWithoutAStudentCopiesNothing) {
  dir_.Write("source.bmp", PatternBmp(40, 50, 3));
  app_.Click(只改名文件选择框);
  app_.DropFiles({dir_ / "source.bmp"});
  ExpectBox("您没有选择学生！", "提示！");
  // With no student there is no ID, so the empty name "images\\.jpg" must not exist.
  EXPECT_EQ(Photo(""), "");
}

TEST(FastMode, TwentyDropsOnTwentyStudentsGiveTwentyPhotos) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < 20; ++i) {
    students.push_back(
        {std::to_string(i + 1), "学生" + std::to_string(i + 1), "女", "4401" + std::to_string(1000 + i)});
    dir.Write("p" + std::to_string(i) + ".bmp", PatternBmp(320, 378, static_cast<uint8_t>(i * 11)));
  }
  ASSERT_TRUE(app.PutRoster(students));
  app.SetText(图片最小编辑框, "1");
  app.SetText(图片最大编辑框, "500");
  app.Click(高速选择框);
  for (int i = 0; i < 20; ++i) {
    app.ClickRosterRow(i);
    app.DropFiles({dir / ("p" + std::to_string(i) + ".bmp")});
  }
  for (int i = 0; i < 20; ++i) {
    // Each row is waited on in turn, and then its file must hold a 154×189 JPEG. Twenty quick
    // drops must each reach their own student.
    EXPECT_TRUE(WaitUntil([&] { return app.RosterStatus(i) == "合格"; })) << i << ": " << app.RosterStatus(i);
    EXPECT_EQ(JpegSize(dir.Read("images\\4401" + std::to_string(1000 + i) + ".jpg").value_or("")),
              std::make_pair(154, 189))
        << i;
  }
  EXPECT_FALSE(app.WaitMessageBox(300ms));
  // The run must end with no stray box and the program still alive.
  EXPECT_TRUE(app.IsRunning());
}

TEST_F(Photos, TheFileDialogShowsTheChosenFileAndCancelStillHoldsPackagingBack) {
  dir_.Write("chosen.bmp", PatternBmp(480, 640, 9));
  app_.Click(选择照片);
  ASSERT_TRUE(app_.AnswerFileDialog(dir_ / "chosen.bmp"));
  // The fit zoom is the smaller of 154/480 ≈ 0.321 and 189/640 ≈ 0.295. At 200 slider steps per
  // unit of zoom, 0.295 becomes position 59.
  EXPECT_TRUE(WaitUntil([&] { return app_.SliderPosition(滑块条1) == 59; })) << app_.SliderPosition(滑块条1);

  for (const char* id : {"110101200901010011", "11010120090101002X", "110101200901010038"})
    dir_.Write(std::string("images\\") + id + ".jpg", std::string(20000, 'x'));
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  EXPECT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  // The photos are judged on threads of their own; this waits for that second stage to end.
  app_.FinishPhotoCheck();
  app_.Click(选择照片);
  // An empty answer cancels the dialog. Packaging must still be disabled afterwards.
  ASSERT_TRUE(app_.AnswerFileDialog(""));
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
}

// The dialog opens on every picture the program reads, and on the filter
// chosen last once the teacher has chosen another.
TEST_F(Photos, TheFileDialogOffersEveryPictureFirstAndKeepsTheFilterChosen) {
  dir_.Write("chosen.png", PatternBmp(320, 378, 5));  // pictures are known by content
  const auto filter = [&]() -> HWND {
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = app_.FindWindowOfClass(L"#32770")) != nullptr; });
    return dialog ? GetDlgItem(dialog, 0x470) : nullptr;  // the dialog's file-type box
  };
  app_.Click(选择照片);
  HWND types = filter();
  ASSERT_TRUE(types);
  EXPECT_EQ(app_.Text(types), "所有图片");
  // Picked as a click in the open list does it: the choice, then its end.
  SendMessageW(types, CB_SETCURSEL, 2, 0);
  for (const WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
    PostMessageW(GetParent(types), WM_COMMAND, MAKEWPARAM(0x470, code), reinterpret_cast<LPARAM>(types));
  app_.Settle();
  ASSERT_EQ(app_.Text(types), "*.png");
  ASSERT_TRUE(app_.AnswerFileDialog(dir_ / "chosen.png"));

  app_.Click(选择照片);
  types = filter();
  ASSERT_TRUE(types);
  // The filter chosen last is offered again when the dialog opens a second time.
  EXPECT_EQ(app_.Text(types), "*.png");
  ASSERT_TRUE(app_.AnswerFileDialog(""));
}

TEST_F(Photos, TheOneClickCheckJudgesEveryRow) {
  SetWindow("10", "60");
  // Sizes round to the nearest KB: 10752 / 1024 = 10.5 rounds up to 11, and 60927 / 1024 ≈ 59.5
  // stays 59. Both sit inside 10–60.
  dir_.Write("images\\110101200901010011.jpg", std::string(10752, 'x'));  // 11 KB
  dir_.Write("images\\11010120090101002X.jpg", std::string(60927, 'x'));  // 59 KB
  app_.Click(一键检测);
  ExpectBox("存在不合格照片，请修改。", "提示：");
  EXPECT_EQ(app_.RosterStatus(0), "合格");
  EXPECT_EQ(app_.RosterStatus(1), "合格");
  // A row with no file gets the no-photo status, and it alone leaves the check short of passing.
  EXPECT_EQ(app_.RosterStatus(2), "照片不存在");
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
  // Then the photos themselves: these are no pictures at all.
  EXPECT_EQ(app_.FinishPhotoCheck(), "有2张照片可能不符合报名要求，请查看\"照片检查\"一列。");
  EXPECT_EQ(app_.RosterCell(0, 5), "无法读取");
  EXPECT_EQ(app_.RosterCell(2, 5), "");

  // 10751 / 1024 ≈ 10.499 rounds to 10, the minimum itself, and is judged out of range.
  dir_.Write("images\\110101200901010038.jpg", std::string(10751, 'x'));  // 10 KB: too small
  app_.Click(一键检测);
  ExpectBox("存在不合格照片，请修改。", "提示：");
  EXPECT_EQ(app_.RosterStatus(2), "图片文件大小不在要求范围内");
  EXPECT_EQ(app_.FinishPhotoCheck(), "有3张照片可能不符合报名要求，请查看\"照片检查\"一列。");

  // 30000 bytes is about 29 KB, inside 10–60. All three rows now pass by size, though the content
  // stage still has its own view.
  dir_.Write("images\\110101200901010038.jpg", std::string(30000, 'x'));
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  EXPECT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  app_.FinishPhotoCheck();
}

// The photos are judged on threads of their own while the window goes
// on: a check clicked again meanwhile starts over and ends in one message,
// and clearing the photos stops it with nothing judged left in the column.
TEST(OneClickCheck, ClickedAgainOrClearedWhileJudgingStartsOverOrStops) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  // Whole portraits, not photos of the category's size: each is judged
  // face and all, so the class takes seconds, and none passes.
  const std::string portrait = test::FixtureBytes("faces", "hopper.jpg");
  // Sixty copies of one portrait keep the judging busy long enough for the clicks below to land
  // while it runs.
  constexpr int kStudents = 60;
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < kStudents; ++i) {
    const std::string id = "4401012010" + std::to_string(10000000 + i);
    students.push_back({std::to_string(i + 1), "学生", "男", id});
    dir.Write("images\\" + id + ".jpg", portrait);
  }
  ASSERT_TRUE(app.PutRoster(students));
  const auto startCheck = [&] {
    app.Click(一键检测);
    const auto box = app.WaitMessageBox();
    ASSERT_TRUE(box);
    box->Press(IDOK);
    // The button's text starts with "检测 " while judging runs; that is how the test knows the
    // threads have started.
    ASSERT_TRUE(WaitUntil([&] { return app.Text(一键检测).starts_with("检测 "); })) << app.Text(一键检测);
  };

  startCheck();
  // The second click lands while the first check is running, and must start it over rather than
  // add a second run.
  startCheck();
  EXPECT_EQ(app.FinishPhotoCheck(), "有60张照片可能不符合报名要求，请查看\"照片检查\"一列。");
  // A check started twice still ends in one message only.
  EXPECT_FALSE(app.WaitMessageBox(1s));

  startCheck();
  // Clearing is confirmed while judging runs. The button must return to its idle text with no
  // later message and no verdicts left in column 5.
  app.Click(清空照片);
  const auto confirm = app.WaitMessageBox();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->text, "是否删除原有照片？");
  confirm->Press(IDOK);
  EXPECT_TRUE(WaitUntil([&] { return app.Text(一键检测) == "一键检测"; }));
  EXPECT_FALSE(app.WaitMessageBox(2s));
  for (int row = 0; row < kStudents; ++row) EXPECT_EQ(app.RosterCell(row, 5), "") << row;
  EXPECT_TRUE(app.IsRunning());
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

// Clearing moves to the Recycle Bin what a wrong click would lose and
// keeps read-only photos, with the folders around them; afterwards no
// row's verdict stands and there is nothing to pack.
TEST_F(Photos, ClearingMovesThePhotosToTheRecycleBinOnlyAfterOkAndKeepsReadOnlyOnes) {
  // The tick count makes the name unique, so the Recycle Bin search cannot match an item left by
  // an earlier run.
  const std::string marker = "清空" + std::to_string(GetTickCount64()) + ".jpg";
  dir_.Write("images\\" + marker, "a");
  CreateDirectoryW(Widen(dir_ / "images\\sub").c_str(), nullptr);
  dir_.Write("images\\sub\\2.jpg", "b");
  dir_.Write("images\\notes.txt", "c");
  dir_.Write("images\\hidden.db", "d");
  // Hidden and read-only: clearing must leave this file in place.
  SetFileAttributesW(Widen(dir_ / "images\\hidden.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW(Widen(dir_ / "images\\kept").c_str(), nullptr);
  dir_.Write("images\\kept\\3.jpg", "e");
  dir_.Write("images\\kept\\4.jpg", "f");
  // Only 3.jpg is read-only, so kept must lose 4.jpg but stay as the folder around 3.jpg.
  SetFileAttributesW(Widen(dir_ / "images\\kept\\3.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
  for (const char* id : {"110101200901010011", "11010120090101002X", "110101200901010038"})
    dir_.Write(std::string("images\\") + id + ".jpg", std::string(20000, 'x'));
  app_.Click(一键检测);
  ExpectBox("一键检测完毕，可以制作压缩包。", "提示：");
  ASSERT_TRUE(WaitUntil([&] { return app_.IsEnabled(制压缩包); }));
  app_.FinishPhotoCheck();

  app_.Click(清空照片);
  // Cancel deletes nothing and leaves the verdicts from the check standing.
  ExpectBox("是否删除原有照片？", "请您确认：", IDCANCEL);
  EXPECT_TRUE(dir_.Exists("images\\" + marker));
  EXPECT_EQ(app_.RosterStatus(0), "合格");

  app_.Click(清空照片);
  ExpectBox("是否删除原有照片？", "请您确认：", IDOK);
  EXPECT_TRUE(WaitUntil([&] {
    return !dir_.Exists("images\\" + marker) && !dir_.Exists("images\\sub") && !dir_.Exists("images\\notes.txt") &&
           !dir_.Exists("images\\kept\\4.jpg") && !dir_.Exists("images\\110101200901010011.jpg");
  }));
  EXPECT_TRUE(dir_.Exists("images\\hidden.db"));
  EXPECT_TRUE(dir_.Exists("images\\kept\\3.jpg"));
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
  // Once the photos are gone, every row's status is empty.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(app_.RosterStatus(row), "") << row;
  EXPECT_FALSE(app_.IsEnabled(制压缩包));
  EXPECT_TRUE(InRecycleBin(marker));
}

// A photo saved over another, once the teacher agrees, sends the old one
// to the Recycle Bin, so a replaced photo can be brought back; a save that
// fails keeps the old photo where it is.
TEST_F(Photos, SavingOverAPhotoSendsTheOldOneToTheRecycleBin) {
  // 10000000 + (tick % 90000000) always has eight digits, so the ID has 18 characters and differs
  // between runs.
  const std::string id = "1101012009" + std::to_string(10000000 + GetTickCount64() % 90000000);
  ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", id}}));
  const std::string old = *EncodeJpeg(test::NoisyPhoto(), 50);
  dir_.Write("images\\" + id + ".jpg", old);
  // A picture of the photo's own size, so the new file comes out at 154×189.
  dir_.Write("portrait.bmp", PatternBmp(154, 189, 5));
  app_.ClickRosterRow(0);

  // With a window of 1–3 KB the converted photo fails, so the old photo must stay put and nothing
  // goes to the bin.
  SetWindow("1", "3");  // only 2 KB passes: the old photo stays, not binned
  app_.DropFiles({dir_ / "portrait.bmp"});
  app_.Click(保存照片);
  auto box = Box();
  ASSERT_TRUE(box);
  // The replacement question names the file it would replace.
  EXPECT_NE(box->text.find(id + ".jpg"), std::string::npos) << box->text;
  box->Press(IDYES);
  ExpectBox("转换后的照片不合格，请修改压缩比后重新保存！", "提示！");
  EXPECT_EQ(dir_.Read("images\\" + id + ".jpg"), old);
  EXPECT_FALSE(InRecycleBin(id + ".jpg"));

  SetWindow("1", "500");
  app_.DropFiles({dir_ / "portrait.bmp"});
  app_.Click(保存照片);
  // The second question is the same one, built from the name and the old file's modified time.
  ExpectBox(ReplaceQuestion(id + ".jpg", FileModifiedTime(dir_ / ("images\\" + id + ".jpg"))).c_str(), "请您确认：",
            IDYES);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
  const auto saved = dir_.Read("images\\" + id + ".jpg");
  ASSERT_TRUE(saved);
  EXPECT_NE(*saved, old);
  EXPECT_EQ(JpegSize(*saved), std::make_pair(154, 189));
  // The replaced photo is found in the Recycle Bin under its own name.
  EXPECT_TRUE(InRecycleBin(id + ".jpg"));
  EXPECT_FALSE(dir_.Exists("被替换的照片")) << "the holding folder goes once empty";
}

}  // namespace
}  // namespace xj::e2e
