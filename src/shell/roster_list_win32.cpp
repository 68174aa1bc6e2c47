#include "shell/roster_list_win32.h"

#include <algorithm>

#include "base/dpi.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "shell/main_window_layout.h"

namespace xj {
namespace {

void CopyText(std::string_view utf8, wchar_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  const std::wstring wide = Widen(utf8);
  const size_t n = std::min(wide.size(), static_cast<size_t>(capacity - 1));
  wide.copy(out, n);
  out[n] = L'\0';
}

// Type-to-find: the next row from `start` on, wrapping round, whose first
// column begins with (or, without LVFI_PARTIAL, is) the typed text,
// ignoring the case of ASCII letters.
int FindRow(const Roster& roster, const LVFINDINFOW& find, int start) {
  if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz) return -1;
  const std::string wanted = Narrow(find.psz);
  const int rows = roster.RowCount();
  for (int i = 0; i < rows; ++i) {
    const int row = (std::max(start, 0) + i) % rows;
    const std::string& text = roster.Cell(row, k序号);
    const bool match = (find.flags & LVFI_PARTIAL) ? AsciiEqualNoCase(text.substr(0, wanted.size()), wanted)
                                                   : AsciiEqualNoCase(text, wanted);
    if (match) return row;
    if (!(find.flags & LVFI_WRAP) && row == rows - 1) break;
  }
  return -1;
}

}  // namespace

void RosterList::Attach(HWND list, int dpi) {
  list_ = list;
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
  // A width makes the tip keep its lines.
  SendMessageW(ListView_GetToolTips(list), TTM_SETMAXTIPWIDTH, 0, Scaled(400, dpi));
  int index = 0;
  for (const ListColumn& c : RosterColumns()) {
    std::wstring header = Widen(c.header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = header.data();
    ListView_InsertColumn(list, index++, &column);
  }
  FitColumns(dpi);
}

void RosterList::FitColumns(int dpi) {
  // Sized to what they hold in the list's own font, side by side beside
  // the vertical scroll bar, so nothing needs scrolling sideways.
  std::vector<ColumnNeed> needs;
  HDC dc = GetDC(list_);
  HGDIOBJ old = SelectObject(dc, InterfaceFont(dpi));
  const auto width = [dc](const char* utf8) {
    const std::wstring text = Widen(utf8);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  for (const ListColumn& c : RosterColumns()) needs.push_back({width(c.header), width(c.widest)});
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
  RECT inside{};
  GetClientRect(list_, &inside);
  // The scroll bar's width at the list's DPI comes with the list's own
  // metrics: the client area already lacks it when the bar shows.
  const bool barShown = GetWindowLongPtrW(list_, GWL_STYLE) & WS_VSCROLL;
  const int available = inside.right - (barShown ? 0 : GetSystemMetrics(SM_CXVSCROLL));
  const std::vector<int> widths = xj::FitColumns(needs, available, dpi);
  for (size_t i = 0; i < widths.size(); ++i) ListView_SetColumnWidth(list_, static_cast<int>(i), widths[i]);
  TipCutHeaders(needs, widths, dpi);
}

void RosterList::TipCutHeaders(const std::vector<ColumnNeed>& needs, const std::vector<int>& widths, int dpi) {
  HWND header = ListView_GetHeader(list_);
  if (!headerTips_) {
    headerTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                  0, 0, 0, list_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  TTTOOLINFOW tool{sizeof tool};
  tool.hwnd = header;
  for (size_t i = 0; i < widths.size(); ++i) {
    tool.uId = i;
    SendMessageW(headerTips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (needs[i].header + Scaled(kListHeaderPadding, dpi) <= widths[i]) continue;
    std::wstring text = Widen(RosterColumns()[i].header);
    tool.uFlags = TTF_SUBCLASS;
    tool.lpszText = text.data();
    Header_GetItemRect(header, static_cast<int>(i), &tool.rect);
    SendMessageW(headerTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

std::vector<std::string> RosterList::HeadersWithTips() const {
  std::vector<std::string> tipped;
  const int count = static_cast<int>(SendMessageW(headerTips_, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[80] = L"";
    TTTOOLINFOW tool{sizeof tool};
    tool.lpszText = text;
    if (SendMessageW(headerTips_, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool))) tipped.push_back(Narrow(text));
  }
  return tipped;
}

void RosterList::Replace(std::vector<TemplateRow> rows) {
  // Only the selection and the focus mark belong to the old rows. Deleting
  // them all made Wine's list work out its scrolling twice over, some
  // 20-30 ms of every import after the first.
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  roster_.Replace(std::move(rows));
  ListView_SetItemCountEx(list_, roster_.RowCount(), 0);
}

void RosterList::SetStatus(int row, PhotoStatus status) {
  if (roster_.SetStatus(row, status)) ListView_RedrawItems(list_, row, row);
}

void RosterList::SetPhotoCheck(int row, std::string_view result) {
  if (roster_.SetPhotoCheck(row, result)) ListView_RedrawItems(list_, row, row);
}

int RosterList::CurrentRow() const { return ListView_GetNextItem(list_, -1, LVNI_SELECTED); }

void RosterList::SelectRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void RosterList::ScrollIntoView(int row) { ListView_EnsureVisible(list_, row, FALSE); }

int RosterList::RowAt(HWND from, POINT at) const {
  MapWindowPoints(from, list_, &at, 1);
  RECT inside{};
  GetClientRect(list_, &inside);
  if (!PtInRect(&inside, at)) return -1;
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row = ListView_SubItemHitTest(list_, &hit);
  return row >= 0 && row < RowCount() && (hit.flags & LVHT_ONITEM) ? row : -1;
}

bool RosterList::Answer(const NMHDR& header, LRESULT& result) const {
  if (header.code == LVN_GETDISPINFOW) {
    auto& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
    if (item.mask & LVIF_TEXT) CopyText(roster_.Cell(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
    result = 0;
    return true;
  }
  // The whole row, a line for each column: a narrow window cuts the last
  // columns first, and the photo check's findings are often longer still.
  if (header.code == LVN_GETINFOTIPW) {
    auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
    std::string text;
    int column = 0;
    for (const ListColumn& c : RosterColumns()) {
      const std::string& cell = roster_.Cell(tip.iItem, column++);
      if (cell.empty()) continue;
      if (!text.empty()) text += "\r\n";
      text += std::string(c.header) + "：" + cell;
    }
    CopyText(text, tip.pszText, tip.cchTextMax);
    result = 0;
    return true;
  }
  // The selected row in the system's selection colours whether or not the
  // list has the focus: the list's own grey for an unfocused selection is
  // too faint to show which child a photo goes to.
  if (header.code == NM_CUSTOMDRAW) {
    auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    result = CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) result = CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
        ListView_GetItemState(list_, static_cast<int>(draw.nmcd.dwItemSpec), LVIS_SELECTED)) {
      draw.nmcd.uItemState &= ~CDIS_SELECTED;
      draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
      draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    }
    return true;
  }
  if (header.code == LVN_ODFINDITEMW) {
    const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
    result = FindRow(roster_, find.lvfi, find.iStart);
    return true;
  }
  return false;
}

bool RosterList::FocusMoved(const NMHDR& header) {
  if (header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  return (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED);
}

}  // namespace xj
