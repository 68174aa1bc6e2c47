// The roster list's answers to the list view: a row's tip holds every
// column whole, since a narrow window cuts the last columns first.
#include <gtest/gtest.h>

#include "base/wide_win32.h"
#include "shell/roster_list_win32.h"

namespace xj {
namespace {

// A list view of the program's roster style, not shown.
HWND MakeList(int width, int height) {
  return CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT | RosterList::kStyle, 0, 0, width, height, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(RosterList, ARowsTipHoldsEveryColumnWholeALineEach) {
  HWND list = MakeList(200, 100);
  ASSERT_TRUE(list);
  RosterList roster;
  roster.Attach(list, 96);
  roster.Replace({{"1", "欧阳娜娜", "女", "32010220120101007X"}, {"2", "王浩", "男", "320102201201010088"}});
  roster.SetStatus(0, PhotoStatus::kQualified);
  roster.SetPhotoCheck(0, "头部偏上、背景不纯");

  const auto tip = [&](int row) {
    wchar_t text[512] = L"(untouched)";
    NMLVGETINFOTIPW ask{};
    ask.hdr = {list, 0, LVN_GETINFOTIPW};
    ask.pszText = text;
    ask.cchTextMax = static_cast<int>(std::size(text));
    ask.iItem = row;
    LRESULT result = 1;
    EXPECT_TRUE(roster.Answer(ask.hdr, result));
    return Narrow(text);
  };
  EXPECT_EQ(tip(0),
            "序号：1\r\n姓名：欧阳娜娜\r\n性别：女\r\n身份证号码：32010220120101007X\r\n"
            "生成照片情况：合格（需检查）\r\n照片检查：头部偏上、背景不纯");
  // Neither saved nor checked yet: the empty columns are left out.
  EXPECT_EQ(tip(1), "序号：2\r\n姓名：王浩\r\n性别：男\r\n身份证号码：320102201201010088");
  DestroyWindow(list);
}

// At the design size the last headers give way to the cells; the ones cut
// short show whole in a tip, and none is left once the list is wide.
TEST(RosterList, HeadersCutShortShowWholeInATip) {
  HWND list = MakeList(368, 336);
  ASSERT_TRUE(list);
  RosterList roster;
  roster.Attach(list, 96);
  const std::vector<std::string> cut = roster.HeadersWithTips();
  EXPECT_FALSE(cut.empty());
  for (const std::string& header : cut)
    EXPECT_TRUE(header == "性别" || header == "生成照片情况" || header == "照片检查") << header;
  SetWindowPos(list, nullptr, 0, 0, 900, 336, SWP_NOMOVE | SWP_NOZORDER);
  roster.FitColumns(96);
  EXPECT_TRUE(roster.HeadersWithTips().empty());
  DestroyWindow(list);
}

}  // namespace
}  // namespace xj
