/*
 * Wraps the list-view control whose handle Attach stores, offering rows and cells as UTF-8 text
 * that is widened to UTF-16 for each insert or set and narrowed when read back. Reads and
 * selection check the row against RowCount, AppendRow clamps it, and Fill holds the repaint until
 * a whole batch of these calls is done.
 */
#include "roster/roster_list_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "base/wide_win32.h"

namespace xj {

int RosterList::RowCount() const { return ListView_GetItemCount(list_); }

int RosterList::AppendRow(int position, std::string_view text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Clamping keeps the index in range: -2 inserts at 0, and 99 on a three-row list inserts at 3.
  item.iItem = std::clamp(position, 0, RowCount());
  item.pszText = wide.data();
  return static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void RosterList::SetCell(int row, int column, std::string_view text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::string RosterList::Cell(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  // Doubles the buffer until the copied length n leaves room for the terminator: a 300-character
  // cell returns 255 in 256 slots, then 300 in 512.
  for (size_t size = 256;; size *= 2) {
    std::wstring buffer(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(size);
    const auto n = static_cast<size_t>(
        std::max<LRESULT>(SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)), 0));
    if (n + 1 < size) {
      buffer.resize(n);
      return Narrow(buffer);
    }
  }
}

void RosterList::Clear() { ListView_DeleteAllItems(list_); }

void RosterList::SelectRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void RosterList::ScrollIntoView(int row) { ListView_EnsureVisible(list_, row, FALSE); }

int RosterList::SelectedRow() const { return ListView_GetNextItem(list_, -1, LVNI_SELECTED); }

bool RosterList::FocusMoved(const NMHDR& header) {
  if (header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  return (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED);
}

}  // namespace xj
