// What the workbook formats share about a cell's value: which number
// formats show dates, how a stored number becomes a date, error names.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "roster/cell_text.h"

namespace xj {

// Whether a number format shows a date or a time: it has a day, month,
// year, hour or second field outside quoted text, escapes and [colour]
// or [condition] sections; [h], [m] and [s] count as time fields.
bool IsDateFormatText(std::string_view format);

// Formats that a file refers to by number alone: 14 to 22 and 45 to 47
// everywhere, 27 to 36 and 50 to 58 in Chinese versions.
bool IsBuiltInDateFormat(uint32_t id);

// A stored number under a format that shows dates or not. Days before the
// first date or after 9999-12-31, and whatever is not a number at all,
// stay numbers.
CellValue SerialCell(double number, bool isDate, bool date1904);

// The error code of "#DIV/0!" and the other error texts; nullopt for
// anything else.
std::optional<uint8_t> ErrorCode(std::string_view text);

// Days since 1899-12-30 of an ISO 8601 date or date and time
// ("2023-03-15", "2023-03-15T13:45:00.000"); nullopt when it is none.
std::optional<double> IsoDateSerial(std::string_view text);

// Days of an ISO 8601 duration of hours, minutes and seconds
// ("PT13H45M00S"); nullopt when it is none.
std::optional<double> IsoDurationDays(std::string_view text);

// A number as the formats write it ("12", "-1.5", "3.2E+17"); nullopt
// when the text is no number.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace xj
