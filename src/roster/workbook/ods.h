// OpenDocument spreadsheets (.ods): a ZIP whose content.xml holds the
// tables.
#pragma once
#include <optional>
#include <string_view>

#include "roster/workbook/sheet.h"
#include "roster/workbook/zip_parts.h"

namespace xj {

std::optional<RosterSheet> ReadOdsSheet(ZipParts& parts);

// From the document's content.xml alone.
std::optional<RosterSheet> ReadOdsContent(std::string_view contentXml);

}  // namespace xj
