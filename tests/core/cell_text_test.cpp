// One table for both builds: under Wine the texts come from the system's
// own conversion, natively from ours, so the two cannot drift apart.
#include "roster/cell_text.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

using Kind = CellValue::Kind;

struct CellTextCase {
  CellValue value;
  const char* text;
};

TEST(CellTextTest, ConvertsEveryKindOfValueAsTheSystemDoes) {
  const CellTextCase cases[] = {
      {{.kind = Kind::kEmpty}, ""},
      {{.kind = Kind::kText, .text = "张三 0012345"}, "张三 0012345"},
      {{.kind = Kind::kNumber, .number = 1.0}, "1"},
      {{.kind = Kind::kNumber, .number = 0.1}, "0.1"},
      {{.kind = Kind::kNumber, .number = -12.5}, "-12.5"},
      {{.kind = Kind::kNumber, .number = -0.0}, "0"},
      {{.kind = Kind::kNumber, .number = 1.0 / 3}, "0.333333333333333"},
      {{.kind = Kind::kNumber, .number = 123456789012345.0}, "123456789012345"},
      // An 18-digit ID stored as a number keeps 15 digits.
      {{.kind = Kind::kNumber, .number = 110101200801011234.0}, "1.10101200801011E+17"},
      {{.kind = Kind::kNumber, .number = 1234567890123456.0}, "1.23456789012346E+15"},
      {{.kind = Kind::kNumber, .number = 1e15}, "1E+15"},
      {{.kind = Kind::kNumber, .number = 0.0001}, "0.0001"},
      {{.kind = Kind::kNumber, .number = 1e-5}, "1E-05"},
      {{.kind = Kind::kDate, .number = 45000}, "2023/3/15"},
      {{.kind = Kind::kDate, .number = 2}, "1900/1/1"},
      {{.kind = Kind::kDate, .number = 45000.5}, "2023/3/15 12:00:00"},
      {{.kind = Kind::kDate, .number = 36526 + 13.0 / 24 + 45.0 / 1440}, "2000/1/1 13:45:00"},
      {{.kind = Kind::kDate, .number = 0.5}, "12:00:00"},
      {{.kind = Kind::kDate, .number = 2958465}, "9999/12/31"},
      {{.kind = Kind::kBoolean, .boolean = true}, "-1"},
      {{.kind = Kind::kBoolean, .boolean = false}, "0"},
      // Error values have no text form: the conversion refuses them.
      {{.kind = Kind::kError, .error = 0x07}, ""},
      {{.kind = Kind::kError, .error = 0x2A}, ""},
  };
  for (const CellTextCase& c : cases) EXPECT_EQ(CellText(c.value), c.text) << "number " << c.value.number;
}

}  // namespace
}  // namespace xj
