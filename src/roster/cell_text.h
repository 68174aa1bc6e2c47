// A worksheet cell's value and the text it reads as: what a spreadsheet
// hands out as the cell's value, converted to text by the platform's
// standard conversion of automation values in the user's locale.
#pragma once
#include <cstdint>
#include <string>

namespace xj {

struct CellValue {
  enum class Kind { kEmpty, kText, kNumber, kDate, kBoolean, kError };
  Kind kind = Kind::kEmpty;
  std::string text;   // kText, UTF-8
  double number = 0;  // kNumber; kDate as days since 1899-12-30
  bool boolean = false;
  uint8_t error = 0;  // the sheet's error code, 0x07 for #DIV/0! and so on
};

// On Windows the system's own conversion (VariantChangeType to a string);
// elsewhere the same texts for a Chinese (PRC) user locale.
std::string CellText(const CellValue& value);

}  // namespace xj
