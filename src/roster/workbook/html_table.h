// The first table of an HTML document, already decoded to UTF-8: what
// web systems export under an .xls name.
#pragma once
#include <optional>
#include <string_view>

#include "roster/workbook/sheet.h"

namespace xj {

std::optional<RosterSheet> ReadHtmlSheet(std::string_view text);

}  // namespace xj
