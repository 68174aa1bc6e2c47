// The roster list view: one row per student, five text columns.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace xj {

enum RosterColumn { k序号 = 0, k姓名 = 1, k性别 = 2, k身份证号码 = 3, k生成照片情况 = 4 };

class RosterList {
 public:
  void Attach(HWND list) { list_ = list; }

  int RowCount() const;
  // Inserts a row holding `text` in column 0; a position at or past the
  // end appends. Returns the new row's index.
  int AppendRow(int position, std::string_view text);
  void SetCell(int row, int column, std::string_view text);
  // Empty for a row that does not exist.
  std::string Cell(int row, int column) const;
  void Clear();
  // Selects the row and gives it the focus mark; a row that does not
  // exist changes nothing.
  void SelectRow(int row);
  void ScrollIntoView(int row);
  int SelectedRow() const;

  // Runs many changes with one repaint at the end.
  template <typename Changes>
  void Fill(Changes changes) {
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    changes(*this);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }

  // True when a LVN_ITEMCHANGED notification moved the focus mark to a row
  // that did not have it.
  static bool FocusMoved(const NMHDR& header);

 private:
  HWND list_ = nullptr;
};

}  // namespace xj
