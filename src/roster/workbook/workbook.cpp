/*
 * Tells a roster file's format from its leading bytes and content, never from a name, then hands
 * it to the matching reader. Detect checks for the compound signature first, then a ZIP's part
 * names, then text. A byte-order mark means the text is decoded before its markup is examined;
 * otherwise the raw bytes are classified and then decoded with the charset the markup declares.
 * ZIP formats keep the opened archive in Detected for their reader, and text formats keep UTF-8
 * text. DetectWorkbookFormat runs the same path but skips decoding where it can.
 */
#include "roster/workbook/workbook.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "roster/workbook/biff.h"
#include "roster/workbook/delimited.h"
#include "roster/workbook/html_table.h"
#include "roster/workbook/ods.h"
#include "roster/workbook/ooxml.h"
#include "roster/workbook/text_decode.h"
#include "roster/workbook/xml2003.h"
#include "roster/workbook/zip_parts.h"

namespace xj {
namespace {

constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Lowers ASCII letters only, so the bytes of UTF-8 or GBK sequences pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool HasTableTag(std::string_view text) {
  constexpr std::string_view kTag = "<table";
  for (auto it = text.begin();;) {
    // Only the document's byte is lowered; the needle is already lower case, so "<TABLE" and
    // "<Table" both match.
    it = std::search(it, text.end(), kTag.begin(), kTag.end(), [](char x, char y) { return Lower(x) == y; });
    if (it == text.end()) return false;
    it += static_cast<std::ptrdiff_t>(kTag.size());
    if (it == text.end()) return false;
    // A tag name must end here: "<tablet>" is passed over and the search resumes after it.
    if (*it == '>' || *it == ' ' || *it == '\t' || *it == '\r' || *it == '\n' || *it == '/') return true;
  }
}

// Bytes no text file holds: a NUL or a control character other than the
// blanks and the old end-of-file mark.
bool LooksBinary(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A;
  });
}

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

WorkbookFormat TextFormat(std::string_view text) {
  // Empty or blank text counts as delimited.
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return WorkbookFormat::kDelimited;
  if (text[start] != '<') return WorkbookFormat::kDelimited;
  // Checked before the table test, so an XML spreadsheet that happens to contain "<table" is not
  // taken for HTML.
  if (text.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string_view::npos &&
      text.find("Workbook") != std::string_view::npos)
    return WorkbookFormat::kXml2003;
  if (HasTableTag(text)) return WorkbookFormat::kHtml;
  return WorkbookFormat::kUnknown;
}

struct Detected {
  WorkbookFormat format = WorkbookFormat::kUnknown;
  std::unique_ptr<ZipParts> zip;
  std::string text;  // text formats, decoded to UTF-8
};

Detected Detect(std::span<const uint8_t> file, bool decode) {
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  Detected d;
  // The BIFF reader works from the file itself, so nothing more is kept.
  if (bytes.starts_with(kCompoundSignature)) {
    d.format = WorkbookFormat::kBiff;
    return d;
  }
  if (bytes.starts_with("PK\3\4")) {
    d.zip = ZipParts::Open(file);
    // An archive minizip cannot open stays kUnknown with a null zip.
    if (!d.zip) return d;
    if (d.zip->Has("xl/workbook.xml")) {
      d.format = WorkbookFormat::kOoxml;
    } else if (d.zip->Has("content.xml")) {
      // A content.xml without the matching mimetype part leaves the format kUnknown.
      const auto mime = d.zip->Has("mimetype") ? d.zip->Read("mimetype") : std::nullopt;
      if (mime && *mime == kOdsMimeType) d.format = WorkbookFormat::kOds;
    }
    return d;
  }
  // Without this, an empty file would reach TextFormat and be called delimited.
  if (bytes.empty()) return d;
  if (HasByteOrderMark(bytes)) {
    // Only a mark makes UTF-16 readable; the markup is then seen decoded.
    std::string text = DecodeText(bytes);
    // Tested after decoding because UTF-16 text of plain ASCII has NUL bytes in its raw form.
    if (LooksBinary(text)) return d;
    d.format = TextFormat(text);
    d.text = std::move(text);
    return d;
  }
  if (LooksBinary(bytes)) return d;
  d.format = TextFormat(bytes);
  // DetectWorkbookFormat passes false and needs only the format; the byte-order-mark path above
  // decodes either way.
  if (!decode) return d;
  switch (d.format) {
    case WorkbookFormat::kHtml: d.text = DecodeText(bytes, HtmlCharset(bytes)); break;
    case WorkbookFormat::kXml2003: d.text = DecodeText(bytes, XmlEncoding(bytes)); break;
    // Delimited and unknown text has no declared charset, so valid UTF-8 is kept and anything else
    // is read as GBK.
    default: d.text = DecodeText(bytes); break;
  }
  return d;
}

}  // namespace

WorkbookFormat DetectWorkbookFormat(std::span<const uint8_t> file) { return Detect(file, false).format; }

std::optional<RosterSheet> ReadRosterSheet(std::span<const uint8_t> file) {
  Detected d = Detect(file, true);
  switch (d.format) {
    case WorkbookFormat::kBiff: return ReadBiffSheet(file);
    // d.zip is non-null here, since kOoxml and kOds are set only after Open succeeded.
    case WorkbookFormat::kOoxml: return ReadOoxmlSheet(*d.zip);
    case WorkbookFormat::kOds: return ReadOdsSheet(*d.zip);
    case WorkbookFormat::kXml2003: return ReadXml2003Sheet(d.text);
    case WorkbookFormat::kHtml: return ReadHtmlSheet(d.text);
    case WorkbookFormat::kDelimited: return ReadDelimitedSheet(d.text);
    case WorkbookFormat::kUnknown: break;
  }
  return std::nullopt;
}

}  // namespace xj
