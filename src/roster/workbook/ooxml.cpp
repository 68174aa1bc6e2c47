/*
 * Reads the first worksheet of an Office Open XML package into a RosterSheet. The workbook part
 * names the first sheet by relationship id and says whether dates count from 1904. The workbook's
 * relationships map that id, and the shared-strings and styles types, to part names, with the
 * usual names as fallback. Shared strings and styles are parsed first, because the Worksheet
 * handler holds references to both and consults them for each cell while the sheet is parsed.
 * Cells then reach a SheetBuilder, whose result is returned.
 */
#include "roster/workbook/ooxml.h"

#include <map>
#include <string>
#include <vector>

#include "roster/cell_text.h"
#include "roster/workbook/cell_values.h"
#include "roster/workbook/xml_events.h"

namespace xj {
namespace {

constexpr std::string_view kRelationshipsUri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The namespace defaults to empty, so without a uri only unprefixed attributes match, such as r, t
// and s on a cell.
std::string_view Attribute(std::span<const XmlAttribute> attributes, std::string_view local,
                           std::string_view uri = {}) {
  for (const auto& a : attributes)
    if (a.local == local && a.uri == uri) return a.value;
  return {};
}

bool IsTrue(std::string_view value) { return value == "1" || value == "true"; }

// Characters the format cannot hold in XML are written as "_x000D_";
// "_x005F_" escapes an underscore that would otherwise start one.
std::string UnescapeText(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned code = 0;
    // An escape needs seven characters: "_x", four hex digits and "_". So "_x0041_" gives "A" and
    // "_x00E9_" gives the bytes C3 A9, while a shorter or non-hex sequence is copied one character
    // at a time.
    bool escape = text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_';
    for (size_t k = i + 2; escape && k < i + 6; ++k) {
      const char c = text[k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) escape = false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    if (!escape) {
      out += text[i];
      continue;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    // Together with the loop's own step, this skips all seven characters of the escape.
    i += 6;
  }
  return out;
}

// Up to nine digits, as indexes of shared strings and styles are written:
// read without the general number parsing, which stays for whatever else
// a file writes there.
bool ShortDigits(std::string_view text, size_t& value) {
  // At most nine digits keep the value below 10^9, so it cannot overflow. Empty text returns
  // false, and callers then fall back to ParseNumber.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

// "AB12" to column 27 and row 11 (both from 0); false for anything else.
bool CellReference(std::string_view ref, int64_t& row, int64_t& column) {
  // Up to three uppercase letters then up to seven digits, nothing else: "$A$1", "a1" and "A0" are
  // rejected. Letters count in base 26 with A as 1, so "BA" is 2*26+1=53, which becomes column 52
  // once made zero-based.
  size_t i = 0;
  column = 0;
  while (i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z') column = column * 26 + (ref[i++] - 'A' + 1);
  if (i == 0) return false;
  --column;
  row = 0;
  const size_t digitsAt = i;
  while (i < ref.size() && i < digitsAt + 7 && ref[i] >= '0' && ref[i] <= '9') row = row * 10 + (ref[i++] - '0');
  if (i != ref.size() || i == digitsAt || row == 0) return false;
  --row;
  return true;
}

// Part names inside the package: targets relative to the folder of the
// part whose relationships name them, or absolute from the root.
std::string ResolvePart(std::string_view folder, std::string_view target) {
  // A leading slash means a path from the package root. Otherwise each "../" drops the last
  // folder, so from "xl/worksheets/" the target "../sharedStrings.xml" gives
  // "xl/sharedStrings.xml", and climbing past the root leaves an empty prefix.
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::string path(folder);
  while (target.substr(0, 3) == "../") {
    target.remove_prefix(3);
    const size_t slash = path.find_last_of('/', path.size() >= 2 ? path.size() - 2 : 0);
    path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  }
  return path + std::string(target);
}

// Elements are matched by local name alone. It keeps only the first sheet element's relationship
// id and the date1904 flag, and signals Done once the sheets list closes.
struct WorkbookPart : XmlHandler {
  std::string firstSheetId;
  bool date1904 = false;
  bool sawSheet = false;
  void Start(std::string_view, std::string_view local, std::span<const XmlAttribute> a) override {
    if (local == "workbookPr") date1904 = IsTrue(Attribute(a, "date1904"));
    if (local == "sheet" && !sawSheet) {
      sawSheet = true;
      firstSheetId = std::string(Attribute(a, "id", kRelationshipsUri));
    }
  }
  void End(std::string_view, std::string_view local) override {
    if (local == "sheets") Done();
  }
  void Text(std::string_view) override {}
};

struct Relationships : XmlHandler {
  std::map<std::string, std::string, std::less<>> targetById;
  std::string sharedStrings, styles;
  // External relationships are skipped. For a repeated Id, or a second shared-strings or styles
  // relationship, the last one read wins.
  void Start(std::string_view, std::string_view local, std::span<const XmlAttribute> a) override {
    if (local != "Relationship") return;
    const std::string_view type = Attribute(a, "Type"), target = Attribute(a, "Target");
    if (Attribute(a, "TargetMode") == "External") return;
    targetById[std::string(Attribute(a, "Id"))] = std::string(target);
    if (type.ends_with("/sharedStrings")) sharedStrings = target;
    if (type.ends_with("/styles")) styles = target;
  }
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
};

// <si> items: plain <t>, or runs <r><t>; phonetic <rPh> is not shown.
struct SharedStrings : XmlHandler {
  std::vector<std::string> strings;
  std::string current;
  bool inItem = false, inText = false;
  int phonetic = 0;
  // Every t of an item outside rPh is appended, so rich-text runs join into one string, unescaped
  // when the item closes. Strings are indexed by the order of their si items.
  void Start(std::string_view, std::string_view local, std::span<const XmlAttribute>) override {
    if (local == "si") {
      inItem = true;
      current.clear();
    } else if (local == "rPh") {
      ++phonetic;
    } else if (local == "t" && inItem && phonetic == 0) {
      inText = true;
    }
  }
  void End(std::string_view, std::string_view local) override {
    if (local == "si") {
      strings.push_back(UnescapeText(std::move(current)));
      current.clear();
      inItem = false;
    } else if (local == "rPh") {
      --phonetic;
    } else if (local == "t") {
      inText = false;
    }
  }
  void Text(std::string_view text) override {
    if (inText) current += text;
  }
};

struct Styles : XmlHandler {
  std::map<uint32_t, bool> customIsDate;
  std::vector<uint32_t> cellFormats;  // number format of each cell style
  bool inCellXfs = false;
  // Custom numFmt entries record whether their format code is a date. Each xf inside cellXfs
  // appends its number format id, so a cell's s attribute indexes cellFormats. An xf elsewhere, as
  // in cellStyleXfs, is ignored, and a missing or out-of-range id becomes 0.
  void Start(std::string_view, std::string_view local, std::span<const XmlAttribute> a) override {
    if (local == "numFmt") {
      if (const auto id = ParseNumber(Attribute(a, "numFmtId")); id && *id >= 0 && *id < 1e9)
        customIsDate[static_cast<uint32_t>(*id)] = IsDateFormatText(Attribute(a, "formatCode"));
    } else if (local == "cellXfs") {
      inCellXfs = true;
    } else if (local == "xf" && inCellXfs) {
      const auto id = ParseNumber(Attribute(a, "numFmtId"));
      cellFormats.push_back(id && *id >= 0 && *id < 1e9 ? static_cast<uint32_t>(*id) : 0);
    }
  }
  void End(std::string_view, std::string_view local) override {
    if (local == "cellXfs") inCellXfs = false;
  }
  void Text(std::string_view) override {}
  // A style past the list is not a date, and a custom format with the same id takes precedence
  // over the built-in meaning.
  bool IsDate(size_t style) const {
    if (style >= cellFormats.size()) return false;
    const uint32_t format = cellFormats[style];
    const auto custom = customIsDate.find(format);
    return custom != customIsDate.end() ? custom->second : IsBuiltInDateFormat(format);
  }
};

class Worksheet : public XmlHandler {
 public:
  Worksheet(const std::vector<std::string>& strings, const Styles& styles, bool date1904)
      : strings_(strings), styles_(styles), date1904_(date1904) {}

  void Start(std::string_view, std::string_view local, std::span<const XmlAttribute> a) override {
    // A cell without a usable r takes the current row and the next column. Since each row resets
    // column_ to -1, the first such cell lands in column 0.
    if (local == "c") {
      int64_t row, column;
      if (CellReference(Attribute(a, "r"), row, column)) {
        cellRow_ = row;
        column_ = column;
      } else {
        cellRow_ = row_;
        ++column_;
      }
      type_ = Attribute(a, "t");
      // A missing, negative or huge style becomes 0.
      if (const std::string_view s = Attribute(a, "s"); !ShortDigits(s, style_)) {
        const auto style = ParseNumber(s);
        style_ = style && *style >= 0 && *style < 1e9 ? static_cast<size_t>(*style) : 0;
      }
      value_.clear();
      inline_.clear();
      inCell_ = true;
    } else if (local == "row") {
      const auto r = ParseNumber(Attribute(a, "r"));
      // A row without a valid r in 1 to kMaxSheetRows follows the previous one, so the first bare
      // row after the initial -1 becomes row 0.
      row_ = r && *r >= 1 && *r <= kMaxSheetRows ? static_cast<int64_t>(*r) - 1 : row_ + 1;
      column_ = -1;
    } else if (local == "v" && inCell_) {
      inValue_ = true;
    } else if (local == "rPh") {
      ++phonetic_;
    } else if (local == "t" && inCell_ && phonetic_ == 0) {
      inInline_ = true;
    } else if (local == "dimension") {
      std::string_view ref = Attribute(a, "ref");
      const size_t colon = ref.find(':');
      int64_t firstRow, lastRow, column;
      if (CellReference(ref.substr(0, colon), firstRow, column) &&
          (colon == std::string_view::npos || CellReference(ref.substr(colon + 1), lastRow, column)))
        builder_.SetUsedRows(firstRow, colon == std::string_view::npos ? firstRow : lastRow);
    }
  }
  void End(std::string_view, std::string_view local) override {
    if (local == "c") {
      inCell_ = false;
      Store();
    } else if (local == "v") {
      inValue_ = false;
    } else if (local == "t") {
      inInline_ = false;
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "sheetData") {
      Done();
    }
  }
  void Text(std::string_view text) override {
    if (inValue_) value_ += text;
    if (inInline_) inline_ += text;
  }

  RosterSheet Finish() { return builder_.Finish(); }

 private:
  // Texts go to the roster as they are, copied once; the other values
  // through the cell texts of the sheet's values.
  void Store() {
    // inlineStr cells keep their t text. For other types an empty v means no value, so nothing is
    // stored.
    if (type_ == "inlineStr") return builder_.Put(cellRow_, column_, UnescapeText(std::move(inline_)));
    if (value_.empty()) return;
    CellValue value;
    // An index outside the shared-string table goes to Fail instead of storing a cell.
    if (type_ == "s") {
      size_t index;
      if (!ShortDigits(value_, index)) {
        const auto number = ParseNumber(value_);
        if (!number || *number < 0 || *number >= static_cast<double>(strings_.size())) return Fail();
        index = static_cast<size_t>(*number);
      }
      if (index >= strings_.size()) return Fail();
      return builder_.Put(cellRow_, column_, strings_[index]);
    } else if (type_ == "str") {
      return builder_.Put(cellRow_, column_, UnescapeText(std::move(value_)));
    } else if (type_ == "b") {
      value = {.kind = CellValue::Kind::kBoolean, .boolean = IsTrue(value_)};
    } else if (type_ == "e") {
      value = {.kind = CellValue::Kind::kError, .error = ErrorCode(value_).value_or(0x0F)};
    } else if (type_ == "d") {
      const auto serial = IsoDateSerial(value_);
      if (!serial) return;
      value = {.kind = CellValue::Kind::kDate, .number = *serial};
    } else {
      const auto number = ParseNumber(value_);
      if (!number) return;
      value = SerialCell(*number, styles_.IsDate(style_), date1904_);
    }
    builder_.Put(cellRow_, column_, CellText(value));
  }

  // Owned by the caller, which must keep the strings and styles alive while the worksheet is
  // parsed.
  const std::vector<std::string>& strings_;
  const Styles& styles_;
  bool date1904_;
  SheetBuilder builder_;
  int64_t row_ = -1, cellRow_ = -1, column_ = -1;
  std::string type_;
  size_t style_ = 0;
  std::string value_, inline_;
  bool inCell_ = false, inValue_ = false, inInline_ = false;
  int phonetic_ = 0;
};

// "xl/workbook.xml" gives "xl/", and a name without a slash gives "".
std::string Folder(std::string_view part) {
  const size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(part.substr(0, slash + 1));
}

std::string RelationshipsOf(std::string_view part) {
  const std::string folder = Folder(part);
  return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

}  // namespace

std::optional<RosterSheet> ReadOoxmlSheet(ZipParts& parts) {
  const std::string workbookName = "xl/workbook.xml";
  auto workbookXml = parts.Read(workbookName);
  // A package whose workbook part is missing, malformed or lists no sheet gives nullopt.
  if (!workbookXml) return std::nullopt;
  WorkbookPart workbook;
  if (!ParseXml(*workbookXml, workbook) || !workbook.sawSheet) return std::nullopt;

  Relationships relationships;
  // Missing relationships leave the default part names, but present and malformed ones fail the
  // whole read.
  if (const auto xml = parts.Read(RelationshipsOf(workbookName)); xml && !ParseXml(*xml, relationships))
    return std::nullopt;
  const std::string folder = Folder(workbookName);
  const auto target = relationships.targetById.find(workbook.firstSheetId);
  const std::string sheetName =
      target != relationships.targetById.end() ? ResolvePart(folder, target->second) : "xl/worksheets/sheet1.xml";
  const std::string stringsName = relationships.sharedStrings.empty() ? "xl/sharedStrings.xml"
                                                                      : ResolvePart(folder, relationships.sharedStrings);
  const std::string stylesName =
      relationships.styles.empty() ? "xl/styles.xml" : ResolvePart(folder, relationships.styles);
  // A part that is there must read whole; one that is not, or is empty,
  // has nothing to say. The large parts are parsed as they are inflated.
  SharedStrings strings;
  Styles styles;
  for (auto [name, handler] : {std::pair<const std::string*, XmlHandler*>{&stringsName, &strings},
                               std::pair<const std::string*, XmlHandler*>{&stylesName, &styles}}) {
    // An absent strings or styles part is skipped. One that fails to stream fails the read, and
    // one that fed no bytes is not finished, so it counts as empty.
    if (!parts.Has(*name)) continue;
    XmlPushParser parser(*handler);
    if (!parts.Stream(*name, [&](std::string_view piece) { parser.Feed(piece); })) return std::nullopt;
    if (parser.Fed() && !parser.Finish()) return std::nullopt;
  }
  Worksheet sheet(strings.strings, styles, workbook.date1904);
  XmlPushParser parser(sheet);
  // Unlike the other parts, the sheet has no fallback: it must stream and parse completely.
  if (!parts.Stream(sheetName, [&](std::string_view piece) { parser.Feed(piece); }) || !parser.Finish())
    return std::nullopt;
  return sheet.Finish();
}

std::optional<RosterSheet> ReadOoxmlParts(const OoxmlParts& parts) {
  WorkbookPart workbook;
  if (!ParseXml(parts.workbook, workbook) || !workbook.sawSheet) return std::nullopt;
  // Parsed in pieces as a part being inflated comes, a few at a time.
  const auto parse = [](std::string_view xml, XmlHandler& handler) {
    XmlPushParser parser(handler);
    for (size_t at = 0; at < xml.size(); at += 4096) parser.Feed(xml.substr(at, 4096));
    return parser.Finish();
  };
  SharedStrings strings;
  // Empty shared strings or styles are skipped, while the worksheet is always parsed.
  if (!parts.sharedStrings.empty() && !parse(parts.sharedStrings, strings)) return std::nullopt;
  Styles styles;
  if (!parts.styles.empty() && !parse(parts.styles, styles)) return std::nullopt;
  Worksheet sheet(strings.strings, styles, workbook.date1904);
  if (!parse(parts.worksheet, sheet)) return std::nullopt;
  return sheet.Finish();
}

}  // namespace xj
