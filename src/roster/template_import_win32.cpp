#include "roster/template_import_win32.h"

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "roster/id_number.h"
#include "roster/template_rows.h"
#include "roster/workbook_reader.h"

namespace xj {

void TemplateImport::Import() {
  const std::string path = JoinPath(state_.runDirectory, "数据模板.xls");
  if (!FileExists(path)) {
    ShowMessage(window_, "未找到模板文件：数据模板.xls！", "信息：");
    return;
  }
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    // It is there but cannot be read: another program holds it.
    ShowMessage(window_, "模板文件：数据模板.xls 正被其他程序使用，请关闭该程序后再导入。", "信息：");
    return;
  }
  auto sheet = bytes ? ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}) : std::nullopt;
  if (!sheet) {
    // Checked before anything is cleared: the roster stays as it was.
    ShowMessage(window_, "无法读取模板文件：数据模板.xls！请用电子表格软件将它另存为“Excel 97-2003 工作簿”后再导入。",
                "信息：");
    return;
  }

  DropTrailingEmptyRows(sheet->rows);
  const bool upperX = IsChecked(GetDlgItem(window_, 大写X选择框));
  std::vector<std::string> ids;
  ids.reserve(sheet->rows.size());
  // One repaint for the whole import: under Wine, selecting a row of a
  // long list with its redraw on costs as much as filling it. Scrolling
  // waits for the redraw, without which the list does not move.
  roster_.Fill([&](RosterList& list) {
    list.Clear();
    for (size_t i = 0; i < sheet->rows.size(); ++i) {
      const auto& cells = sheet->rows[i];
      const int row = list.AppendRow(static_cast<int>(i) + 1, cells[0]);
      list.SetCell(row, k姓名, cells[1]);
      list.SetCell(row, k性别, cells[2]);
      ids.push_back(upperX ? UpperFirstX(cells[3]) : cells[3]);
      list.SetCell(row, k身份证号码, ids.back());
    }
    list.SelectRow(TextToInt(settings_.ReadValue(keys::k位置设置, keys::k当前位置)));
  });
  roster_.ScrollIntoView(TextToInt(settings_.ReadValue(keys::k位置设置, keys::k当前位置)));

  // The roster stays imported; the teacher learns what to mend.
  const auto warnings = IdWarnings(ids);
  if (!warnings.empty()) ShowMessage(window_, WarningText(warnings), "提示：");
}

}  // namespace xj
