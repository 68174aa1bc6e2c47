// The roster list's columns, sized to what they hold.
#include "shell/main_window_layout.h"

#include <gtest/gtest.h>

#include <numeric>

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
    bool contentsWhole;
    std::vector<int> widths;  // empty: not pinned down
  } cases[] = {
      // All fit: headers and contents whole, the last column takes the rest.
      {"five", five, 360, true, {24 + h, 48 + p, 24 + h, 108 + p, 72 + h + 360 - wholeFive}},
      // A sixth column: headers wider than their contents give way first.
      {"six", six, 348, true, {}},
      // Not even the contents fit: all shrink alike, still side by side.
      {"narrow", five, 200, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> widths = FitColumns(c.needs, c.available);
    ASSERT_EQ(widths.size(), c.needs.size());
    EXPECT_EQ(Sum(widths), c.available) << "no sideways scrolling and no gap";
    if (!c.widths.empty()) {
      EXPECT_EQ(widths, c.widths);
    }
    if (c.contentsWhole) {
      for (size_t i = 0; i < widths.size(); ++i) EXPECT_GE(widths[i], c.needs[i].content + p) << "column " << i;
    }
  }
}

}  // namespace
}  // namespace xj
