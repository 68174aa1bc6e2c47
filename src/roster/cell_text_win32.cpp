#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <cmath>
#include <string>

#include "base/wide_win32.h"
#include "roster/cell_text.h"

namespace xj {
namespace {

// A whole number from 0 to 15 digits reads as its digits in every locale:
// no sign, no separator, no exponent. The system's conversion costs some
// 14 us a cell under Wine, most of an import of a grade whose serial
// numbers are numbers.
bool IsPlainWholeNumber(double number) {
  return number >= 0 && number < 1e15 && !std::signbit(number) && number == std::floor(number);
}

}  // namespace

std::string CellText(const CellValue& value) {
  VARIANT in;
  VariantInit(&in);
  switch (value.kind) {
    case CellValue::Kind::kEmpty: return {};
    case CellValue::Kind::kText: return value.text;
    case CellValue::Kind::kNumber:
      if (IsPlainWholeNumber(value.number)) return std::to_string(static_cast<int64_t>(value.number));
      in.vt = VT_R8;
      in.dblVal = value.number;
      break;
    case CellValue::Kind::kDate:
      in.vt = VT_DATE;
      in.date = value.number;
      break;
    case CellValue::Kind::kBoolean:
      in.vt = VT_BOOL;
      in.boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case CellValue::Kind::kError:
      // A spreadsheet hands an error cell out as error 2000 + its code.
      in.vt = VT_ERROR;
      in.scode = static_cast<SCODE>(0x800A0000u | (2000u + value.error));
      break;
  }
  VARIANT out;
  VariantInit(&out);
  std::string text;
  if (SUCCEEDED(VariantChangeType(&out, &in, 0, VT_BSTR))) text = Narrow({out.bstrVal, SysStringLen(out.bstrVal)});
  VariantClear(&out);
  return text;
}

}  // namespace xj
