#include "shell/main_window_layout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace xj {
namespace {
using K = ControlKind;

constexpr ControlSpec kControls[] = {
    {信息列表框, K::kListView, 8, 8, 368, 336, "", kGrowWide | kGrowTall},
    {画板1, K::kCanvas, 449, 8, 154, 189, "", kMoveRight | kPhotoPixels},
    {画板2, K::kCanvas, 182, 40, 16, 16, "", kHidden},
    // How 自动取景 framed the picture, between the preview and the slider.
    {取景结果标签, K::kLabel, 392, 208, 272, 14, "", kHidden | kMoveRight},
    {滑块条1, K::kSlider, 392, 223, 272, 16, "", kMoveRight},
    {标签4, K::kLabel, 385, 241, 280, 24, "当前学生：", kMoveRight},
    {标签5, K::kLabel, 385, 265, 280, 24, "身份证号：", kMoveRight},
    {导入模板, K::kButton, 386, 293, 64, 24, "导入模板", kMoveRight},
    {选择照片, K::kButton, 457, 293, 64, 24, "选择照片", kMoveRight},
    {保存照片, K::kButton, 529, 293, 64, 24, "保存照片", kMoveRight},
    {一键检测, K::kButton, 600, 293, 64, 24, "一键检测", kMoveRight},
    {制压缩包, K::kButton, 386, 320, 65, 24, "制压缩包", kDisabled | kMoveRight},
    {清空照片, K::kButton, 457, 320, 64, 24, "清空照片", kMoveRight},
    {批量导入, K::kButton, 529, 320, 64, 24, "批量导入", kDisabled | kMoveRight},
    {关于软件, K::kButton, 600, 320, 64, 24, "关于软件", kMoveRight},
    {分组框1, K::kGroupBox, 8, 349, 664, 147, "设置", kMoveDown | kGrowWide},
    {自动压缩选择框, K::kCheckBox, 10, 24, 80, 16, "自动压缩", kInGroup},
    {自动取景选择框, K::kCheckBox, 100, 24, 80, 16, "自动取景", kInGroup},
    {底色标签, K::kLabel, 190, 20, 40, 24, "底色：", kInGroup},
    {底色下拉框, K::kDropList, 232, 21, 72, 120, "", kInGroup},
    // Mends the tilt, the light and a colour cast by the face framing finds:
    // greyed while 自动取景 is off.
    {修正选择框, K::kCheckBox, 314, 24, 56, 16, "修正", kInGroup | kChecked | kDisabled},
    {中小学单选框, K::kRadio, 8, 47, 59, 24, "中小学", kInGroup | kChecked},
    {中职中专单选框, K::kRadio, 70, 47, 48, 24, "中职", kInGroup},
    {自定尺寸单选框, K::kRadio, 122, 48, 73, 24, "自定尺寸", kInGroup},
    {标签3, K::kLabel, 199, 48, 44, 24, "照片宽：", kInGroup},
    {照片宽度编辑框, K::kNumberEdit, 244, 48, 35, 24, "", kInGroup},
    {标签6, K::kLabel, 299, 48, 40, 24, "PX  高：", kInGroup},
    {照片高度编辑框, K::kNumberEdit, 344, 48, 35, 24, "", kInGroup},
    {标签7, K::kLabel, 398, 47, 24, 24, "PX", kInGroup},
    {标签8, K::kLabel, 430, 48, 82, 24, "照片大小 最小：", kInGroup},
    {图片最小编辑框, K::kEdit, 517, 48, 30, 24, "10", kInGroup},
    {标签9, K::kLabel, 548, 48, 56, 24, "KB 最大：", kInGroup},
    {图片最大编辑框, K::kEdit, 605, 48, 30, 24, "60", kInGroup},
    {标签10, K::kLabel, 638, 48, 16, 24, "KB", kInGroup},
    // Up to the slider, so "压缩比：100%" has room in any font.
    {压缩比标签, K::kLabel, 176, 72, 80, 24, "压缩比：100%", kInGroup},
    {压缩比滑块条, K::kSlider, 256, 79, 400, 19, "", kInGroup},
    {只改名文件选择框, K::kCheckBox, 10, 102, 112, 16, "只图片文件改名", kInGroup},
    {图片文件名含姓名选择框, K::kCheckBox, 125, 103, 128, 16, "图片文件名含姓名", kInGroup},
    {标签13, K::kLabel, 253, 99, 59, 24, "班级名称：", kInGroup},
    {班级名称, K::kEdit, 315, 99, 173, 24, "2019级一班", kInGroup},
    {高速选择框, K::kCheckBox, 499, 103, 80, 24, "高速模式", kInGroup},
    {大写X选择框, K::kCheckBox, 589, 103, 59, 24, "大写X", kInGroup | kChecked},
    {本地照片单选框, K::kRadio, 16, 422, 72, 24, "本地照片", kChecked | kMoveDown},
    {摄像头拍照单选框, K::kRadio, 92, 422, 81, 24, "摄像头拍照", kMoveDown},
    {公告, K::kLabel, 8, 501, 472, 24, "", kMoveDown | kGrowWide},
    {广告超级链接框, K::kLink, 488, 501, 184, 24, "", kHidden | kMoveDown | kMoveRight},
};

constexpr SliderSpec kSliders[] = {
    {滑块条1, 1, 200, 200, 1, 5, false},
    {压缩比滑块条, 10, 100, 100, 1, 5, true},
};

constexpr SpinSpec kSpins[] = {
    {照片宽度编辑框, 照片宽度调节器, 60, 200},
    {照片高度编辑框, 照片高度调节器, 80, 200},
};

constexpr ListColumn kRosterColumns[] = {
    // 照片检查 is sized for its shortest result and takes the room left: a
    // long result ends in "..." and the row's tooltip holds it whole.
    {"序号", "9999"}, {"姓名", "欧阳娜娜"}, {"性别", "男"}, {"身份证号码", "11010120090101002X"}, {"生成照片情况", "不合格"},
    {"照片检查", "通过"},
};

// The group box's origin, which kInGroup places are relative to.
constexpr int kGroupX = 8, kGroupY = 349;
constexpr unsigned kGroupFlags = kMoveDown;
// The spin arrows stand just right of their box, which keeps its full width.
constexpr int kSpinWidth = 16;
// The preview's space: centred at x = 520, from the top margin down to the
// framing verdict's line at 208, as wide as that line.
constexpr int kPreviewSpaceLeft = 384, kPreviewSpaceTop = 8, kPreviewSpaceWidth = 272, kPreviewSpaceHeight = 200;

// A design box scaled by its edges, so boxes that touch or keep apart at
// 96 DPI do so at every scale.
Box ScaledBox(int x, int y, int width, int height, int dpi) {
  const int left = Scaled(x, dpi), top = Scaled(y, dpi);
  return {left, top, Scaled(x + width, dpi) - left, Scaled(y + height, dpi) - top};
}

}  // namespace

