#include "shell/template_import_win32.h"

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "roster/template_rows.h"
#include "roster/workbook/workbook.h"
#include "settings/settings_keys.h"
#include "shell/control_ids.h"

namespace xj {

bool TemplateImport::Import(bool upperX) {
  const std::string path = FindTemplate(state_.runDirectory);
  if (path.empty()) {
    ShowMessage(window_, "未找到模板文件：数据模板.xls！", "信息：");
    return false;
  }
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    // It is there but cannot be read: another program holds it.
    ShowMessage(window_, "模板文件：数据模板.xls 正被其他程序使用，请关闭该程序后再导入。", "信息：");
    return false;
  }
  auto sheet = bytes ? ReadRosterSheet(ByteSpan(*bytes)) : std::nullopt;
  if (!sheet) {
    // Checked before anything is cleared: the roster stays as it was.
    ShowMessage(window_, "无法读取模板文件：数据模板.xls！请用电子表格软件将它另存为“Excel 97-2003 工作簿”后再导入。",
                "信息：");
    return false;
  }

  ImportedRows imported = ReadRosterRows(*sheet);
  if (upperX) UpperFirstXOfIds(imported.rows);
  roster_.Replace(std::move(imported.rows));
  roster_.SelectRow(TextToInt(settings_.ReadValue(keys::k位置设置, keys::k当前位置)));
  roster_.ScrollIntoView(TextToInt(settings_.ReadValue(keys::k位置设置, keys::k当前位置)));
  // The roster stays imported; the teacher learns what to mend.
  if (!imported.warnings.empty()) ShowMessage(window_, WarningText(imported.warnings), "提示：");
  return true;
}

}  // namespace xj
