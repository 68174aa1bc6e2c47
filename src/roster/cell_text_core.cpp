// The texts that the Windows conversion of automation values gives in a
// Chinese (PRC) user locale, for builds that have no such conversion.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "roster/cell_text.h"

namespace xj {
namespace {

// Fifteen significant digits, an exponent of at least two digits when the
// number needs one, and never "-0".
std::string NumberText(double number) {
  if (number == 0) return "0";
  // Whole numbers below 10^15 print as their digits either way; most
  // numbers in a roster are such, and this spares the general formatting.
  if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(number)).ptr;
    return std::string(digits, end);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.15G", number);
  return text;
}

// Days since 0000-03-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// The short date "yyyy/M/d" and the long time "H:mm:ss" of the locale.
// Which parts show is decided before rounding to the second: a date
// without a time of day shows only the date, day 0 only the time.
// Sheets hand out no dates before day 0.
std::string DateText(double date) {
  const double whole = std::floor(date);
  const bool showDate = whole != 0;
  const bool showTime = date != whole || !showDate;
  int64_t days = static_cast<int64_t>(whole);
  int64_t seconds = std::llround((date - whole) * 86400);
  if (seconds == 86400) {
    ++days;
    seconds = 0;
  }
  char text[48] = "";
  if (showDate) {
    int year, month, day;
    // 1899-12-30 is 693,899 days after 0000-03-01.
    CivilFromDays(days + 693899, year, month, day);
    std::snprintf(text, sizeof text, "%d/%d/%d", year, month, day);
  }
  std::string out = text;
  if (showTime) {
    std::snprintf(text, sizeof text, "%s%d:%02d:%02d", out.empty() ? "" : " ", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    out += text;
  }
  return out;
}

}  // namespace

std::string CellText(const CellValue& value) {
  switch (value.kind) {
    case CellValue::Kind::kText: return value.text;
    case CellValue::Kind::kNumber: return NumberText(value.number);
    case CellValue::Kind::kDate: return DateText(value.number);
    case CellValue::Kind::kBoolean: return value.boolean ? "-1" : "0";
    case CellValue::Kind::kEmpty:
    case CellValue::Kind::kError:  // error values have no text form
      break;
  }
  return {};
}

}  // namespace xj
