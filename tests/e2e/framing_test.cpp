// The preview, the photo categories and the current student, in the real
// program: what the teacher sees and what the settings file keeps.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "harness.h"
#include "photo/picture.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/main_window_layout.h"

namespace xj::e2e {
namespace {

// Tests the main window's preview, the photo categories, the compression slider and the current
// student in the running program, through what the window shows and what the settings file holds.
// Place is the preview's left, top, width and height, comparable and printable, and CanvasPlace
// reads it from the preview control's rectangle. IsBackground tests one pixel of a captured
// preview, and Covered lists the visible controls the preview overlaps. Each test starts an App on
// a RunDirectory, drives controls, polls with WaitUntil and reads settings back from the
// directory. Tests about restoring start a second App on the same directory after the first has
// closed.
struct Place {
  int left, top, width, height;
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

Place CanvasPlace(const App& app) {
  const RECT r = app.Rect(画板1);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Pixels are 3 bytes each, row after row, so pixel (x, y) starts at (y * width + x) * 3. Callers
// pass the preview's width, 154 at the design size. Nothing checks x, y or the buffer's size.
bool IsBackground(const std::vector<uint8_t>& px, int width, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 3];
  return p[0] == 255 && p[1] == 136 && p[2] == 0;
}

TEST(Categories, FirstStartAppliesPrimaryAndSecondaryAndStoresIt) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  EXPECT_EQ(CanvasPlace(app), (Place{443, 8, 154, 189}));
  EXPECT_EQ(app.Text(照片宽度编辑框), "154");
  EXPECT_EQ(app.Text(照片高度编辑框), "189");
  EXPECT_EQ(app.Text(压缩比标签), "压缩比：100%");
  // The slider's position is also the floor that
  // DraggingMovesThePictureAndTheZoomSliderRespectsItsFloor checks.
  EXPECT_EQ(app.SliderPosition(滑块条1), 61);  // portrait A fitted: trunc(61.76)
  EXPECT_EQ(dir.Read("设置.kym"), Gbk("[位置设置]\r\n当前位置=0\r\n类别码=0\r\n压缩比=0\r\n"
                                      "[自定尺寸]\r\n宽=154\r\n高=189\r\n"
                                      "[次数设置]\r\n使用次数=1\r\n"));
  // Column 153 is the preview's last column, so a non-background pixel there means the sample
  // reaches the right edge.
  EXPECT_TRUE(app.Shows(画板1, [](const auto& px) { return !IsBackground(px, 154, 153, 100); }))
      << "portrait A fills the preview";
}

// The visible controls the preview lies over.
std::vector<int> Covered(const App& app) {
  std::vector<int> covered;
  const RECT canvas = app.Rect(画板1);
  for (const ControlSpec& c : MainWindowControls()) {
    if (c.id == 画板1 || !app.IsVisible(c.id)) continue;
    RECT other = app.Rect(c.id), both{};
    // IntersectRect succeeds only for a non-empty overlap, so a control that only touches the
    // preview's edge is not counted.
    if (IntersectRect(&both, &canvas, &other)) covered.push_back(c.id);
  }
  return covered;
}

// A custom size larger than the preview's space is shown scaled down in
// that space; the photo keeps its exact size and the size comes back at
// the next start.
TEST(Categories, ALargeCustomSizeIsShownSmallerAndCoversNoControl) {
  RunDirectory dir;
  dir.Write("photo.bmp", SolidBmp(600, 800, {30, 140, 90}));
  // The preview is centred on x = 520 at top 8, inside a 272 x 200 space, and sizes scale down
  // with truncation. For example, 358 x 441 is cut to height 200, giving 358 * 200 / 441 = 162.3,
  // so width 162 and left 520 - 81 = 439. 600 x 200 is cut to width 272, giving 200 * 272 / 600 =
  // 90.6, so height 90.
  const struct {
    int width, height;
    Place place;
  } cases[] = {
      {154, 189, {443, 8, 154, 189}},  // fits: shown as it is
      {272, 200, {384, 8, 272, 200}},  // fills the space exactly
      {358, 441, {439, 8, 162, 200}},
      {480, 640, {445, 8, 150, 200}},
      {600, 200, {384, 8, 272, 90}},
  };
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    ASSERT_TRUE(app.PutRoster({{"1", "李四", "女", "110101200901010011"}}));
    app.SetText(图片最小编辑框, "0");
    app.SetText(图片最大编辑框, "500");
    app.Click(自定尺寸单选框);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
      app.SetText(照片宽度编辑框, std::to_string(c.width));
      app.SetText(照片高度编辑框, std::to_string(c.height));
      app.Settle();
      EXPECT_EQ(CanvasPlace(app), c.place);
      EXPECT_EQ(Covered(app), std::vector<int>{});
    }
    app.SetText(照片宽度编辑框, "358");
    app.SetText(照片高度编辑框, "441");
    app.ClickRosterRow(0);
    app.DropFiles({dir / "photo.bmp"});
    // Only the first pixel's middle byte is checked against the fill colour's 140, with a margin
    // of 6 for any blending.
    ASSERT_TRUE(app.Shows(画板1, [](const std::vector<uint8_t>& px) { return std::abs(px[1] - 140) <= 6; }))
        << "the photo shows";
    const auto before = app.CapturePixels(画板1);
    // The zoom step and the drag together must change the captured pixels from the frame held in
    // before.
    app.DragSlider(滑块条1, app.SliderPosition(滑块条1) + 30);
    app.Drag(画板1, {100, 100}, {60, 80});
    EXPECT_TRUE(app.Shows(画板1, [&](const std::vector<uint8_t>& px) { return px != before; }))
        << "zoom and drag still work";
    EXPECT_TRUE(app.Screenshot(ArtifactPath("large_custom_size.bmp")));
    app.Click(保存照片);
    // The drag uncovers the picture's right and lower edge: saving asks first.
    const auto box = app.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "照片没有铺满，空白处将保存为底色。是否继续保存？");
    box->Press(IDYES);
    ASSERT_TRUE(WaitUntil([&] { return app.RosterStatus(0) == "合格"; })) << app.RosterStatus(0);
    const auto photo = dir.Read("images\\110101200901010011.jpg");
    ASSERT_TRUE(photo);
    const auto saved = DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()});
    ASSERT_TRUE(saved);
    // The photo is saved at the full custom size, 358 x 441, even though the preview showed it at
    // 162 x 200.
    EXPECT_EQ(saved->width, 358);
    EXPECT_EQ(saved->height, 441);
    EXPECT_TRUE(app.CloseWithOk());
  }
  // The first App was closed inside the block above, so this start reads only what was stored.
  App again(dir);
  ASSERT_TRUE(again.Window());
  EXPECT_EQ(again.Text(照片宽度编辑框), "358");
  EXPECT_EQ(again.Text(照片高度编辑框), "441");
  EXPECT_EQ(CanvasPlace(again), (Place{439, 8, 162, 200}));
  EXPECT_EQ(Covered(again), std::vector<int>{});
}

