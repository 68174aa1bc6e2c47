#include "roster/id_number.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

TEST(IdNumberTest, UpperCasesOnlyTheFirstX) {
  const struct {
    const char* id;
    const char* upper;
  } cases[] = {
      {"11010120080101123x", "11010120080101123X"},
      {"11010120080101123X", "11010120080101123X"},
      {"12X45x", "12X45x"},  // the first match is already upper case
      {"1x2x", "1X2x"},
      {"", ""},
      {"110101200801011234", "110101200801011234"},
      // 亁 is 0x81 0x78 in GBK: its second byte is an "x" there, never here.
      {"亁12x", "亁12X"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperFirstX(c.id), c.upper) << c.id;
}

}  // namespace
}  // namespace xj
