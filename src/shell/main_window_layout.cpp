#include "shell/main_window_layout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace xj {
namespace {
using K = ControlKind;

constexpr ControlSpec kControls[] = {
    {信息列表框, K::kListView, 8, 8, 368, 336, "", kNone},
    {画板1, K::kCanvas, 449, 8, 154, 189, "", kNone},
    {画板2, K::kCanvas, 182, 40, 16, 16, "", kHidden},
    // How 自动取景 framed the picture, between the preview and the slider.
    {取景结果标签, K::kLabel, 392, 208, 272, 14, "", kHidden},
    {滑块条1, K::kSlider, 392, 223, 272, 16, "", kNone},
    {标签4, K::kLabel, 385, 241, 280, 24, "当前学生：", kNone},
    {标签5, K::kLabel, 385, 265, 280, 24, "身份证号：", kNone},
    {导入模板, K::kButton, 386, 293, 64, 24, "导入模板", kNone},
    {选择照片, K::kButton, 457, 293, 64, 24, "选择照片", kNone},
    {保存照片, K::kButton, 529, 293, 64, 24, "保存照片", kNone},
    {一键检测, K::kButton, 600, 293, 64, 24, "一键检测", kNone},
    {制压缩包, K::kButton, 386, 320, 65, 24, "制压缩包", kDisabled},
    {清空照片, K::kButton, 457, 320, 64, 24, "清空照片", kNone},
    {批量导入, K::kButton, 529, 320, 64, 24, "批量导入", kDisabled},
    {关于软件, K::kButton, 600, 320, 64, 24, "关于软件", kNone},
    {分组框1, K::kGroupBox, 8, 349, 664, 147, "设置", kNone},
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
    {本地照片单选框, K::kRadio, 16, 422, 72, 24, "本地照片", kChecked},
    {摄像头拍照单选框, K::kRadio, 92, 422, 81, 24, "摄像头拍照", kNone},
    {公告, K::kLabel, 8, 501, 472, 24, "", kNone},
    {广告超级链接框, K::kLink, 488, 501, 184, 24, "", kHidden},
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

}  // namespace

std::span<const ControlSpec> MainWindowControls() { return kControls; }
std::span<const SliderSpec> MainWindowSliders() { return kSliders; }
std::span<const SpinSpec> MainWindowSpins() { return kSpins; }
std::span<const ListColumn> RosterColumns() { return kRosterColumns; }

std::vector<int> FitColumns(std::span<const ColumnNeed> needs, int available) {
  std::vector<int> full, least;
  for (const ColumnNeed& n : needs) {
    full.push_back(std::max(n.header + kListHeaderPadding, n.content + kListCellPadding));
    least.push_back(n.content + kListCellPadding);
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
    int given = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
      widths[i] = static_cast<int>(int64_t{least[i]} * available / leastSum);
      given += widths[i];
    }
    widths.back() += available - given;
  }
  return widths;
}

}  // namespace xj
