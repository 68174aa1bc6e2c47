/*
 * Reads the first Worksheet of an XML Spreadsheet 2003 document into a RosterSheet as SAX events
 * arrive. FirstTable keeps a cursor: Row and Cell Index attributes are 1-based and move it, while
 * Span and MergeAcross skip rows and columns. Each Data element's text is converted by its Type
 * and put at the current row and at the column where its Cell began. Elements outside the
 * spreadsheet namespace, Data inside a Comment and anything after the first Worksheet are ignored;
 * the end of that Worksheet calls Done so parsing stops.
 */
#include "roster/workbook/xml2003.h"

#include <algorithm>
#include <string>

#include "roster/cell_text.h"
#include "roster/workbook/cell_values.h"
#include "roster/workbook/xml_events.h"

namespace xj {
namespace {

constexpr std::string_view kSpreadsheet = "urn:schemas-microsoft-com:office:spreadsheet";

// Attributes are written with the ss: prefix or, now and then, without.
std::string_view Attribute(std::span<const XmlAttribute> attributes, std::string_view local) {
  for (const auto& a : attributes)
    if (a.local == local && (a.uri == kSpreadsheet || a.uri.empty())) return a.value;
  return {};
}

std::optional<int64_t> Count(std::span<const XmlAttribute> attributes, std::string_view local) {
  const auto value = ParseNumber(Attribute(attributes, local));
  if (!value || *value < 0) return std::nullopt;
  // Capped at kMaxSheetRows so that Index="1e30" cannot overflow the int64 arithmetic; a negative
  // or unparsable value gives nullopt.
  return static_cast<int64_t>(std::min<double>(*value, kMaxSheetRows));
}

class FirstTable : public XmlHandler {
 public:
  void Start(std::string_view uri, std::string_view local, std::span<const XmlAttribute> a) override {
    if (uri != kSpreadsheet) return;
    if (local == "Worksheet") {
      ++worksheets_;
    } else if (worksheets_ != 1) {
      return;
    } else if (local == "Comment") {
      ++hidden_;
    } else if (local == "Row") {
      // Index="3" puts the row at 2; without an Index the running row is kept.
      if (const auto index = Count(a, "Index"); index && *index >= 1) row_ = *index - 1;
      // Span="N" makes the row cover N+1 rows; the skip is applied when the Row ends.
      rowSpan_ = Count(a, "Span").value_or(0);
      column_ = 0;
    } else if (local == "Cell") {
      if (const auto index = Count(a, "Index"); index && *index >= 1) column_ = *index - 1;
      // The cell's own column is kept before column_ moves past merged columns: Index="2"
      // MergeAcross="2" stores at column 1, and the next cell goes to column 4.
      cellColumn_ = column_;
      column_ += 1 + Count(a, "MergeAcross").value_or(0);
    } else if (local == "Data" && hidden_ == 0) {
      inData_ = true;
      type_ = Attribute(a, "Type");
      text_.clear();
    }
  }
  void End(std::string_view uri, std::string_view local) override {
    if (uri != kSpreadsheet || worksheets_ != 1) return;
    if (local == "Worksheet") {
      Done();
    } else if (local == "Comment") {
      --hidden_;
    } else if (local == "Row") {
      // Capped so that repeated large spans cannot overflow.
      row_ = std::min<int64_t>(row_ + 1 + rowSpan_, int64_t{1} << 40);
    } else if (local == "Data" && inData_) {
      inData_ = false;
      Store();
    }
  }
  void Text(std::string_view text) override {
    // The parser may split one text run over several calls.
    if (inData_) text_ += text;
  }

  RosterSheet Finish() { return builder_.Finish(); }

 private:
  void Store() {
    // Text is the default, so a Number whose text fails to parse stays text.
    CellValue value{.kind = CellValue::Kind::kText, .text = text_};
    if (type_ == "Number") {
      const auto number = ParseNumber(text_);
      if (number) value = {.kind = CellValue::Kind::kNumber, .number = *number};
    } else if (type_ == "DateTime") {
      // The format counts days as the sheet does: a time alone is on day
      // 0, 1899-12-31, and 29 February 1900 is a day.
      if (auto serial = IsoDateSerial(text_)) value = SerialCell(*serial < 61 ? *serial - 1 : *serial, true, false);
    } else if (type_ == "Boolean") {
      // Only "1" and "true" are true.
      value = {.kind = CellValue::Kind::kBoolean, .boolean = text_ == "1" || text_ == "true"};
    } else if (type_ == "Error") {
      // Error text that ErrorCode does not know still yields an error cell, with a fixed fallback
      // code.
      value = {.kind = CellValue::Kind::kError, .error = ErrorCode(text_).value_or(0x0F)};
    }
    builder_.Put(row_, cellColumn_, CellText(value));
  }

  SheetBuilder builder_;
  int worksheets_ = 0, hidden_ = 0;
  int64_t row_ = 0, rowSpan_ = 0, column_ = 0, cellColumn_ = 0;
  bool inData_ = false;
  std::string type_, text_;
};

}  // namespace

std::optional<RosterSheet> ReadXml2003Sheet(std::string_view text) {
  FirstTable table;
  // ParseXml also succeeds when the handler called Done, even if the rest of the document is
  // malformed.
  if (!ParseXml(text, table)) return std::nullopt;
  return table.Finish();
}

}  // namespace xj
