// The roster from every format a school's template comes in, told apart
// by content.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file_io.h"
#include "roster/template_rows.h"
#include "roster/workbook/sheet.h"
#include "roster/workbook/workbook.h"
#include "support/fixture.h"

namespace xj {
namespace {

using Rows = std::vector<std::array<std::string, 4>>;
using Format = WorkbookFormat;

// Fixtures are loaded as raw bytes, so nothing about a file's format reaches the reader except its
// content.
std::string FormatWorkbook(const std::string& name) { return test::FixtureBytes("workbooks", name); }
// Only the bytes are passed, with no name or format, so ReadRosterSheet has to choose the format
// itself, as the detection tests below expect it to.
std::optional<RosterSheet> ReadFormat(const std::string& bytes) { return ReadRosterSheet(ByteSpan(bytes)); }

// The rows an import keeps: the trailing empty ones go.
Rows Imported(const std::string& bytes) {
  // A failed read gives an empty Rows rather than an error, so callers that compare sizes fail
  // their assertion instead of dereferencing an empty optional.
  auto sheet = ReadFormat(bytes);
  if (!sheet) return {};
  // The used range can run past the data, so trailing empty rows are removed before rows are
  // compared across formats.
  DropTrailingEmptyRows(sheet->rows);
  return sheet->rows;
}

TEST(WorkbookFormatsTest, EveryWriterAndFormatGivesTheRowsOfTheBiffFile) {
  // The BIFF file is the baseline that every other writer and format is compared with.
  const Rows biff = Imported(FormatWorkbook("class40_lo.xls"));
  ASSERT_EQ(biff.size(), 40u);
  // Index 19 is the 20th student, whose ID is a number cell; this is the only cell the cases below
  // may expect differently.
  ASSERT_EQ(biff[19][3], "3.2010220100921E+17");
  // The 20th student's ID is stored as a number. Formats that type their
  // cells give the same exponent text as the BIFF file; text formats keep
  // what the writer wrote, which is the number as it showed.
  const struct {
    const char* file;
    Format format;
    const char* numberId;  // as written; nullptr: as in the BIFF file
  } cases[] = {
      {"class40_lo.xlsx", Format::kOoxml, nullptr},
      {"class40_sheetjs.xlsx", Format::kOoxml, nullptr},
      {"class40_lo.ods", Format::kOds, nullptr},
      {"class40_sheetjs.ods", Format::kOds, nullptr},
      {"class40_lo_2003.xml", Format::kXml2003, nullptr},
      {"class40_sheetjs_2003.xml", Format::kXml2003, nullptr},
      {"class40_lo.html", Format::kHtml, "3.2010220100921E+017"},
      {"class40_sheetjs.html", Format::kHtml, "3.20102E+17"},
      {"class40_web_gb2312.html", Format::kHtml, "320102201009210200"},
      {"class40_lo_utf8.csv", Format::kDelimited, "3.2010220100921E+017"},
      {"class40_lo_gbk.csv", Format::kDelimited, "3.2010220100921E+017"},
      {"class40_lo_utf16.txt", Format::kDelimited, "3.2010220100921E+017"},
      {"class40_sheetjs_utf8.csv", Format::kDelimited, "3.20102E+17"},
      {"class40_sheetjs_gbk.csv", Format::kDelimited, "3.20102E+17"},
      {"class40_sheetjs_utf16.txt", Format::kDelimited, "3.20102E+17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = FormatWorkbook(c.file);
    ASSERT_FALSE(bytes.empty());
    // Detection is checked on its own, so a file that reads correctly through a wrongly detected
    // format still fails.
    EXPECT_EQ(DetectWorkbookFormat(ByteSpan(bytes)), c.format);
    Rows expected = biff;
    // Only this one cell is overridden; every other cell must match the BIFF rows exactly.
    if (c.numberId) expected[19][3] = c.numberId;
    const Rows rows = Imported(bytes);
    ASSERT_EQ(rows.size(), expected.size());
    // Row r is reported as sheet row r + 2, because row 1 is the header and the rows start at
    // sheet row 2.
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 2;
  }
}

TEST(WorkbookFormatsTest, TypedCellsReadAsTheBiffFileOfTheSameCells) {
  const Rows biff = Imported(FormatWorkbook("cases_lo.xls"));
  // Eight rows are left after the trailing empty ones are dropped.
  ASSERT_EQ(biff.size(), 8u);
  // LibreOffice writes the error results of formulas into XML 2003 as
  // strings, and a string keeps its text.
  Rows errorsAsText = biff;
  // Row 5 column 0 and row 6 column 1 both become "#DIV/0!"; in the BIFF rows these are the
  // formula error cells, which read as empty there.
  errorsAsText[5][0] = errorsAsText[6][1] = "#DIV/0!";
  errorsAsText[6][2] = "#N/A";
  const struct {
    const char* file;
    // Held by reference; both Rows live for the whole test, so the references stay valid through
    // the loop.
    const Rows& expected;
  } cases[] = {{"cases_lo.xlsx", biff}, {"cases_lo.ods", biff}, {"cases_lo_2003.xml", errorsAsText}};
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file);
    const Rows rows = Imported(FormatWorkbook(file));
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 2;
  }
}

TEST(WorkbookFormatsTest, TheFirstSheetIsFoundThroughTheWorkbooksRelationships) {
  const auto sheet = ReadFormat(FormatWorkbook("sheet_order.xlsx"));
  ASSERT_TRUE(sheet);
  // Rich text runs join, phonetic runs stay out, escapes decode, a
  // formula gives its cached value, cells without a reference follow on.
  const Rows expected = {{"", "Rich text ", "a\rb", "cached"}, {" inline ", "", "", ""}};
  // Each cell is compared, so a phonetic run that leaked into the text or a misplaced cell without
  // a reference shows as a mismatch.
  EXPECT_EQ(sheet->rows, expected);
}

// Every occurrence of a member's name in a ZIP, its local and central
// headers both.
TEST(WorkbookFormatsTest, AWorksheetPartReadsTheSameInUtf16AndInManyPieces) {
  const Rows expected = Imported(FormatWorkbook("class40_lo.xlsx"));
  ASSERT_EQ(expected.size(), 40u);
  // Both files must give exactly the rows of the plain class40 xlsx.
  for (const char* file : {"class40_utf16_part.xlsx", "class40_long_part.xlsx"})
    EXPECT_EQ(Imported(FormatWorkbook(file)), expected) << file;
}

// Each match is replaced, and the search resumes one byte after it, so the local header and the
// central directory entry are renamed together.
std::string Renamed(std::string zip, const std::string& from, const std::string& to) {
  // In the use below, the old and new names have the same length, so every offset and size
  // recorded in the ZIP stays correct and only the missing workbook part changes the result.
  for (size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + 1)) zip.replace(at, from.size(), to);
  return zip;
}

