// XML Spreadsheet 2003 documents, already decoded to UTF-8.
#pragma once
#include <optional>
#include <string_view>

#include "roster/workbook/sheet.h"

namespace xj {

std::optional<RosterSheet> ReadXml2003Sheet(std::string_view text);

}  // namespace xj
