// Wherever the picture does not cover the preview, the preview shows its
// background, never what earlier paints left; saving asks before it files
// a photo with such a gap. Read on the preview's own pixels.
#include <gtest/gtest.h>

#include "harness.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "support/noisy_photo.h"

namespace xj::e2e {
namespace {

constexpr int kWidth = 154, kHeight = 189;
constexpr Bgr kPicture{200, 90, 40};
constexpr char kAsk[] = "照片没有铺满，空白处将保存为底色。是否继续保存？";

struct Placed {
  int x, y, width, height;
};

// Pixels that are neither the picture where it stands nor the background.
int Stray(const std::vector<uint8_t>& px, const Placed& at) {
  if (px.size() < size_t{kWidth} * kHeight * 3) return -1;
  int stray = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 3];
      const bool inside = x >= at.x && x < at.x + at.width && y >= at.y && y < at.y + at.height;
      const Bgr want = inside ? kPicture : Bgr{255, 136, 0};
      stray += p[0] != want.b || p[1] != want.g || p[2] != want.r;
    }
  return stray;
}

class PreviewGap : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    ASSERT_TRUE(app_.PutRoster({{"1", "李四", "女", "110101200901010011"}, {"2", "王五", "男", "11010120090101002X"}}));
    app_.SetText(图片最小编辑框, "0");
    app_.SetText(图片最大编辑框, "500");
    dir_.Write("picture.bmp", PixelCanvas(300, 400, kPicture).ToBmp());
    app_.ClickRosterRow(0);  // no photo yet: the sample portrait fills the preview
  }
  void ExpectShown(const Placed& at) {
    int stray = -1;
    EXPECT_TRUE(app_.Shows(画板1, [&](const auto& px) { return (stray = Stray(px, at)) == 0; }))
        << stray << " stray pixels with the picture at " << at.x << "," << at.y << " " << at.width << "x"
        << at.height;
  }
  std::optional<MessageBoxSeen> Ask() {
    auto box = app_.WaitMessageBox();
    if (box) {
      EXPECT_EQ(box->text, kAsk);
      EXPECT_EQ(box->title, "请您确认：");
    }
    return box;
  }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(PreviewGap, ADragToEveryEdgeAndAZoomLeaveOnlyPictureAndBackground) {
  // A drop keeps the sample's offset and paints over it: the fit leaves a
  // band on the right, where the sample used to show.
  app_.DropFiles({dir_ / "picture.bmp"});
  ExpectShown({0, 0, 141, 189});
  app_.DragSlider(滑块条1, 120);  // zoom 0.6 about the centre: 180 x 240
  ExpectShown({-21, -26, 180, 240});
  const struct {
    POINT from, to;
    Placed at;
  } drags[] = {
      {{10, 100}, {70, 100}, {39, -26, 180, 240}},     // the left edge
      {{150, 100}, {10, 100}, {-101, -26, 180, 240}},  // the right edge
      {{10, 10}, {60, 100}, {-51, 64, 180, 240}},      // the top edge
      {{50, 180}, {50, 5}, {-51, -111, 180, 240}},     // the bottom edge
  };
  for (const auto& d : drags) {
    app_.Drag(画板1, d.from, d.to);
    ExpectShown(d.at);
  }
  app_.DragSlider(滑块条1, 40);  // below the fit: refused, the zoom stays
  EXPECT_EQ(app_.SliderPosition(滑块条1), 94);
  ExpectShown({-51, -111, 180, 240});
  app_.DragSlider(滑块条1, 95);  // back down to the fit, about the centre
  ExpectShown({-24, -68, 142, 190});

  // 否 files nothing; 是 files the photo with its gap as background.
  app_.Click(保存照片);
  auto box = Ask();
  ASSERT_TRUE(box);
  box->Press(IDNO);
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
  EXPECT_FALSE(dir_.Exists("images\\110101200901010011.jpg"));
  EXPECT_EQ(app_.RosterStatus(0), "照片不存在");
  app_.Click(保存照片);
  box = Ask();
  ASSERT_TRUE(box);
  box->Press(IDYES);
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  EXPECT_TRUE(dir_.Exists("images\\110101200901010011.jpg"));
}

// A portrait whose face, a red disc, sits where the fit puts the preview's
// centre: zooming in to the picture's own pixels keeps it in view.
TEST_F(PreviewGap, ZoomKeepsTheFaceInView) {
  constexpr int kFaceX = 163, kFaceY = 200, kRadius = 30;  // (77, 94.5) at the fit's zoom 0.4725
  std::vector<uint8_t> px(300 * 400 * 4);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool face = (x - kFaceX) * (x - kFaceX) + (y - kFaceY) * (y - kFaceY) <= kRadius * kRadius;
      uint8_t* p = &px[(static_cast<size_t>(y) * 300 + x) * 4];
      p[0] = face ? 30 : 180, p[1] = face ? 30 : 180, p[2] = face ? 220 : 180, p[3] = 255;
    }
  PixelCanvas portrait(300, 400, {0, 0, 0});
  portrait.Paste(px.data(), 300, 400, 300 * 4, 0, 0);
  dir_.Write("portrait.bmp", portrait.ToBmp());
  app_.DropFiles({dir_ / "portrait.bmp"});
  ASSERT_EQ(app_.SliderPosition(滑块条1), 94);
  const auto faceAround = [](int within) {
    return [within](const std::vector<uint8_t>& shown) {
      for (const POINT at : {POINT{77, 94}, POINT{77 - within, 94}, POINT{77 + within, 94}, POINT{77, 94 - within},
                             POINT{77, 94 + within}})
        if (!Near(ScreenPixel(shown, at.x, at.y), {220, 30, 30}, 12)) return false;
      return true;
    };
  };
  ASSERT_TRUE(app_.Shows(画板1, faceAround(12)));
  for (const int position : {120, 160, 200}) {
    app_.DragSlider(滑块条1, position);
    // At zoom z the face's radius is 30 z pixels: 18 at 120, 30 at 200.
    EXPECT_TRUE(app_.Shows(画板1, faceAround(position * kRadius / 200 - 4))) << position;
  }
  EXPECT_TRUE(app_.Screenshot(ArtifactPath("zoom_about_centre.bmp")));
}

TEST_F(PreviewGap, FastModeAsksTooAndACoveringPictureIsNotAsked) {
  app_.Click(高速选择框);
  ASSERT_TRUE(WaitUntil([&] { return app_.IsChecked(高速选择框); }));
  app_.DropFiles({dir_ / "picture.bmp"});
  auto box = Ask();
  ASSERT_TRUE(box);
  box->Press(IDNO);
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
  EXPECT_FALSE(dir_.Exists("images\\110101200901010011.jpg"));
  EXPECT_EQ(app_.SelectedRosterRow(), 0);

  // A picture of the photo's own size covers it at the fit: saved at once.
  dir_.Write("covering.bmp", test::NoisyPhoto().ToBmp());
  app_.DropFiles({dir_ / "covering.bmp"});
  EXPECT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

}  // namespace
}  // namespace xj::e2e
