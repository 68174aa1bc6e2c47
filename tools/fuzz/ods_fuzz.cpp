// libFuzzer target: the .ods reader on a document's content.xml.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "roster/workbook/ods.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto sheet = xj::ReadOdsContent({reinterpret_cast<const char*>(data), size});
  if (sheet && sheet->rows.size() > static_cast<size_t>(sheet->usedRowCount - 1)) __builtin_trap();
  return 0;
}
