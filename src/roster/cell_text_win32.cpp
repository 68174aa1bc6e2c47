#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include "base/wide_win32.h"
#include "roster/cell_text.h"

namespace xj {

std::string CellText(const CellValue& value) {
  VARIANT in;
  VariantInit(&in);
  switch (value.kind) {
    case CellValue::Kind::kEmpty: return {};
    case CellValue::Kind::kText: return value.text;
    case CellValue::Kind::kNumber:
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
