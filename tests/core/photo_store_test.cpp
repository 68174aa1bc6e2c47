#include "roster/photo_store.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

// Names that would write outside the photo folder, or nowhere, are refused.
TEST(FileNameFault, RefusesWhatCannotNameAFileOfItsOwn) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"110101200901010011.jpg", false}, {"张三110101200901010011.jpg", false}, {"금한1101.jpg", false},
      {"CONSOLE.jpg", false},            {"COM0.jpg", false},                   {"..\\..\\逃逸.jpg", true},
      {"a/b.jpg", true},                 {"1101*?.jpg", true},                  {"CON.jpg", true},
      {"con.zip", true},                 {"LPT9.jpg", true},                    {"NUL .jpg", true},
      {"..", true},                      {".", true},                           {"name.", true},
      {"name ", true},                   {"tab\t.jpg", true},                  {"", true},
      // Devices Windows also knows by a superscript digit, and the console's own.
      {"COM¹.jpg", true},                {"lpt³.zip", true},                    {"CONIN$.jpg", true},
      {"conout$", true},                 {"COM⁴.jpg", false},                   {"COM10.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameFault(c.name).has_value(), c.refused) << '"' << c.name << '"';
}

}  // namespace
}  // namespace xj
