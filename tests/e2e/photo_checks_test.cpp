// What stops a teacher's photo from going wrong unnoticed, in the real
// program: turning a picture that lies on its side (by hand and by
// 自动取景), a file that names another child, and a size window that no
// compression can reach.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/wide_win32.h"
#include "harness.h"
#include "photo/crop_canvas.h"
#include "photo/jpeg_writer.h"
#include "photo/picture.h"
#include "photo/picture_turn.h"
#include "photo/pixel_canvas.h"
#include "photo/quality_search.h"
#include "shell/control_ids.h"
#include "support/fixture.h"

namespace xj::e2e {
namespace {

constexpr char kWang[] = "320102201201011011";
constexpr char kLi[] = "320102201201011020";

PixelCanvas CanvasOf(const Picture& picture) {
  PixelCanvas canvas(picture.width, picture.height, Bgr{0, 0, 0});
  canvas.Paste(picture.pixels.data(), picture.width, picture.height, static_cast<size_t>(picture.width) * 4, 0, 0);
  return canvas;
}

// A picture whose quarters differ, so every turn shows differently.
Picture Quarters(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = x < width / 2 ? 200 : 20;
      px[1] = y < height / 2 ? 180 : 40;
      px[2] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      px[3] = 255;
    }
  return p;
}

// The preview's pixels the program should show for this picture, fitted
// as it fits every new picture.
PixelCanvas Fitted(const Picture& picture, int width = 154, int height = 189) {
  CropCanvas canvas(width, height);
  canvas.ShowPicture(picture, false, true);
  return canvas.Pixels();
}

class PhotoChecks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "王子涵", "男", kWang}, {"2", "李欣怡", "女", kLi}}));
    app_.SetText(图片最小编辑框, "0");
    app_.SetText(图片最大编辑框, "500");
  }
  std::optional<std::string> Photo(const char* id) const { return dir_.Read(std::string("images\\") + id + ".jpg"); }
  void Check(int id) {
    app_.Click(id);
    ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(id); }));
  }
  // The preview's context menu, opened as a right click opens it.
  HWND OpenPreviewMenu() {
    RECT r{};
    GetWindowRect(app_.Control(画板1), &r);
    PostMessageW(app_.Control(画板1), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(app_.Control(画板1)),
                 MAKELPARAM(r.left + 20, r.top + 20));
    HWND menu = nullptr;
    WaitUntil([&] {
      for (HWND w = FindWindowW(L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == app_.ProcessId() && IsWindowVisible(w)) return (menu = w) != nullptr;
      }
      return false;
    });
    return menu;
  }

  RunDirectory dir_;
  App app_{dir_};
};

// Whether the screen's pixels (B, G, R) are the canvas's.
bool SameAsScreen(const PixelCanvas& canvas, const std::vector<uint8_t>& screen) {
  if (screen.size() != static_cast<size_t>(canvas.Width()) * canvas.Height() * 3) return false;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const Bgr want = canvas.At(x, y);
      const uint8_t* got = &screen[(static_cast<size_t>(y) * canvas.Width() + x) * 3];
      if (got[0] != want.b || got[1] != want.g || got[2] != want.r) return false;
    }
  return true;
}

// Each item of the menu turns the shown picture, pixel for pixel, and the
// turned picture is what is saved.
TEST_F(PhotoChecks, ThePreviewsMenuTurnsThePictureAndTheTurnIsSaved) {
  const Picture picture = Quarters(300, 400);
  dir_.Write("photo.bmp", CanvasOf(picture).ToBmp());
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.bmp"});

  // A right click's menu; the keyboard picks its first item.
  HWND menu = OpenPreviewMenu();
  ASSERT_TRUE(menu) << "no context menu";
  app_.Screenshot(ArtifactPath("preview_menu.bmp"));
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  EXPECT_TRUE(app_.Shows(画板1, [&](const auto& px) { return SameAsScreen(Fitted(TurnPicture(picture, 3)), px); }))
      << "向左旋转90°";

  const struct {
    std::vector<int> commands;
    int quarters;  // the turn they come to, clockwise
  } cases[] = {
      {{预览菜单::向左旋转}, 3},
      {{预览菜单::向右旋转}, 1},
      {{预览菜单::旋转180}, 2},
      {{预览菜单::向右旋转, 预览菜单::向右旋转, 预览菜单::向右旋转, 预览菜单::向右旋转}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quarters);
    app_.ClickRosterRow(0);
    app_.DropFiles({dir_ / "photo.bmp"});
    for (int command : c.commands) SendMessageW(app_.Control(画板1), WM_COMMAND, command, 0);
    const PixelCanvas expected = Fitted(TurnPicture(picture, c.quarters));
    EXPECT_TRUE(app_.Shows(画板1, [&](const auto& px) { return SameAsScreen(expected, px); }));
    DeleteFileW(Widen(dir_ / (std::string("images\\") + kWang + ".jpg")).c_str());
    app_.Click(保存照片);
    if (c.quarters % 2 == 0) {  // upright, the 300x400 picture leaves a band on the right: saving asks first
      const auto box = app_.WaitMessageBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->text, "照片没有铺满，空白处将保存为底色。是否继续保存？");
      box->Press(IDYES);
    }
    ASSERT_TRUE(WaitUntil([&] { return Photo(kWang).has_value(); })) << app_.RosterStatus(0);
    EXPECT_EQ(app_.RosterStatus(0), "合格");
    EXPECT_EQ(Photo(kWang), EncodeJpeg(expected, 100));
  }
}

