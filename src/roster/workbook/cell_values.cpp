/*
 * Turns the values that workbook formats store into sheet values. It recognises date number
 * formats by their text or their built-in number, turns stored serial numbers into date cells,
 * maps error texts to codes, and parses numbers, ISO 8601 dates and durations. Dates become day
 * counts from 1899-12-30. IsoDurationDays parses each of its parts with ParseNumber.
 */
#include "roster/workbook/cell_values.h"

#include <charconv>
#include <cmath>

namespace xj {

bool IsDateFormatText(std::string_view format) {
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"') {
      // A quoted run is skipped whole, and the loop's ++i steps past the closing quote; an
      // unclosed quote means the format is not a date.
      i = format.find('"', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after a backslash, underscore or asterisk is skipped, so "\d" or "*y" adds
      // no field.
      ++i;
    } else if (c == '[') {
      const size_t close = format.find(']', i);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = format.substr(i + 1, close - i - 1);
      // "[h]:mm" counts as a time here, while "[Red]" is skipped whole, so its 'd' never reaches
      // the field test below.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
      i = close;
    } else if (std::string_view("dDmMyYhHsS").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool IsBuiltInDateFormat(uint32_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

CellValue SerialCell(double number, bool isDate, bool date1904) {
  CellValue value{.kind = CellValue::Kind::kNumber, .number = number};
  // NaN fails both comparisons, so it stays a number.
  if (!isDate || !(number >= 0 && number < 2958466)) return value;
  value.kind = CellValue::Kind::kDate;
  if (date1904) {
    // Serial 0 in the 1904 system becomes 1462, which is DaysFromCivil(1904, 1, 1) on the
    // 1899-12-30 count.
    value.number = number + 1462;
  } else if (number >= 1 && number < 60) {
    // Serial 1 becomes 2, which is 1900-01-01 counted from 1899-12-30; serials from 60 on need no
    // shift.
    value.number = number + 1;  // the sheet counts a 29 February 1900 that never was
  }
  return value;
}

std::optional<uint8_t> ErrorCode(std::string_view text) {
  static constexpr struct {
    std::string_view text;
    uint8_t code;
  } kErrors[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
                 {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};
  for (const auto& e : kErrors)
    if (e.text == text) return e.code;
  return std::nullopt;
}

namespace {

// Digits at `at`, exactly `count` of them.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1899-12-30 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from March so that a leap day falls last. Tracing 1899-12-30 gives era 4,
  // dayOfEra 109511 and a result of 0.
  year -= month <= 2;
  // Floors the division for negative years.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 693899;  // 0000-03-01 is day 0 of the count above
}

}  // namespace

std::optional<double> IsoDateSerial(std::string_view text) {
  int year, month, day;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
      text[7] != '-' || !Digits(text, 8, 2, day))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  double serial = static_cast<double>(DaysFromCivil(year, month, day));
  if (text.size() == 10) return serial;
  // Seconds default to 0 for the "HH:MM" form.
  int hour, minute, second = 0;
  if (text[10] != 'T' || !Digits(text, 11, 2, hour) || text.size() < 16 || text[13] != ':' ||
      !Digits(text, 14, 2, minute))
    return std::nullopt;
  double fraction = 0;
  if (text.size() > 16) {
    if (text[16] != ':' || !Digits(text, 17, 2, second)) return std::nullopt;
    std::string_view rest = text.substr(19);
    if (!rest.empty() && rest.front() == '.') {
      // In ".5Z" the digits are "5", which leaves the fraction at 0.5 and rest at "Z".
      const auto digits = rest.substr(1, rest.find_first_not_of("0123456789", 1) - 1);
      double scale = 0.1;
      for (const char c : digits) {
        fraction += (c - '0') * scale;
        scale /= 10;
      }
      rest.remove_prefix(1 + digits.size());
    }
    // Only a trailing "Z" is accepted; an offset such as "+01:00" gives nullopt.
    if (!rest.empty() && rest != "Z") return std::nullopt;
  }
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // "2023-03-15T12:00" gives the date's serial plus 0.5.
  return serial + (hour * 3600 + minute * 60 + second + fraction) / 86400;
}

std::optional<double> IsoDurationDays(std::string_view text) {
  if (text.substr(0, 2) != "PT") return std::nullopt;
  text.remove_prefix(2);
  double seconds = 0;
  bool any = false;
  while (!text.empty()) {
    const size_t unitAt = text.find_first_of("HMS");
    // "PT1H30M" gives 3600 + 1800 = 5400 seconds, or 0.0625 days. A unit with no number before it,
    // or digits with no unit after them, gives nullopt.
    if (unitAt == 0 || unitAt == std::string_view::npos) return std::nullopt;
    const auto number = ParseNumber(text.substr(0, unitAt));
    if (!number || *number < 0) return std::nullopt;
    seconds += *number * (text[unitAt] == 'H' ? 3600 : text[unitAt] == 'M' ? 60 : 1);
    text.remove_prefix(unitAt + 1);
    any = true;
  }
  // "PT" with nothing after it is not a duration.
  if (!any) return std::nullopt;
  return seconds / 86400;
}

std::optional<double> ParseNumber(std::string_view text) {
  // from_chars takes no leading '+', so it is dropped here. The isfinite check below rejects "inf"
  // and "nan", which from_chars accepts.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace xj
