/*
 * Reads the first table of an OpenDocument spreadsheet's content.xml into a RosterSheet by
 * reacting to XML start, end and text events. FirstTable counts table nesting depth, so only the
 * first top-level table is read. It walks that table's rows and cells with a running row and
 * column, each advanced by the element's repeat count. A cell's typed attributes become a
 * CellValue when it opens, and its shown text is gathered from paragraphs while it is open. On
 * close, the cell's text is stored over its whole repeated block through SheetBuilder.
 */
#include "roster/workbook/ods.h"

#include <algorithm>
#include <string>

#include "roster/cell_text.h"
#include "roster/workbook/cell_values.h"
#include "roster/workbook/xml_events.h"

namespace xj {
namespace {

constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
// LibreOffice's own extension marks error results.
constexpr std::string_view kCalcExt = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

std::string_view Attribute(std::span<const XmlAttribute> attributes, std::string_view uri, std::string_view local) {
  for (const auto& a : attributes)
    if (a.local == local && a.uri == uri) return a.value;
  return {};
}

// A missing, unparsable or below-1 count gives 1, and large claims are capped at kMaxSheetRows, so
// a repeat of "0" stays one cell while "16384" stays 16384.
int64_t Repeat(std::span<const XmlAttribute> attributes, std::string_view local) {
  const auto value = ParseNumber(Attribute(attributes, kTable, local));
  if (!value || *value < 1) return 1;
  return static_cast<int64_t>(std::min<double>(*value, kMaxSheetRows));
}

class FirstTable : public XmlHandler {
 public:
  void Start(std::string_view uri, std::string_view local, std::span<const XmlAttribute> a) override {
    if (uri == kTable && local == "table") {
      ++tables_;
      return;
    }
    // tables_ is 1 only inside the first top-level table. Inside a table nested in one of its
    // cells, only paragraph starts are noted, so the nested text joins the outer cell's text on
    // separate lines.
    if (tables_ != 1) {
      if (tables_ > 1 && inCell_ && uri == kText && local == "p") StartParagraph();
      return;
    }
    if (uri == kTable && local == "table-row") {
      rowRepeat_ = Repeat(a, "number-rows-repeated");
      column_ = 0;
    } else if (uri == kTable && (local == "table-cell" || local == "covered-table-cell")) {
      StartCell(a);
      covered_ = local == "covered-table-cell";
    } else if (inCell_ && uri == kOffice && local == "annotation") {
      ++hidden_;
    } else if (inCell_ && hidden_ == 0 && uri == kText) {
      if (local == "p") {
        StartParagraph();
      } else if (local == "s") {
        // A missing or invalid count gives one space and larger counts are capped at 1000, so
        // c="3" appends three spaces.
        const auto count = ParseNumber(Attribute(a, kText, "c"));
        text_.append(count && *count > 1 ? static_cast<size_t>(std::min(*count, 1000.0)) : 1, ' ');
      } else if (local == "tab") {
        text_ += '\t';
      } else if (local == "line-break") {
        text_ += '\n';
      }
    }
  }
  void End(std::string_view uri, std::string_view local) override {
    if (uri == kTable && local == "table") {
      if (--tables_ == 0) Done();
      return;
    }
    if (tables_ != 1) return;
    if (uri == kTable && local == "table-row") {
      // row_ moves past every repeated copy of the row: a row starting at 2 with
      // number-rows-repeated="5" leaves row_ at 7. The cap keeps the sum from overflowing.
      row_ = std::min<int64_t>(row_ + rowRepeat_, int64_t{1} << 40);
    } else if (uri == kTable && (local == "table-cell" || local == "covered-table-cell")) {
      EndCell();
    } else if (inCell_ && uri == kOffice && local == "annotation") {
      --hidden_;
    }
  }
  void Text(std::string_view text) override {
    if (inCell_ && hidden_ == 0 && inParagraph_) text_ += text;
  }

  RosterSheet Finish() { return builder_.Finish(); }

 private:
  // Paragraphs after the first in one cell are joined by a line break, so paragraphs "a" and "b"
  // give "a\nb".
  void StartParagraph() {
    if (paragraphs_++ > 0) text_ += '\n';
    inParagraph_ = true;
  }
  // Resets all per-cell state, then derives the value from the typed attributes. An unparsable
  // number, date or time leaves value_ at its default, while any unrecognised or missing
  // value-type is read as text.
  void StartCell(std::span<const XmlAttribute> a) {
    inCell_ = true;
    hidden_ = 0;
    paragraphs_ = 0;
    inParagraph_ = false;
    text_.clear();
    columnRepeat_ = Repeat(a, "number-columns-repeated");
    const std::string_view type = Attribute(a, kOffice, "value-type");
    value_ = {};
    if (Attribute(a, kCalcExt, "value-type") == "error") {
      value_.kind = CellValue::Kind::kError;
    } else if (type == "float" || type == "percentage" || type == "currency") {
      if (const auto number = ParseNumber(Attribute(a, kOffice, "value"))) value_ = {.kind = CellValue::Kind::kNumber, .number = *number};
    } else if (type == "date") {
      if (const auto serial = IsoDateSerial(Attribute(a, kOffice, "date-value")))
        value_ = {.kind = CellValue::Kind::kDate, .number = *serial};
    } else if (type == "time") {
      if (const auto days = IsoDurationDays(Attribute(a, kOffice, "time-value")))
        value_ = {.kind = CellValue::Kind::kDate, .number = *days};
    } else if (type == "boolean") {
      value_ = {.kind = CellValue::Kind::kBoolean, .boolean = Attribute(a, kOffice, "boolean-value") == "true"};
    } else {
      value_.kind = CellValue::Kind::kText;
      stringValue_ = Attribute(a, kOffice, "string-value");
      hasStringValue_ = !stringValue_.empty();
    }
  }
  void EndCell() {
    if (!inCell_) return;
    inCell_ = false;
    // Error cells take their code from the shown text, falling back to the default code when
    // ErrorCode does not recognise it.
    if (value_.kind == CellValue::Kind::kText) value_.text = hasStringValue_ ? stringValue_ : text_;
    if (value_.kind == CellValue::Kind::kError) value_.error = ErrorCode(text_).value_or(0x0F);
    // A cell hidden under a merged one shows nothing.
    if (!covered_) builder_.PutBlock(row_, column_, rowRepeat_, columnRepeat_, CellText(value_));
    // Covered cells still advance the column by their repeat count, which keeps later cells in
    // their places.
    column_ = std::min<int64_t>(column_ + columnRepeat_, int64_t{1} << 40);
  }

  SheetBuilder builder_;
  int tables_ = 0, hidden_ = 0, paragraphs_ = 0;
  int64_t row_ = 0, column_ = 0, rowRepeat_ = 1, columnRepeat_ = 1;
  bool inCell_ = false, covered_ = false, inParagraph_ = false, hasStringValue_ = false;
  CellValue value_;
  std::string text_, stringValue_;
};

}  // namespace

std::optional<RosterSheet> ReadOdsSheet(ZipParts& parts) {
  const auto content = parts.Read("content.xml");
  if (!content) return std::nullopt;
  return ReadOdsContent(*content);
}

std::optional<RosterSheet> ReadOdsContent(std::string_view contentXml) {
  FirstTable table;
  if (!ParseXml(contentXml, table)) return std::nullopt;
  return table.Finish();
}

}  // namespace xj
