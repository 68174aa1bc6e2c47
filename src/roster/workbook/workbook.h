// The class roster from a workbook in any format a school's roster comes
// in, told apart by content, never by the file's name.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "roster/workbook/sheet.h"

namespace xj {

enum class WorkbookFormat {
  kUnknown,
  kBiff,       // compound file: Excel 97-2003, Excel 5/95
  kOoxml,      // ZIP with xl/workbook.xml: .xlsx, .xlsm
  kOds,        // ZIP with an OpenDocument spreadsheet
  kXml2003,    // XML Spreadsheet 2003
  kHtml,       // an HTML table
  kDelimited,  // CSV, tab-separated or Unicode text
};

WorkbookFormat DetectWorkbookFormat(std::span<const uint8_t> file);

// The first sheet's roster; nullopt for a file that is none of the
// formats, an encrypted workbook, a damaged or hostile file.
std::optional<RosterSheet> ReadRosterSheet(std::span<const uint8_t> file);

}  // namespace xj
