// libFuzzer target: the XML Spreadsheet 2003 reader on any bytes, decoded as the program decodes them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "roster/workbook/xml2003.h"
#include "roster/workbook/text_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto sheet = xj::ReadXml2003Sheet(xj::DecodeText(text, xj::XmlEncoding(text)));
  if (sheet && sheet->rows.size() > static_cast<size_t>(sheet->usedRowCount - 1)) __builtin_trap();
  return 0;
}
