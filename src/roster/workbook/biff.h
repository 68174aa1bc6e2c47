// Workbooks of Excel 97-2003 (BIFF8) and the older BIFF5, in compound
// files.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "roster/workbook/sheet.h"

namespace xj {

// nullopt for anything else, an encrypted workbook or a damaged file.
std::optional<RosterSheet> ReadBiffSheet(std::span<const uint8_t> file);

}  // namespace xj