TEST(Categories, EachCategoryPlacesThePreviewAndIsStored) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());

  // Choosing this category replaces the size boxes with its own 120 x 160 and stores category code
  // 1.
  app.Click(中职中专单选框);
  EXPECT_TRUE(WaitUntil([&] { return CanvasPlace(app) == Place{460, 8, 120, 160}; })) << CanvasPlace(app);
  EXPECT_EQ(app.Text(照片宽度编辑框), "120");
  EXPECT_EQ(app.Text(照片高度编辑框), "160");
  EXPECT_EQ(app.SliderPosition(滑块条1), 49);  // portrait B fitted
  EXPECT_TRUE(app.IsChecked(中职中专单选框));
  EXPECT_FALSE(app.IsChecked(中小学单选框));
  EXPECT_EQ(dir.Setting("类别码"), "1");
  EXPECT_EQ(dir.Setting("宽"), "120");
  EXPECT_EQ(dir.Setting("高"), "160");

  app.SetText(照片宽度编辑框, "130");
  app.SetText(照片高度编辑框, "170");
  // The custom category keeps the sizes typed just before it and stores code 2.
  app.Click(自定尺寸单选框);
  EXPECT_TRUE(WaitUntil([&] { return CanvasPlace(app) == Place{455, 8, 130, 170}; })) << CanvasPlace(app);
  EXPECT_TRUE(WaitUntil([&] { return dir.Setting("类别码") == "2"; }));
  EXPECT_EQ(dir.Setting("宽"), "130");
  EXPECT_EQ(dir.Setting("高"), "170");

  // Typing in a size box resizes at once, whatever the category.
  app.Click(中小学单选框);
  EXPECT_TRUE(WaitUntil([&] { return CanvasPlace(app) == Place{443, 8, 154, 189}; })) << CanvasPlace(app);
  // The box is emptied first, then typed into key by key, so the preview follows each keystroke
  // rather than one text change.
  app.SetText(照片宽度编辑框, "");
  app.Type(照片宽度编辑框, "155");
  EXPECT_TRUE(WaitUntil([&] { return CanvasPlace(app) == Place{442, 8, 155, 189}; })) << CanvasPlace(app);
  EXPECT_TRUE(WaitUntil([&] { return dir.Setting("宽") == "155"; })) << dir.Setting("宽");
  EXPECT_EQ(dir.Setting("类别码"), "0");
}

