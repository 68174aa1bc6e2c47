// libFuzzer target: the roster from any bytes, seeded with ZIP containers (every workbook read whole, the parts within their limits).
#include <cstddef>
#include <cstdint>

#include "roster/workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto sheet = xj::ReadRosterSheet({data, size});
  if (sheet && sheet->rows.size() > static_cast<size_t>(sheet->usedRowCount - 1)) __builtin_trap();
  return 0;
}
