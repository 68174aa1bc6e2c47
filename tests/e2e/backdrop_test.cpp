// 底色 in the real program: the list and its setting, the preview laid on
// the chosen colour as soon as a photo comes, saved as it is shown, a new
// colour without reloading, and 批量导入 with a colour.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <map>

#include "base/file_io.h"
#include "harness.h"
#include "photo/picture.h"
#include "shell/control_ids.h"
#include "support/fixture.h"

namespace xj::e2e {
namespace {

constexpr Rgb kLightBlue{100, 197, 255}, kWhite{255, 255, 255};
// The laid colour comes back through JPEG: a little off.
constexpr int kLaid = 12;

constexpr int k原背景 = 0, k淡蓝 = 1, k白 = 3;

TEST(Backdrop, TheListOffersTheColoursAndKeepsTheChoice) {
  RunDirectory dir;
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(app.Text(底色下拉框), "原背景");
    EXPECT_EQ(app.Text(底色标签), "底色：");
    EXPECT_FALSE(app.IsVisible(取景结果标签));
    app.ChooseBackdrop(k淡蓝);
    EXPECT_EQ(app.Text(底色下拉框), "淡蓝");
    EXPECT_EQ(dir.Setting("底色"), "淡蓝");
    // Where a doubt about the person is said.
    EXPECT_TRUE(app.IsVisible(取景结果标签));
    ASSERT_TRUE(app.CloseWithOk());
  }
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(app.Text(底色下拉框), "淡蓝");
    ASSERT_TRUE(app.CloseWithOk());
  }
  std::string settings = dir.Read("设置.kym").value_or("");
  const size_t at = settings.find(Gbk("底色=淡蓝"));
  ASSERT_NE(at, std::string::npos);
  settings.replace(at, Gbk("底色=淡蓝").size(), Gbk("底色=绿"));
  dir.Write("设置.kym", settings);
  App app(dir);
  ASSERT_TRUE(app.Window());
  EXPECT_EQ(app.Text(底色下拉框), "原背景");
}

class BackdropPhotos : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    app_.SetText(图片最小编辑框, "1");
    app_.SetText(图片最大编辑框, "500");
    ASSERT_TRUE(app_.PutRoster({{"1", "张三", "男", Id(0)}, {"2", "李四", "女", Id(1)}, {"3", "王五", "男", Id(2)}}));
    dir_.Write("room.jpg", test::FixtureBytes("backdrop", "on_room.jpg"));
    dir_.Write("cut.jpg", test::FixtureBytes("backdrop", "cut_left.jpg"));
  }
  static std::string Id(int row) { return "4401012009010110" + std::to_string(10 + row); }
  std::optional<std::string> Photo(int row) const { return dir_.Read("images\\" + Id(row) + ".jpg"); }
  void Drop(int row, const char* file) {
    app_.ClickRosterRow(row);
    ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == row; }));
    app_.DropFiles({dir_ / file});
    app_.Settle();
  }
  // The portrait is narrower than the preview: saving asks about the band.
  std::string Save(int row) {
    app_.Click(保存照片);
    const auto box = app_.WaitMessageBox();
    if (!box) return "no question about the band";
    EXPECT_EQ(box->text, "照片没有铺满，空白处将保存为底色。是否继续保存？");
    box->Press(IDYES);
    if (!WaitUntil([&] { return app_.RosterStatus(row) == "合格"; })) return "not saved: " + app_.RosterStatus(row);
    return Photo(row).value_or("");
  }
  bool PreviewCorner(Rgb wanted) const {
    return app_.Shows(画板1, [&](const std::vector<uint8_t>& px) { return Near(ScreenPixel(px, 3, 3), wanted, kLaid); });
  }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(BackdropPhotos, ThePreviewIsLaidOnTheColourAndSavedAsShown) {
  Drop(0, "room.jpg");
  const std::string asToday = Save(0);
  ASSERT_GT(asToday.size(), 1000u) << asToday;
  const auto original = DecodePicture({reinterpret_cast<const uint8_t*>(asToday.data()), asToday.size()});
  ASSERT_TRUE(original);
  EXPECT_FALSE(Near(PicturePixel(*original, 3, 3), kLightBlue, 40)) << "the room was behind her";

  // A photo that comes with a colour chosen shows on it at once.
  app_.ChooseBackdrop(k淡蓝);
  Drop(1, "room.jpg");
  EXPECT_TRUE(PreviewCorner(kLightBlue));
  app_.Screenshot(ArtifactPath("backdrop_light_blue.bmp"));
  // Another colour, and the room again, without the file.
  dir_.Write("room.jpg", "");
  app_.ChooseBackdrop(k白);
  EXPECT_TRUE(PreviewCorner(kWhite));
  app_.ChooseBackdrop(k原背景);
  EXPECT_TRUE(PreviewCorner(PicturePixel(*original, 3, 3)));
  app_.ChooseBackdrop(k淡蓝);
  EXPECT_TRUE(PreviewCorner(kLightBlue));
  // Turned by the teacher, the person is found again in the turned picture.
  SendMessageW(app_.Control(画板1), WM_COMMAND, 预览菜单::旋转180, 0);
  SendMessageW(app_.Control(画板1), WM_COMMAND, 预览菜单::旋转180, 0);
  EXPECT_TRUE(PreviewCorner(kLightBlue));
  // Saved as shown.
  const std::string laid = Save(1);
  const auto photo = DecodePicture({reinterpret_cast<const uint8_t*>(laid.data()), laid.size()});
  ASSERT_TRUE(photo) << laid;
  EXPECT_TRUE(Near(PicturePixel(*photo, 3, 3), kLightBlue, kLaid));
  EXPECT_TRUE(Near(PicturePixel(*photo, 140, 40), kLightBlue, kLaid));
  EXPECT_TRUE(Near(PicturePixel(*photo, 153, 100), kLightBlue, kLaid)) << "the band the picture leaves takes the colour too";
  EXPECT_TRUE(Near(PicturePixel(*photo, 75, 75), PicturePixel(*original, 75, 75), kLaid)) << "her face stays";

  // 原背景 saves the very bytes it saved before any colour was chosen.
  dir_.Write("room.jpg", test::FixtureBytes("backdrop", "on_room.jpg"));
  app_.ChooseBackdrop(k原背景);
  Drop(2, "room.jpg");
  EXPECT_EQ(Save(2), asToday);
}

