#include "roster/workbook/delimited.h"

#include <string>

namespace xj {
namespace {

// Tab, comma or semicolon: whichever the first line has most of outside
// quotes, tab first on a tie.
char FindDelimiter(std::string_view text) {
  size_t tabs = 0, commas = 0, semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    tabs += c == '\t';
    commas += c == ',';
    semicolons += c == ';';
  }
  if (tabs >= commas && tabs >= semicolons && tabs > 0) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

}  // namespace

std::optional<RosterSheet> ReadDelimitedSheet(std::string_view text) {
  const char delimiter = FindDelimiter(text);
  SheetBuilder builder;
  int64_t row = 0, column = 0;
  std::string field;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && row < kMaxSheetRows) {
    field.clear();
    if (text[i] == '"') {
      // Quoted: doubled quotes are one, line breaks belong to the field;
      // anything after the closing quote up to the delimiter is kept too.
      ++i;
      while (i < n) {
        const size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) {
          field.append(text.substr(i));
          i = n;
          break;
        }
        field.append(text.substr(i, quote - i));
        i = quote + 1;
        if (i < n && text[i] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
    }
    const size_t end = text.find_first_of(delimiter == '\t' ? std::string_view("\t\r\n") :
                                          delimiter == ';' ? std::string_view(";\r\n") : std::string_view(",\r\n"), i);
    const size_t stop = end == std::string_view::npos ? n : end;
    field.append(text.substr(i, stop - i));
    builder.Put(row, column, std::move(field));
    i = stop;
    if (i == n) break;
    if (text[i] == delimiter) {
      ++i;
      ++column;
      continue;
    }
    // A line break: CR LF, LF or CR alone.
    i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
    ++row;
    column = 0;
  }
  return builder.Finish();
}

}  // namespace xj
