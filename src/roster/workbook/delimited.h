// Text files of rows: CSV, tab-separated text and Unicode text, already
// decoded to UTF-8. Every cell keeps its text exactly as written.
#pragma once
#include <optional>
#include <string_view>

#include "roster/workbook/sheet.h"

namespace xj {

std::optional<RosterSheet> ReadDelimitedSheet(std::string_view text);

}  // namespace xj