TEST(Categories, RestoresWhatTheSettingsFileHolds) {
  const struct {
    const char* category;
    const char* width;
    const char* height;
    const char* compression;
    Place canvas;
    const char* widthBox;
    const char* label;
    int slider;
  } cases[] = {
      {"2", "130", "170", "75", {455, 8, 130, 170}, "130", "压缩比：75%", 75},
      // Out of range: the default.
      {" 1 ", "0", "0", "150", {460, 8, 120, 160}, "120", "压缩比：100%", 100},
      {"3", "130", "170", "5", {449, 8, 154, 189}, "", "压缩比：100%", 100},  // no category applied
      {"", "130", "170", "0", {449, 8, 154, 189}, "", "压缩比：100%", 100},
  };
  // Each case gets a fresh directory, so no settings carry over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    RunDirectory dir;
    dir.Write("设置.kym", Gbk(std::string("[位置设置]\r\n类别码=") + c.category + "\r\n压缩比=" + c.compression +
                              "\r\n[自定尺寸]\r\n宽=" + c.width + "\r\n高=" + c.height + "\r\n"));
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(CanvasPlace(app), c.canvas);
    EXPECT_EQ(app.Text(照片宽度编辑框), c.widthBox);
    EXPECT_EQ(app.Text(压缩比标签), c.label);
    EXPECT_EQ(app.SliderPosition(压缩比滑块条), c.slider);
  }
}

TEST(Compression, TheSliderUpdatesItsLabelAndIsRestoredNextTime) {
  RunDirectory dir;
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    // Positions that are not accepted, such as 0, 5 and 150 in RestoresWhatTheSettingsFileHolds,
    // show 100%, so 75 is a value the slider keeps.
    app.DragSlider(压缩比滑块条, 75);
    EXPECT_TRUE(WaitUntil([&] { return app.Text(压缩比标签) == "压缩比：75%"; })) << app.Text(压缩比标签);
    EXPECT_EQ(dir.Setting("压缩比"), "75");
  }
  App again(dir);
  ASSERT_TRUE(again.Window());
  EXPECT_EQ(again.Text(压缩比标签), "压缩比：75%");
  EXPECT_EQ(again.SliderPosition(压缩比滑块条), 75);
}

TEST(Compression, OnlyRenameModeDisablesSaving) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  // The option is switched twice, and saving must be enabled again after the second click.
  app.Click(只改名文件选择框);
  EXPECT_TRUE(WaitUntil([&] { return !app.IsEnabled(保存照片); }));
  app.Click(只改名文件选择框);
  EXPECT_TRUE(WaitUntil([&] { return app.IsEnabled(保存照片); }));
}

class CurrentStudent : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"},
                                {"2", "王五", "男", "11010120090101002X"},
                                {"3", "张三", "男", "110101200901010038"}}));
  }
  // The directory is declared before the App, so it is built first and torn down last, after the
  // program has stopped.
  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(CurrentStudent, ClickingARowShowsTheStudentAndRemembersTheRow) {
  // 480 x 640 fitted to a height of 189 gives 480 * 189 / 640 = 141.75, so columns 0 to 140 hold
  // the picture.
  dir_.Write("images\\110101200901010038.jpg", SolidBmp(480, 640, {10, 200, 30}));
  app_.ClickRosterRow(2);
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(标签4) == "当前学生： 张三 男"; })) << app_.Text(标签4);
  EXPECT_EQ(app_.Text(标签5), "身份证号： 110101200901010038");
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
  EXPECT_TRUE(WaitUntil([&] { return dir_.Setting("当前位置") == "2"; }));

  // The stored photo is fitted to the height on a cleared preview.
  EXPECT_EQ(app_.SliderPosition(滑块条1), 59);
  EXPECT_TRUE(app_.Shows(画板1, [](const auto& px) {
    bool fitted = !IsBackground(px, 154, 140, 100);
    for (int x = 141; x < 154; ++x) fitted = fitted && IsBackground(px, 154, x, 100);
    return fitted;
  })) << "the picture ends at column 140, the background follows";

  // Without a photo the category's sample comes back.
  app_.ClickRosterRow(0);
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(标签4) == "当前学生： 李四 女"; }));
  EXPECT_EQ(app_.SliderPosition(滑块条1), 61);
  EXPECT_TRUE(WaitUntil([&] { return dir_.Setting("当前位置") == "0"; }));

  // Clicking the row that is already current changes nothing.
  dir_.Write("设置.kym", Gbk("[位置设置]\r\n当前位置=9\r\n"));
  app_.ClickRosterRow(0);
  EXPECT_EQ(dir_.Setting("当前位置"), "9");
}