// A portrait lying on its side in a file that does not say so: 自动取景
// turns it upright and says so; the fast mode asks before saving a picture
// in which it found no face.
TEST_F(PhotoChecks, AutoFramingStandsASidewaysPortraitUpAndFastModeAsksWithoutAFace) {
  const auto hopper = LoadPictureFile(test::FixturePath("faces", "hopper.jpg"));
  ASSERT_TRUE(hopper);
  dir_.Write("lying.jpg", *EncodeJpeg(CanvasOf(TurnPicture(*hopper, 3)), 95));
  dir_.Write("rocket.jpg", test::FixtureBytes("faces", "rocket.jpg"));
  Check(自动取景选择框);
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "lying.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签).starts_with("照片是横着的，已向右旋转90°，"); }))
      << app_.Text(取景结果标签);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  const auto saved = Photo(kWang);
  ASSERT_TRUE(saved);
  const auto savedPicture = DecodePicture({reinterpret_cast<const uint8_t*>(saved->data()), saved->size()});
  ASSERT_TRUE(savedPicture);
  EXPECT_EQ(savedPicture->width, 154);
  EXPECT_EQ(savedPicture->height, 189);
  // Judged as it is saved, by the face framing found: the studio's dark,
  // shaded backdrop is not the light, plain one asked for.
  EXPECT_EQ(app_.RosterCell(0, 5), "背景不纯、背景偏暗");

  // Another student: the line no longer speaks of the last picture.
  app_.ClickRosterRow(1);
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签).empty(); })) << app_.Text(取景结果标签);

  Check(高速选择框);
  app_.DropFiles({dir_ / "rocket.jpg"}, false);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "未找到人脸，照片按原样显示。仍然保存这张照片吗？");
  EXPECT_EQ(box->buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
  box->Press(IDNO);
  app_.Settle();
  EXPECT_FALSE(Photo(kLi));
  EXPECT_EQ(app_.RosterStatus(1), "照片不存在");
  app_.DropFiles({dir_ / "rocket.jpg"}, false);
  box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  box->Press(IDYES);
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(1) == "合格"; })) << app_.RosterStatus(1);
  EXPECT_TRUE(Photo(kLi));
  // Saved, as the teacher decided, and said to have no face.
  EXPECT_TRUE(app_.RosterCell(1, 5).starts_with("未检出人脸")) << app_.RosterCell(1, 5);
}

// 修正, checked from the start, mends by the face 自动取景 finds: greyed
// while framing is off; with it, a tilted portrait is levelled, the line
// and the 照片检查 column say so, and unchecked it is left tilted.
TEST_F(PhotoChecks, MendingLevelsATiltedPortraitAndSaysSo) {
  dir_.Write("tilted.jpg", test::FixtureBytes("faces", "hopper_tilted.jpg"));
  EXPECT_TRUE(app_.IsChecked(修正选择框));
  EXPECT_FALSE(app_.IsEnabled(修正选择框));
  Check(自动取景选择框);
  EXPECT_TRUE(app_.IsEnabled(修正选择框));
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "tilted.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return app_.Text(取景结果标签).ends_with("，已校正倾斜"); })) << app_.Text(取景结果标签);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  EXPECT_EQ(app_.RosterCell(0, 5), "背景不纯、背景偏暗（已校正倾斜）");

  app_.Click(修正选择框);
  ASSERT_TRUE(WaitUntil([&] { return !app_.IsChecked(修正选择框); }));
  EXPECT_NE(dir_.Read("设置.kym").value_or("").find(Gbk("修正=0")), std::string::npos);
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "tilted.jpg"});
  ASSERT_TRUE(WaitUntil([&] { return !app_.Text(取景结果标签).empty(); }));
  EXPECT_EQ(app_.Text(取景结果标签).find("已校正"), std::string::npos) << app_.Text(取景结果标签);
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return !app_.RosterCell(1, 5).empty(); }));
  EXPECT_NE(app_.RosterCell(1, 5).find("头部倾斜"), std::string::npos) << app_.RosterCell(1, 5);
}