TEST(WorkbookFormatsTest, TellsFormatsApartByContentAlone) {
  const struct {
    const char* what;
    std::string bytes;
    Format format;
  } cases[] = {
      {"compound file", FormatWorkbook("class40_lo.xls"), Format::kBiff},
      {"CSV", "序号,姓名\r\n1,张三\r\n", Format::kDelimited},
      {"Unicode text", std::string("\xFF\xFE\x61\0\t\0\x62\0", 8), Format::kDelimited},
      {"HTML", "<html><body><TABLE border=1><tr><td>1</td></tr></TABLE>", Format::kHtml},
      {"XML 2003", "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>",
       Format::kXml2003},
      {"HTML without a table", "<html><body>no roster</body></html>", Format::kUnknown},
      {"flat OpenDocument", "<?xml version=\"1.0\"?><office:document><table:table/></office:document>",
       Format::kUnknown},
      {"ZIP without a workbook", Renamed(FormatWorkbook("class40_lo.xlsx"), "xl/workbook.xml", "yl/workbook.xml"),
       Format::kUnknown},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), Format::kUnknown},
      {"empty", "", Format::kUnknown},
  };
  // "HTML without a table" and a flat OpenDocument give kUnknown, so markup alone is not enough:
  // HTML needs a table and XML needs the 2003 spreadsheet namespace.
  for (const auto& c : cases) EXPECT_EQ(DetectWorkbookFormat(ByteSpan(c.bytes)), c.format) << c.what;
}

