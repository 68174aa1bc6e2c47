// libFuzzer target: the .xlsx reader on its XML parts. The input is the
// workbook, shared strings, styles and worksheet parts separated by NUL
// bytes, so mutations reach the XML instead of dying on a ZIP checksum.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "roster/workbook/ooxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string* fields[] = {nullptr, nullptr, nullptr, nullptr};
  xj::OoxmlParts parts;
  fields[0] = &parts.workbook;
  fields[1] = &parts.sharedStrings;
  fields[2] = &parts.styles;
  fields[3] = &parts.worksheet;
  for (std::string* field : fields) {
    const size_t end = input.find('\0');
    field->assign(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const auto sheet = xj::ReadOoxmlParts(parts);
  if (sheet && sheet->rows.size() > static_cast<size_t>(sheet->usedRowCount - 1)) __builtin_trap();
  return 0;
}