// A file named after another child of the class: asked, 是 keeps it for
// the selected child, 否 moves to the child it names. Dropped and opened
// alike.
TEST_F(PhotoChecks, AFileNamedAfterAnotherChildIsQuestioned) {
  dir_.Write("李欣怡.bmp", CanvasOf(Quarters(154, 189)).ToBmp());
  const struct {
    bool dialog;
    int answer;
    int savedRow;
    const char* savedId;
  } cases[] = {{false, IDYES, 0, kWang}, {false, IDNO, 1, kLi}, {true, IDNO, 1, kLi}, {true, IDYES, 0, kWang}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.dialog ? "opened" : "dropped") << " answer " << c.answer);
    DeleteFileW(Widen(dir_ / (std::string("images\\") + c.savedId + ".jpg")).c_str());
    app_.ClickRosterRow(0);
    if (c.dialog) {
      app_.Click(选择照片);
      ASSERT_TRUE(app_.AnswerFileDialog(dir_ / "李欣怡.bmp"));
    } else {
      app_.DropFiles({dir_ / "李欣怡.bmp"}, false);
    }
    const auto box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "文件名是「李欣怡」，当前选中的学生是「王子涵」。仍然用于王子涵吗？");
    EXPECT_EQ(box->buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
    box->Press(c.answer);
    ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == c.savedRow; }));
    app_.Settle();
    app_.Click(保存照片);
    ASSERT_TRUE(WaitUntil([&] { return Photo(c.savedId).has_value(); }));
    EXPECT_EQ(app_.RosterStatus(c.savedRow), "合格");
  }
  // The selected child's own file is not questioned.
  app_.ClickRosterRow(1);
  app_.DropFiles({dir_ / "李欣怡.bmp"});
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

// Automatic compression that no quality brings into the window says which
// end it cannot reach and the nearest size; a size that is none is said
// to be so even with a photo in the preview.
TEST_F(PhotoChecks, TheMessagesNameTheLimitThatCannotBeReached) {
  const Picture blank{154, 189, std::vector<uint8_t>(154 * 189 * 4, 255)};
  // Every pixel at random: no quality makes it small.
  Picture noisy{154, 189, std::vector<uint8_t>(154 * 189 * 4, 255)};
  uint32_t state = 12345;
  for (size_t i = 0; i < noisy.pixels.size(); ++i)
    if (i % 4 != 3) noisy.pixels[i] = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  dir_.Write("blank.bmp", CanvasOf(blank).ToBmp());
  dir_.Write("noisy.bmp", CanvasOf(noisy).ToBmp());
  Check(自动压缩选择框);
  const struct {
    const char* file;
    PixelCanvas shown;
    const char *minimum, *maximum;
  } cases[] = {
      {"blank.bmp", Fitted(blank), "10", "60"},
      {"noisy.bmp", Fitted(noisy), "0", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string expected =
        OutOfReachText(SearchQuality(c.shown, std::stoi(c.minimum), std::stoi(c.maximum)), std::stoi(c.minimum),
                       std::stoi(c.maximum));
    ASSERT_FALSE(expected.empty());
    app_.SetText(图片最小编辑框, c.minimum);
    app_.SetText(图片最大编辑框, c.maximum);
    app_.ClickRosterRow(0);
    app_.DropFiles({dir_ / c.file});
    app_.Click(保存照片);
    const auto box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, expected);
    box->Press(IDOK);
    EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "不合格"; }));
  }

  app_.SetText(图片最小编辑框, "0");
  app_.SetText(图片最大编辑框, "500");
  app_.Click(自定尺寸单选框);
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "noisy.bmp"});
  app_.SetText(照片宽度编辑框, "0");
  app_.Click(保存照片);
  const auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "照片的宽度和高度须是 1 到 2000 之间的数字。");
  box->Press(IDOK);
}

}  // namespace
}  // namespace xj::e2e