TEST(WorkbookFormatsTest, TextFilesKeepEveryCellExactlyAsWritten) {
  const struct {
    const char* what;
    std::string text;
    // The first line of each text is a header, so the expected rows start at the second line.
    Rows rows;  // from row 2
  } cases[] = {
      {"18-digit ID and leading zeros", "h\r\n1,张三,男,110101200801011234\r\n2,李四,女,0012345\r\n",
       {{"1", "张三", "男", "110101200801011234"}, {"2", "李四", "女", "0012345"}}},
      {"quotes, doubled quotes and a line break inside", "h\n\"1,5\",\"say \"\"hi\"\"\",\"two\nlines\",x\n",
       {{"1,5", "say \"hi\"", "two\nlines", "x"}}},
      {"blanks stay", "h\n 1 ,  张三,\t,\n", {{" 1 ", "  张三", "\t", ""}}},
      {"semicolons", "a;b;c\n1;2,5;3\n", {{"1", "2,5", "3", ""}}},
      {"tabs beat commas", "a\tb,c\n1\t2,3\n", {{"1", "2,3", "", ""}}},
      {"a delimiter inside quotes on the first line does not count", "\"a,b\";c\n1;2\n", {{"1", "2", "", ""}}},
      {"line ends CR alone, then an empty line", "h\r1,2\r\r3\r", {{"1", "2", "", ""}, {}, {"3", "", "", ""}}},
      {"an unclosed quote runs to the end", "h\n\"1,2\n3", {{"1,2\n3", "", "", ""}}},
  };
  // The delimiter comes from the first line, ignoring quoted text: there, a tab wins over commas
  // and a semicolon is chosen when it appears.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheet = ReadFormat(c.text);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rows, c.rows);
  }
}