TEST_F(CurrentStudent, TheKeyboardMovesToAnotherStudent) {
  app_.ClickRosterRow(0);
  app_.Key(信息列表框, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(标签4) == "当前学生： 王五 男"; })) << app_.Text(标签4);
  app_.Type(信息列表框, "3");  // typing finds the row by its serial number
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(标签4) == "当前学生： 张三 男"; })) << app_.Text(标签4);
  EXPECT_EQ(app_.SelectedRosterRow(), 2);
}

TEST_F(CurrentStudent, TheNameOptionChangesWhichFileIsLookedFor) {
  dir_.Write("images\\张三110101200901010038.jpg", SolidBmp(480, 640, {10, 200, 30}));
  app_.ClickRosterRow(2);
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(标签4) == "当前学生： 张三 男"; }));
  // At this point only a file named by the ID alone is looked for, and the name-prefixed file is
  // ignored.
  EXPECT_EQ(app_.SliderPosition(滑块条1), 61) << "the ID alone names no file: sample shown";

  app_.Click(图片文件名含姓名选择框);
  // Clicking the current row again would change nothing, so the test moves to another row and back
  // to make row 2 reload under the new option.
  app_.ClickRosterRow(1);
  app_.ClickRosterRow(2);
  EXPECT_TRUE(WaitUntil([&] { return app_.SliderPosition(滑块条1) == 59; })) << app_.SliderPosition(滑块条1);
}

TEST_F(CurrentStudent, AFileThatIsNoPictureLeavesAnEmptyPreview) {
  dir_.Write("images\\110101200901010011.jpg", "this is not a picture");
  app_.ClickRosterRow(0);
  EXPECT_TRUE(WaitUntil([&] { return dir_.Setting("当前位置") == "0"; }));
  EXPECT_EQ(app_.Text(标签5), "身份证号： 110101200901010011");
  // Pixels in the corner and in the middle are both background, so no part of the bad file was
  // drawn.
  EXPECT_TRUE(
      app_.Shows(画板1, [](const auto& px) { return IsBackground(px, 154, 0, 0) && IsBackground(px, 154, 100, 150); }));
  EXPECT_TRUE(app_.IsRunning());
}

TEST(Preview, DraggingMovesThePictureAndTheZoomSliderRespectsItsFloor) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  constexpr int kWidth = 154;
  std::vector<uint8_t> before;
  // The predicate keeps the last frame in before, and that frame becomes the reference for the
  // shift check.
  ASSERT_TRUE(app.Shows(画板1, [&](const auto& px) { return !IsBackground(before = px, kWidth, 153, 100); }));
  // The picture is dragged 10 pixels to the right along row 50.
  app.Drag(画板1, {50, 50}, {60, 50});
  // Columns 10.. now show what columns 0.. showed; columns 0..9, which the
  // picture left, show the background.
  const auto same = [&](const std::vector<uint8_t>& after, int x, int y, int dx) {
    return std::memcmp(&after[(y * kWidth + x) * 3], &before[(y * kWidth + x - dx) * 3], 3) == 0;
  };
  EXPECT_TRUE(app.Shows(画板1, [&](const auto& after) {
    bool moved = true;
    for (int y : {20, 100, 180}) {
      // Columns are sampled every 13 on three rows, and each is compared with the column 10 to its
      // left in the earlier frame.
      for (int x = 10; x < kWidth; x += 13) moved = moved && same(after, x, y, 10);
      for (int x = 0; x < 10; x += 3) moved = moved && IsBackground(after, kWidth, x, y);
    }
    return moved;
  }));

  app.DragSlider(滑块条1, 120);
  EXPECT_EQ(app.SliderPosition(滑块条1), 120);
  app.DragSlider(滑块条1, 40);
  // 40 is below the fitted 61, so the slider is clamped to 61.
  EXPECT_EQ(app.SliderPosition(滑块条1), 61) << "refused below the fitted position";
}

}  // namespace
}  // namespace xj::e2e
