#include "roster/template_rows.h"

#include <unordered_map>

#include "base/file_io.h"
#include "base/text.h"

namespace xj {
namespace {

// "1.10101200801011E+17": what a long number turns into as text.
bool IsExponentForm(std::string_view id) {
  const size_t e = id.find("E+");
  if (e == std::string_view::npos || e == 0 || e + 2 == id.size()) return false;
  const std::string_view mantissa = id.substr(0, e), exponent = id.substr(e + 2);
  const auto digitsOnly = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const size_t dot = mantissa.find('.');
  return digitsOnly(exponent) && (dot == std::string_view::npos ? digitsOnly(mantissa)
                                                                : dot == 1 && digitsOnly(mantissa.substr(0, 1)) &&
                                                                      digitsOnly(mantissa.substr(2)));
}

std::string RowName(size_t index) { return "第" + IntToText(static_cast<int64_t>(index) + 1) + "行"; }

}  // namespace

std::string FindTemplate(const std::string& directory) {
  for (const char* name : {"数据模板.xls", "数据模板.xlsx", "数据模板.xlsm", "数据模板.ods", "数据模板.csv"}) {
    std::string path = JoinPath(directory, name);
    if (FileExists(path)) return path;
  }
  return {};
}

void DropTrailingEmptyRows(std::vector<TemplateRow>& rows) {
  while (!rows.empty() && rows.back() == TemplateRow{}) rows.pop_back();
}

std::vector<std::string> IdWarnings(const std::vector<std::string>& ids) {
  std::vector<std::string> lines;
  // File names on Windows ignore case: "…123x" and "…123X" are one file.
  std::unordered_map<std::string, size_t> firstRow;
  firstRow.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    if (TrimBlanks(id).empty()) {
      lines.push_back(RowName(i) + "没有身份证号");
    } else if (IsExponentForm(id)) {
      lines.push_back(RowName(i) + "的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写");
    } else if (const auto [at, fresh] = firstRow.try_emplace(AsciiLower(id), i); !fresh) {
      lines.push_back(RowName(at->second) + "与" + RowName(i) + "的身份证号相同，两人的照片会是同一个文件");
    }
  }
  return lines;
}

std::string WarningText(const std::vector<std::string>& lines) {
  constexpr size_t kShown = 10;
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) text += (i ? "\r\n" : "") + lines[i];
  if (lines.size() > kShown) text += "\r\n……";
  return text;
}

}  // namespace xj
