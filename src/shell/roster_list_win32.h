// The roster list view: an owner-data list over the roster the program
// holds. Filling it costs nothing per row; it asks for the texts of the
// rows it draws.
#pragma once
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "roster/roster.h"
#include "shell/main_window_layout.h"

namespace xj {

class RosterList {
 public:
  // The list must have been created with this style among its own.
  static constexpr DWORD kStyle = LVS_OWNERDATA;

  // Takes the list over: its style, and its columns as RosterColumns
  // heads them, fitted at the list's DPI.
  void Attach(HWND list, int dpi);
  // Every column sized again to what it holds in the interface font at
  // `dpi`, side by side in the list's width, after the list's size or DPI
  // changed.
  void FitColumns(int dpi);
  // The headers cut short by their column, which show whole in a tip.
  std::vector<std::string> HeadersWithTips() const;

  int RowCount() const { return roster_.RowCount(); }
  // Empty for a row that does not exist.
  const std::string& Cell(int row, int column) const { return roster_.Cell(row, column); }
  const Roster& Students() const { return roster_; }

  // A new class: every row redrawn, none selected.
  void Replace(std::vector<TemplateRow> rows);
  // The photo status (生成照片情况) of student `row`, shown at once; a row
  // that does not exist changes nothing.
  void SetStatus(int row, PhotoStatus status);
  // The photo check's result (照片检查) of student `row`, shown at once.
  void SetPhotoCheck(int row, std::string_view result);
  // Runs `changes` on the roster's statuses, then redraws the list once.
  template <typename Changes>
  void ChangeStatuses(Changes changes) {
    changes(roster_);
    InvalidateRect(list_, nullptr, FALSE);
  }

  // The current student: the selected row, -1 when none.
  int CurrentRow() const;
  // Selects the row and gives it the focus mark; a row that does not
  // exist changes nothing.
  void SelectRow(int row);
  void ScrollIntoView(int row);
  // The row under a point given in `from`'s client coordinates; -1 when
  // the point is not over a row of the list.
  int RowAt(HWND from, POINT at) const;

  // Answers the list's questions about its rows (texts, type-to-find,
  // how the selected row is drawn);
  // true when `header` was one of them, with the answer in `result`.
  bool Answer(const NMHDR& header, LRESULT& result) const;
  // True when a LVN_ITEMCHANGED notification moved the focus mark to a row
  // that did not have it.
  static bool FocusMoved(const NMHDR& header);

 private:
  void TipCutHeaders(const std::vector<ColumnNeed>& needs, const std::vector<int>& widths, int dpi);
  HWND list_ = nullptr;
  HWND headerTips_ = nullptr;
  Roster roster_;
};

}  // namespace xj
