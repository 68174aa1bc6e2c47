// Workbooks of Excel 2007 and later (.xlsx, .xlsm): a ZIP of XML parts.
#pragma once
#include <optional>
#include <string>

#include "roster/workbook/sheet.h"
#include "roster/workbook/zip_parts.h"

namespace xj {

// nullopt when the container holds no readable workbook.
std::optional<RosterSheet> ReadOoxmlSheet(ZipParts& parts);

// The parts the roster is read from, found; empty when a part is absent.
// They are parsed as ReadOoxmlSheet parses them while it inflates them.
struct OoxmlParts {
  std::string workbook, sharedStrings, styles, worksheet;
};
std::optional<RosterSheet> ReadOoxmlParts(const OoxmlParts& parts);

}  // namespace xj
