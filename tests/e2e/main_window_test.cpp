// The main window as the user sees it: every control in its place, with
// its caption and first state, Chinese text that renders, the size boxes'
// input rules.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include "base/gbk.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/main_window_layout.h"

namespace xj::e2e {
namespace {

// The window as designed: a stored category the program does not know
// makes start-up apply none, so nothing moves the controls.
struct DesignedRunDirectory : RunDirectory {
  DesignedRunDirectory() { Write("设置.kym", *Utf8ToGbk("[位置设置]\r\n类别码=3\r\n压缩比=0\r\n")); }
};

class MainWindowTest : public testing::Test {
 protected:
  DesignedRunDirectory dir_;
  App app_{dir_};
  void SetUp() override { ASSERT_TRUE(app_.Window()); }
};

TEST_F(MainWindowTest, EveryControlSitsWhereTheLayoutPutsIt) {
  // The window opens at its design size, at 96 DPI here.
  const SIZE client = app_.ClientSize();
  EXPECT_EQ(client.cx, kDesignClientWidth);
  EXPECT_EQ(client.cy, kDesignClientHeight);
  const MainWindowPlaces places = LayOutMainWindow(kDesignDpi, client.cx, client.cy);
  for (const ControlSpec& spec : MainWindowControls()) {
    SCOPED_TRACE(spec.caption);
    SCOPED_TRACE(static_cast<int>(spec.id));
    ASSERT_TRUE(app_.Control(spec.id));
    const RECT r = app_.Rect(spec.id);
    const Box at = places.Of(spec.id);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right - r.left, at.width);
    // A drop-down list shows closed; its height in the layout is the
    // open list's. Its text is the item chosen, the first at first.
    const bool dropList = spec.kind == ControlKind::kDropList;
    if (dropList) {
      EXPECT_GE(r.bottom - r.top, 18);
      EXPECT_LT(r.bottom - r.top, at.height);
    } else {
      EXPECT_EQ(r.bottom - r.top, at.height);
    }
    // The bulletin fetched at start-up has already shown the ad link (see bulletin_test.cpp).
    if (spec.id == 广告超级链接框) continue;
    EXPECT_EQ(app_.Text(spec.id), dropList ? "原背景" : spec.caption);
    EXPECT_EQ(app_.IsVisible(spec.id), !(spec.flags & kHidden));
    EXPECT_EQ(app_.IsEnabled(spec.id), !(spec.flags & kDisabled));
    if (spec.kind == ControlKind::kRadio || spec.kind == ControlKind::kCheckBox) {
      EXPECT_EQ(app_.IsChecked(spec.id), (spec.flags & kChecked) != 0);
    }
  }
}

TEST_F(MainWindowTest, RosterListHasItsColumnsAndStyle) {
  std::vector<std::string> headers;
  for (const auto& column : app_.ListColumns(信息列表框)) headers.push_back(column.first);
  EXPECT_EQ(headers, (std::vector<std::string>{"序号", "姓名", "性别", "身份证号码", "生成照片情况", "照片检查"}));
  const LONG_PTR style = app_.Style(信息列表框);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(style & LVS_NOSORTHEADER);
  const LRESULT ex = SendMessageW(app_.Control(信息列表框), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(ex & LVS_EX_GRIDLINES);
}

TEST_F(MainWindowTest, SlidersHaveTheirRangesStepsAndTicks) {
  const struct {
    int id;
    LRESULT min, max, position, line, page;
    bool ticks;
  } cases[] = {{滑块条1, 1, 200, 200, 1, 5, false}, {压缩比滑块条, 10, 100, 100, 1, 5, true}};
  for (const auto& c : cases) {
    HWND slider = app_.Control(c.id);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), c.min);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), c.max);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), c.position);
    EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), c.line);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), c.page);
    const LONG_PTR style = app_.Style(c.id);
    EXPECT_EQ((style & TBS_NOTICKS) == 0, c.ticks);
    if (c.ticks) {
      EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), c.max - c.min + 1);  // one at every unit
      EXPECT_FALSE(style & TBS_TOP);                                             // below the track
    }
  }
}

TEST_F(MainWindowTest, SizeBoxesTakeDigitsAndMinusAndStepWithinTheirBounds) {
  app_.Type(照片宽度编辑框, "1a5-x5");
  EXPECT_TRUE(WaitUntil([&] { return app_.Text(照片宽度编辑框) == "15-5"; })) << app_.Text(照片宽度编辑框);

  const struct {
    int edit;
    const char* start;
    UINT key;
    const char* after;
  } cases[] = {
      {照片宽度编辑框, "", VK_UP, "60"},       {照片宽度编辑框, "154", VK_UP, "155"},
      {照片宽度编辑框, "200", VK_UP, "200"},   {照片宽度编辑框, "60", VK_DOWN, "60"},
      {照片高度编辑框, "", VK_UP, "80"},       {照片高度编辑框, "189", VK_DOWN, "188"},
      {照片高度编辑框, "500", VK_DOWN, "200"},
  };
  for (const auto& c : cases) {
    app_.SetText(c.edit, c.start);
    app_.Key(c.edit, c.key);
    EXPECT_TRUE(WaitUntil([&] { return app_.Text(c.edit) == c.after; }))
        << c.start << " -> " << app_.Text(c.edit) << ", expected " << c.after;
  }
}

TEST_F(MainWindowTest, ChineseCaptionsRenderInTheInterfaceFont) {
  for (const ControlSpec& spec : MainWindowControls())
    EXPECT_EQ(MissingGlyphs(spec.caption), std::vector<size_t>{}) << spec.caption;
  EXPECT_TRUE(app_.Screenshot(ArtifactPath("main_window.bmp")));
}

}  // namespace
}  // namespace xj::e2e