TEST_F(BackdropPhotos, APersonNotToldFromTheBackgroundKeepsItAndSaysSo) {
  app_.ChooseBackdrop(k淡蓝);
  Drop(0, "cut.jpg");
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签) == "头部被照片边缘截断，背景未换"; }))
      << app_.Text(取景结果标签);
  EXPECT_FALSE(Near(ScreenPixel(app_.CapturePixels(画板1), 3, 3), kLightBlue, kLaid)) << "the room stays";
}

TEST_F(BackdropPhotos, BatchIntakeLaysEachPhotoOrLeavesItToTheTeacher) {
  app_.ChooseBackdrop(k淡蓝);
  ASSERT_TRUE(EnsureDirectory(dir_ / "班级"));
  dir_.Write("班级\\张三.jpg", test::FixtureBytes("backdrop", "on_room.jpg"));
  dir_.Write("班级\\李四.jpg", test::FixtureBytes("backdrop", "cut_left.jpg"));
  app_.DropFiles({dir_ / "班级"});
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (window = app_.FindWindowOfClass(批量窗口::kClassName)) != nullptr; }));
  app_.Click(window, 批量窗口::开始按钮);
  ASSERT_TRUE(WaitUntil([&] { return WindowTextOf(GetDlgItem(window, 批量窗口::结果标签)).rfind("完成", 0) == 0; },
                        60s));
  HWND list = GetDlgItem(window, 批量窗口::文件列表);
  std::map<std::string, std::string> states;
  for (int row = 0; row < 2; ++row) states[app_.ListCell(list, row, 0)] = app_.ListCell(list, row, 3);
  EXPECT_EQ(states["张三.jpg"].rfind("合格 ", 0), 0u) << states["张三.jpg"];
  EXPECT_EQ(states["李四.jpg"], "需人工处理：背景");
  EXPECT_FALSE(Photo(1));
  const auto saved = Photo(0);
  ASSERT_TRUE(saved);
  const auto photo = DecodePicture({reinterpret_cast<const uint8_t*>(saved->data()), saved->size()});
  ASSERT_TRUE(photo);
  EXPECT_TRUE(Near(PicturePixel(*photo, 3, 3), kLightBlue, kLaid));
  EXPECT_TRUE(Near(PicturePixel(*photo, 150, 3), kLightBlue, kLaid));
}

}  // namespace
}  // namespace xj::e2e