Box MainWindowPlaces::Of(控件 id) const {
  for (const PlacedControl& c : controls)
    if (c.id == id) return c.box;
  return {};
}

MainWindowPlaces LayOutMainWindow(int dpi, int clientWidth, int clientHeight) {
  const int wider = std::max(0, clientWidth - Scaled(kDesignClientWidth, dpi));
  const int taller = std::max(0, clientHeight - Scaled(kDesignClientHeight, dpi));
  const auto follow = [&](Box box, unsigned flags) {
    if (flags & kMoveRight) box.x += wider;
    if (flags & kMoveDown) box.y += taller;
    if (flags & kGrowWide) box.width += wider;
    if (flags & kGrowTall) box.height += taller;
    return box;
  };
  MainWindowPlaces places;
  for (const ControlSpec& spec : kControls) {
    const bool inGroup = spec.flags & kInGroup;
    Box box =
        ScaledBox(spec.x + (inGroup ? kGroupX : 0), spec.y + (inGroup ? kGroupY : 0), spec.width, spec.height, dpi);
    if (spec.flags & kPhotoPixels) box.width = spec.width, box.height = spec.height;
    places.controls.push_back({spec.id, follow(box, inGroup ? kGroupFlags : spec.flags)});
  }
  for (const SpinSpec& spin : kSpins) {
    const Box edit = places.Of(spin.edit);
    places.controls.push_back({spin.arrows, {edit.Right(), edit.y, Scaled(kSpinWidth, dpi), edit.height}});
  }
  places.previewSpace =
      follow(ScaledBox(kPreviewSpaceLeft, kPreviewSpaceTop, kPreviewSpaceWidth, kPreviewSpaceHeight, dpi), kMoveRight);
  return places;
}

