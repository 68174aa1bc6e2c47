// The main window's layout at every display scale and window size, and
// the roster list's columns, sized to what they hold.
#include "shell/main_window_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace xj {
namespace {

int Sum(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

TEST(FitColumns, EveryColumnShowsItsContentSideBySide) {
  constexpr int p = kListCellPadding, h = kListHeaderPadding;
  // Text widths in a 12-pixel font, 6 px a digit: 序号 姓名 性别 身份证号码
  // 生成照片情况, and a sixth column such as 照片检查.
  const std::vector<ColumnNeed> five = {{24, 24}, {24, 48}, {24, 12}, {60, 108}, {72, 36}};
  std::vector<ColumnNeed> six = five;
  six.push_back({48, 36});
  const int wholeFive = (24 + h) + (48 + p) + (24 + h) + (108 + p) + (72 + h);
  const struct {
    const char* what;
    std::vector<ColumnNeed> needs;
    int available;
    size_t whole;             // how many columns, from the first, show their content whole
    std::vector<int> widths;  // empty: not pinned down
  } cases[] = {
      // All fit: headers and contents whole, the last column takes the rest.
      {"five", five, 360, 5, {24 + h, 48 + p, 24 + h, 108 + p, 72 + h + 360 - wholeFive}},
      // A sixth column: headers wider than their contents give way first.
      {"six", six, 348, 6, {}},
      // A little short of the contents: the last column gives way, the
      // name and the ID stay whole.
      {"a little short", six, 330, 5, {}},
      // Far too narrow: all shrink alike, still side by side.
      {"narrow", five, 200, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> widths = FitColumns(c.needs, c.available);
    ASSERT_EQ(widths.size(), c.needs.size());
    EXPECT_EQ(Sum(widths), c.available) << "no sideways scrolling and no gap";
    if (!c.widths.empty()) {
      EXPECT_EQ(widths, c.widths);
    }
    for (size_t i = 0; i < c.whole; ++i) EXPECT_GE(widths[i], c.needs[i].content + p) << "column " << i;
  }
}

bool Overlap(const Box& a, const Box& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}
bool Inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() && inner.Bottom() <= outer.Bottom();
}
std::string Show(const Box& b) {
  return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height);
}

// The places as the screen shows them: a drop-down list closed, and the
// preview where a photo of the category's size puts it.
std::vector<PlacedControl> OnScreen(const MainWindowPlaces& places, int dpi, int photoWidth, int photoHeight) {
  std::vector<PlacedControl> shown;
  for (PlacedControl c : places.controls) {
    if (c.id == 画板2) continue;  // never shown
    if (c.id == 画板1) c.box = PreviewBox(places.previewSpace, photoWidth, photoHeight);
    if (c.id == 底色下拉框) c.box.height = Scaled(24, dpi);
    shown.push_back(c);
  }
  return shown;
}

TEST(LayOutMainWindow, EveryControlFitsAndNoneCoversAnotherAtEveryScaleAndSize) {
  const int sizes[][2] = {{0, 0}, {kDesignClientWidth, kDesignClientHeight}, {1346, 700}, {1900, 1000}};
  // 中小学, 中职, and a photo of its own size larger than the space.
  const int photos[][2] = {{154, 189}, {120, 160}, {358, 441}};
  for (int dpi : {96, 120, 144, 192}) {
    for (const auto& size : sizes) {
      // Client sizes in screen pixels: the design's, scaled, is the least.
      const int width = std::max(size[0], Scaled(kDesignClientWidth, dpi));
      const int height = std::max(size[1], Scaled(kDesignClientHeight, dpi));
      const MainWindowPlaces places = LayOutMainWindow(dpi, size[0], size[1]);
      const Box client{0, 0, width, height}, group = places.Of(分组框1);
      for (const auto& photo : photos) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI, " << width << "x" << height << ", photo " << photo[0] << "x"
                                        << photo[1]);
        const std::vector<PlacedControl> shown = OnScreen(places, dpi, photo[0], photo[1]);
        for (size_t i = 0; i < shown.size(); ++i) {
          const PlacedControl& a = shown[i];
          EXPECT_TRUE(Inside(a.box, client)) << static_cast<int>(a.id) << " at " << Show(a.box);
          for (size_t j = i + 1; j < shown.size(); ++j) {
            const PlacedControl& b = shown[j];
            // What stands in the group box overlaps only the box.
            if ((a.id == 分组框1 && Inside(b.box, group)) || (b.id == 分组框1 && Inside(a.box, group))) continue;
            EXPECT_FALSE(Overlap(a.box, b.box)) << static_cast<int>(a.id) << " at " << Show(a.box) << " covers "
                                                << static_cast<int>(b.id) << " at " << Show(b.box);
          }
        }
        // The preview shows the photo's own pixels wherever they fit.
        const Box preview = PreviewBox(places.previewSpace, photo[0], photo[1]);
        if (photo[0] <= places.previewSpace.width && photo[1] <= places.previewSpace.height) {
          EXPECT_EQ(preview.width, photo[0]);
          EXPECT_EQ(preview.height, photo[1]);
        } else {
          EXPECT_TRUE(preview.width == places.previewSpace.width || preview.height == places.previewSpace.height);
          EXPECT_NEAR(static_cast<double>(preview.width) / preview.height, static_cast<double>(photo[0]) / photo[1],
                      0.01);
        }
      }
      // The extra room goes to the roster list.
      const Box list = places.Of(信息列表框);
      EXPECT_EQ(list.Right(), Scaled(376, dpi) + width - Scaled(kDesignClientWidth, dpi));
      EXPECT_EQ(list.Bottom(), Scaled(344, dpi) + height - Scaled(kDesignClientHeight, dpi));
    }
  }
}

// At 96 DPI and the design size every control stands where it always has.
TEST(LayOutMainWindow, KeepsTheTableAtTheDesignScaleAndSize) {
  const MainWindowPlaces places = LayOutMainWindow(kDesignDpi, kDesignClientWidth, kDesignClientHeight);
  for (const ControlSpec& spec : MainWindowControls()) {
    const bool inGroup = spec.flags & kInGroup;
    const Box expected{spec.x + (inGroup ? 8 : 0), spec.y + (inGroup ? 349 : 0), spec.width, spec.height};
    EXPECT_EQ(places.Of(spec.id), expected) << spec.caption;
  }
  EXPECT_EQ(PreviewBox(places.previewSpace, 154, 189), (Box{443, 8, 154, 189}));
  EXPECT_EQ(PreviewBox(places.previewSpace, 400, 400), (Box{420, 8, 200, 200}));
}

}  // namespace
}  // namespace xj