TEST(WorkbookFormatsTest, DecodesTextByMarkThenDeclarationThenContent) {
  const std::string utf8 = "h\n\xE5\xBC\xA0\xE4\xB8\x89\n";  // 张三
  // The same two characters as utf8, but in GBK bytes, with no mark or declaration; the encoding
  // has to be found from the content.
  const std::string gbk = "h\n\xD5\xC5\xC8\xFD\n";
  // C3 A9 is "é" in UTF-8 and "茅" in GBK: only a declaration or a mark can tell.
  const std::string html = "<html><head><meta charset=\"%s\"></head><table><tr><td>h<tr><td>\xC3\xA9</table>";
  // The "%s" in html is a placeholder replaced here, not a printf format.
  const auto withCharset = [&](const char* charset) {
    std::string s = html;
    s.replace(s.find("%s"), 2, charset);
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
    // A declared iso-8859-1 still gives "é", as if UTF-8; a UTF-8 mark wins over a declared gbk.
    const char* text;
  } cases[] = {
      {"UTF-8", utf8, "张三"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, "张三"},
      {"GBK", gbk, "张三"},
      {"UTF-16 LE with its mark", std::string("\xFF\xFEh\0\n\0\x20\x5F\x09\x4E", 10), "张三"},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0h\0\n\x5F\x20\x4E\x09", 10), "张三"},
      {"HTML declaring gb2312", withCharset("gb2312"), "茅"},
      {"HTML declaring UTF-8", withCharset("utf-8"), "é"},
      {"HTML declaring something else", withCharset("iso-8859-1"), "é"},
      {"HTML with a mark and a wrong declaration", "\xEF\xBB\xBF" + withCharset("gbk"), "é"},
      {"XML declaring GBK",
       "<?xml version=\"1.0\" encoding=\"GBK\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
       "<Worksheet><Table><Row><Cell><Data>h</Data></Cell></Row><Row><Cell><Data>\xD5\xC5\xC8\xFD</Data></Cell>"
       "</Row></Table></Worksheet></Workbook>",
       "张三"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheet = ReadFormat(c.bytes);
    ASSERT_TRUE(sheet);
    // Each input has one header row, so exactly one data row must come back.
    ASSERT_EQ(sheet->rows.size(), 1u);
    EXPECT_EQ(sheet->rows[0][0], c.text);
  }
}

TEST(WorkbookFormatsTest, SpannedAndRepeatedCellsLandWhereASpreadsheetShowsThem) {
  // A rowspan of 2 keeps column 0 of the next row occupied, so 李四 moves to column 1; &nbsp; and
  // runs of whitespace collapse to one space, <br> gives a line break, script text is dropped, a
  // nested table's text stays in its cell, and only the first table is read.
  const std::string html =
      "<table><tr><th colspan=4>title</th></tr>"
      "<tr><td rowspan=2>1</td><td colspan=2>&nbsp;张&nbsp;三 </td><td>a<br>b</td></tr>"
      "<tr><td>\n  李\n  四\n</td><td><script>x()</script>男</td><td><table><tr><td>in</td></tr></table></td></tr>"
      "<tr><td>&nbsp;</td><td>王五</td></tr></table>"
      "<table><tr><td>second table</td></tr><tr><td>x</td></tr></table>";
  // MergeAcross="1" makes "a" cover columns 0 and 1, so "2" lands in column 2; a Comment's Data is
  // ignored; Row ss:Index="4" leaves row 3 empty; Cell ss:Index="4" is the fourth column; the
  // second Worksheet is not read.
  const std::string ss = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table>"
                         "<Row><Cell><Data ss:Type=\"String\">h</Data></Cell></Row>"
                         "<Row><Cell ss:MergeAcross=\"1\"><Data ss:Type=\"String\">a</Data></Cell>"
                         "<Cell><Data ss:Type=\"Number\">2</Data><Comment><Data>note</Data></Comment></Cell></Row>"
                         "<Row ss:Index=\"4\"><Cell ss:Index=\"4\"><Data ss:Type=\"String\">d</Data></Cell></Row>"
                         "</Table></Worksheet><Worksheet><Table><Row><Cell><Data ss:Type=\"String\">no</Data>"
                         "</Cell></Row></Table></Worksheet></Workbook>";
  const struct {
    const char* what;
    std::string bytes;
    Rows rows;
  } cases[] = {
      {"HTML", html, {{"1", "张 三", "", "a\nb"}, {"", "李 四", "男", "in"}, {"", "王五", "", ""}}},
      {"XML 2003", ss, {{"a", "", "2", ""}, {}, {"", "", "", "d"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheet = ReadFormat(c.bytes);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rows, c.rows);
  }
}

// The central directory entry of a ZIP member, for damaging one on purpose.
size_t CentralEntry(const std::string& zip, const std::string& name) {
  // "PK\1\2" is the signature of a central directory entry, and the entry's file name starts 46
  // bytes after it; npos is returned when no entry has this name.
  for (size_t at = zip.find("PK\1\2"); at != std::string::npos; at = zip.find("PK\1\2", at + 4))
    if (zip.compare(at + 46, name.size(), name) == 0) return at;
  return std::string::npos;
}

TEST(WorkbookFormatsTest, RefusesHostileFilesWithoutCrashingHangingOrFillingMemory) {
  const std::string good = FormatWorkbook("class40_lo.xlsx");
  ASSERT_TRUE(ReadFormat(good));
  const size_t sheetEntry = CentralEntry(good, "xl/worksheets/sheet1.xml");
  ASSERT_NE(sheetEntry, std::string::npos);
  std::string claims2Gb = good;
  const uint32_t twoGb = 0x80000000u;
  // Offset 24 of a central directory entry is the uncompressed size, so the sheet part now claims
  // 0x80000000 bytes, which is 2 GB.
  std::memcpy(claims2Gb.data() + sheetEntry + 24, &twoGb, 4);
  std::string deepXml = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">";
  std::string deepHtml = "<table><tr><td>";
  // A million nested elements are built for each markup, so the reader has to refuse them by a
  // depth limit rather than run out of stack.
  for (int i = 0; i < 1000000; ++i) {
    deepXml += "<a>";
    deepHtml += "<div>";
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a part expanding a thousand times", FormatWorkbook("hostile_ratio.xlsx")},
      {"an entity expansion bomb", FormatWorkbook("hostile_entities.xlsx")},
      {"a truncated part", FormatWorkbook("hostile_truncated_part.xlsx")},
      {"a 2 GB size claim", claims2Gb},
      {"a truncated archive", good.substr(0, good.size() / 2)},
      {"XML nested a million deep", deepXml},
      {"HTML nested a million deep", deepHtml},
      {"an entity bomb in XML 2003",
       "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row><Cell><Data "
       "ss:Type=\"String\">&b;</Data></Cell></Row></Table></Worksheet></Workbook>"},
      {"an external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row/><Row><Cell>"
       "<Data>&x;</Data></Cell></Row></Table></Worksheet></Workbook>"},
  };
  // Every case must give no sheet at all; a partial sheet, an expanded entity or a file read
  // through an external entity would each fail here.
  for (const auto& c : cases) EXPECT_FALSE(ReadFormat(c.bytes)) << c.what;
}

// A repeated block of a long text (an ODS of 901 bytes repeating 1,000
// characters over a million rows and four columns) once asked for 4 GB:
// the rows a teacher's file repeats are still read, the rest is not kept.
TEST(WorkbookFormatsTest, ARepeatedBlockKeepsItsFirstRowsWithinABudget) {
  SheetBuilder builder;
  const std::string text(1000, 'x');
  // kMaxSheetRows rows of four cells of 1,000 bytes each would, if all were kept, hold far more
  // than the budget.
  builder.PutBlock(1, 0, kMaxSheetRows, 4, text);
  const RosterSheet sheet = builder.Finish();
  // The first 1,000 rows must survive: 1,000 × 4 × 1,000 gives 4,000,000 bytes, so
  // kMaxRepeatedBytes has to allow at least that much.
  ASSERT_GE(sheet.rows.size(), 1000u);
  EXPECT_EQ(sheet.rows[999], (std::array<std::string, 4>{text, text, text, text}));
  size_t held = 0;
  for (const auto& row : sheet.rows)
    for (const std::string& cell : row) held += cell.size();
  // Cell text is summed over every row kept, so the rows beyond the budget must be left out, not
  // stored.
  EXPECT_LE(held, kMaxRepeatedBytes);
}

// Whatever a damaged file gives, it is a consistent sheet or nothing.
void ExpectFormatConsistent(const std::optional<RosterSheet>& sheet) {
  if (!sheet) return;
  EXPECT_GE(sheet->usedRowCount, 1);
  // This check is looser than the BIFF one, which requires exactly usedRowCount − 1 rows; here
  // fewer rows than the used range are allowed.
  EXPECT_LE(sheet->rows.size(), static_cast<size_t>(sheet->usedRowCount - 1));
}

TEST(WorkbookFormatsTest, SurvivesTruncationsAndFlippedBytesInEveryFormat) {
  for (const char* file : {"cases_lo.xlsx", "cases_lo.ods", "cases_lo_2003.xml", "class40_lo.html"}) {
    SCOPED_TRACE(file);
    const std::string good = FormatWorkbook(file);
    // The cuts start at 0, so an empty input is among them, and they step by 211 bytes.
    for (size_t cut = 0; cut < good.size(); cut += 211) ExpectFormatConsistent(ReadFormat(good.substr(0, cut)));
    for (size_t at = 0; at < good.size(); at += 53) {
      std::string bytes = good;
      // Because 0xA5 is not zero, XOR with it always changes the byte; the flips step by 53 bytes.
      bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
      ExpectFormatConsistent(ReadFormat(bytes));
    }
  }
}

}  // namespace
}  // namespace xj