Box PreviewBox(const Box& space, int photoWidth, int photoHeight) {
  photoWidth = std::max(0, photoWidth), photoHeight = std::max(0, photoHeight);
  int width = photoWidth, height = photoHeight;
  if (photoWidth > space.width || photoHeight > space.height) {
    // Whole pixels, rounded down, so the window never grows past the space.
    const int64_t byWidth = int64_t{space.width} * photoHeight;  // height at the full width, times photoWidth
    if (byWidth <= int64_t{space.height} * photoWidth) {
      width = space.width, height = std::max(1, static_cast<int>(byWidth / photoWidth));
    } else {
      width = std::max(1, static_cast<int>(int64_t{space.height} * photoWidth / photoHeight)), height = space.height;
    }
  }
  const double centre = space.x + space.width / 2.0;
  return {static_cast<int>(centre - width / 2.0), space.y, width, height};
}

std::span<const ControlSpec> MainWindowControls() { return kControls; }
std::span<const SliderSpec> MainWindowSliders() { return kSliders; }
std::span<const SpinSpec> MainWindowSpins() { return kSpins; }
std::span<const ListColumn> RosterColumns() { return kRosterColumns; }

std::vector<int> FitColumns(std::span<const ColumnNeed> needs, int available, int dpi) {
  const int cellPadding = Scaled(kListCellPadding, dpi), headerPadding = Scaled(kListHeaderPadding, dpi);
  std::vector<int> full, least;
  for (const ColumnNeed& n : needs) {
    full.push_back(std::max(n.header + headerPadding, n.content + cellPadding));
    least.push_back(n.content + cellPadding);
  }
  if (needs.empty()) return full;
  const int fullSum = std::accumulate(full.begin(), full.end(), 0);
  const int leastSum = std::accumulate(least.begin(), least.end(), 0);
  std::vector<int> widths = full;
  if (fullSum <= available) {
    widths.back() += available - fullSum;
  } else if (leastSum <= available) {
    // Share what is left above the contents by each header's excess.
    const int room = available - leastSum, excess = fullSum - leastSum;
    int given = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
      const int extra = static_cast<int>(int64_t{full[i] - least[i]} * room / excess);
      widths[i] = least[i] + extra;
      given += widths[i];
    }
    widths.back() += available - given;
  } else {
    // The last columns give way first, down to a few pixels each: the
    // first ones (a name, an ID) stay whole as long as they can, and a
    // verdict cut short is whole in its tooltip.
    widths = least;
    int over = leastSum - available;
    for (size_t i = widths.size(); i-- > 0 && over > 0;) {
      const int give = std::min(over, std::max(0, widths[i] - 2 * cellPadding));
      widths[i] -= give;
      over -= give;
    }
    if (over > 0) {  // even so too wide: all shrink alike
      const int sum = available + over;
      int given = 0;
      for (int& width : widths) {
        width = static_cast<int>(int64_t{width} * available / sum);
        given += width;
      }
      widths.back() += available - given;
    }
  }
  return widths;
}

}  // namespace xj
