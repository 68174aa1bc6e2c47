/*
 * Tests how a class roster is found and read into template rows. FindTemplate chooses a template
 * file in a folder. ReadRosterSheet parses workbook bytes, and ReadRosterRows finds the students,
 * their spreadsheet row numbers and the warnings. DropTrailingEmptyRows, IdWarnings and
 * WarningText are checked on their own and also as parts of that import. The fixtures come in
 * several formats, each roster from two writers.
 */
#include "roster/template_rows.h"

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "roster/workbook/workbook.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

TEST(TemplateRowsTest, FindsTheTemplateUnderItsOtherNamesOnlyWithoutTheXlsFile) {
  const struct {
    std::vector<const char*> present;
    const char* found;  // nullptr: none
  } cases[] = {
      {{}, nullptr},
      {{"数据模板.xls", "数据模板.xlsx"}, "数据模板.xls"},
      {{"数据模板.csv", "数据模板.xlsx"}, "数据模板.xlsx"},
      {{"数据模板.ods", "数据模板.xlsm"}, "数据模板.xlsm"},
      {{"数据模板.csv"}, "数据模板.csv"},
      {{"数据模板.xls.txt", "模板.xlsx"}, nullptr},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    for (const char* name : c.present) ASSERT_TRUE(WriteNewFile(dir / name, "x"));
    // FindTemplate gives the full path of the file it chose, or an empty string when none
    // qualifies. The .xls wins over the rest, .xlsx wins over .csv, and names that only look alike
    // are ignored.
    EXPECT_EQ(FindTemplate(dir.Path()), c.found ? dir / c.found : "") << (c.found ? c.found : "none");
  }
}

TEST(TemplateRowsTest, DropsOnlyTheEmptyRowsAtTheEnd) {
  const TemplateRow student = {"1", "张三", "男", "110101200801011230"};
  const TemplateRow empty = {};
  const TemplateRow onlyName = {"", "李四", "", ""};
  const struct {
    std::vector<TemplateRow> rows;
    size_t kept;
  } cases[] = {
      {{}, 0},
      {{empty, empty}, 0},
      {{student, empty, student, empty, empty}, 3},
      {{student, onlyName}, 2},
      {{student, {"", "", "", " "}}, 2},  // a blank is something
  };
  for (auto c : cases) {
    const auto before = c.rows;
    DropTrailingEmptyRows(c.rows);
    ASSERT_EQ(c.rows.size(), c.kept);
    // The rows kept are the leading ones, unchanged and in order.
    EXPECT_TRUE(std::equal(c.rows.begin(), c.rows.end(), before.begin()));
  }
}

TEST(TemplateRowsTest, NamesEveryRowWhoseIdWillCauseTrouble) {
  const std::vector<std::string> ids = {
      "110101200801011230",
      "",
      "1.10101200801011E+17",
      "110101200801011230",
      "11010120080101123x",
      "11010120080101123X",  // the same file name on Windows
      "   ",
      "1E+15",
      "110101200801011230",
      "E+17",  // not what a number turns into
  };
  // Rows count from 1 here, and warnings follow the order of the rows. A repeated ID is named at
  // its later row together with the first row holding it, so the third copy pairs row 9 with row
  // 1. The IDs differing only in x and X clash, blanks count as missing, and only text in the
  // shape of a number's exponent form counts as a lost number.
  const std::vector<std::string> expected = {
      "第2行没有身份证号",
      "第3行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写",
      "第1行与第4行的身份证号相同，两人的照片会是同一个文件",
      "第5行与第6行的身份证号相同，两人的照片会是同一个文件",
      "第7行没有身份证号",
      "第8行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写",
      "第1行与第9行的身份证号相同，两人的照片会是同一个文件",
  };
  EXPECT_EQ(IdWarnings(ids), expected);
  // Distinct IDs give no warnings at all.
  EXPECT_TRUE(IdWarnings({"110101200801011230", "110101200801011248"}).empty());
}

TEST(TemplateRowsTest, ShowsAtMostTenLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) lines.push_back("第" + std::to_string(i) + "行没有身份证号");
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += (i > 1 ? "\r\n" : "") + lines[i - 1];
  EXPECT_EQ(WarningText({lines.begin(), lines.begin() + 10}), ten);
  // Past ten lines, only the first ten are shown, joined by CRLF, and a line with an ellipsis
  // follows.
  EXPECT_EQ(WarningText(lines), ten + "\r\n……");
  EXPECT_EQ(WarningText({lines[0]}), lines[0]);
}

// Reads a fixture file's bytes and parses them as a roster sheet.
std::optional<RosterSheet> Sheet(std::string_view folder, std::string_view name) {
  const std::string bytes = test::FixtureBytes(folder, name);
  return ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(RosterHeadingsTest, RostersAsSchoolsWriteThemGiveTheirStudentsAndSayWhatWasSkipped) {
  const TemplateRow li = {"1", "李娜", "女", "110101201009010021"};
  const TemplateRow ouyang = {"2", "欧阳　明", "男", "110101201009020037"};
  const TemplateRow ayi = {"3", "阿依古丽·买买提", "女", "65010220100903004X"};
  const TemplateRow zhang = {"4", "张伟", "男", "110101201009040053"};
  // Rosters without a number column give rows whose first cell is empty.
  const auto withoutNumber = [](TemplateRow row) {
    row[0].clear();
    return row;
  };
  const struct {
    const char* roster;
    std::vector<TemplateRow> rows;
    std::vector<int> sheetRows;
    std::vector<std::string> warnings;
  } cases[] = {
      {"titled", {li, ouyang, ayi, zhang}, {4, 5, 6, 7}, {"已跳过表头以上的2行"}},
      {"export",
       {withoutNumber(li), withoutNumber(ouyang), withoutNumber(ayi), withoutNumber(zhang)},
       {2, 3, 4, 5},
       {}},
      {"spaced", {li, ouyang, ayi, zhang}, {2, 3, 4, 5}, {}},
      {"gaps",
       {li, {"2", "欧阳　明", "男", "110101201009020037"}, {"4", "王小明", "男", ""},
        {"5", "", "女", "110101201009060075"}, {"6", "阿依古丽·买买提", "女", "65010220100903004X"}},
       {2, 4, 6, 7, 9},
       {"已跳过3个空行：第3行、第5行、第8行", "第7行没有姓名", "第6行没有身份证号"}},
      {"template", {li, ouyang, ayi, zhang}, {2, 3, 4, 5}, {}},
      {"unnamed", {li, ouyang, ayi, zhang}, {2, 3, 4, 5}, {}},  // read as the template
  };
  for (const auto& c : cases) {
    // Each roster exists from two writers, in .xls and .xlsx, and both must give the same rows,
    // row numbers and warnings.
    for (const char* writer : {"_lo.xls", "_sheetjs.xlsx"}) {
      const std::string file = std::string("roster_") + c.roster + writer;
      SCOPED_TRACE(file);
      const auto sheet = Sheet("workbooks", file);
      ASSERT_TRUE(sheet);
      const ImportedRows imported = ReadRosterRows(*sheet);
      EXPECT_EQ(imported.rows, c.rows);
      EXPECT_EQ(imported.sheetRows, c.sheetRows);
      EXPECT_EQ(imported.warnings, c.warnings);
    }
  }
}

// The template and the rosters the import always read give the rows they
// gave before, each warning naming the row as the spreadsheet numbers it.
TEST(RosterHeadingsTest, TheTemplateAndEarlierRostersReadAsBefore) {
  // The blank template has headings but no students, so nothing is read and nothing is warned.
  const auto blank = Sheet("../../assets/template", "数据模板.xls");
  ASSERT_TRUE(blank);
  EXPECT_TRUE(ReadRosterRows(*blank).rows.empty());
  EXPECT_TRUE(ReadRosterRows(*blank).warnings.empty());
  for (const char* name : {"class40_lo.xls", "class40_sheetjs.xls", "class40_sheetjs_biff5.xls", "class40_lo.xlsx",
                           "class40_lo.ods", "class40_sheetjs.ods", "class40_lo_2003.xml", "class40_lo.html",
                           "class40_lo_utf8.csv", "class40_sheetjs_utf16.txt", "clean_class_lo.xls",
                           "warnings_lo.xls", "long_strings_lo.xls"}) {
    SCOPED_TRACE(name);
    auto sheet = Sheet("workbooks", name);
    ASSERT_TRUE(sheet);
    const ImportedRows imported = ReadRosterRows(*sheet);
    // The expected rows are the sheet's own rows without the empty ones at the end, numbered from
    // spreadsheet row 2 under the heading row.
    DropTrailingEmptyRows(sheet->rows);
    EXPECT_EQ(imported.rows, sheet->rows);
    std::vector<std::string> ids;
    std::vector<int> sheetRows;
    for (size_t i = 0; i < sheet->rows.size(); ++i) {
      ids.push_back(sheet->rows[i][3]);
      sheetRows.push_back(static_cast<int>(i) + 2);
    }
    EXPECT_EQ(imported.sheetRows, sheetRows);
    // IdWarnings is given the spreadsheet row numbers, so its warnings name rows as the sheet
    // shows them.
    EXPECT_EQ(imported.warnings, IdWarnings(ids, sheetRows));
  }
  const auto class40 = Sheet("workbooks", "class40_lo.xls");
  ASSERT_TRUE(class40);
  // Only one row of class40 holds an ID stored as a number.
  EXPECT_EQ(ReadRosterRows(*class40).warnings,
            std::vector<std::string>{
                "第21行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写"});
}

// What the template path does with the used range and the empty rows the
// import used to keep as students without name or ID.
TEST(RosterHeadingsTest, EmptyRowsBetweenStudentsAreSkippedAndNamed) {
  const struct {
    const char* file;
    size_t students;
    std::vector<std::string> warnings;
  } cases[] = {
      // Used range rows 3 to 12: rows 2 to 10 as ever, the empty row 2 skipped.
      {"from_row3_lo.xls", 8, {"已跳过1个空行：第2行"}},
      {"formatted_to_row100_lo.xls", 40, {"已跳过1个空行：第12行"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto sheet = Sheet("workbooks", c.file);
    ASSERT_TRUE(sheet);
    const ImportedRows imported = ReadRosterRows(*sheet);
    EXPECT_EQ(imported.rows.size(), c.students);
    EXPECT_EQ(imported.warnings, c.warnings);
  }
}

TEST(RosterHeadingsTest, FindsTheHeaderOnlyInTheFirstTwentyRowsAndOnlyWithNameAndId) {
  // Built by hand: a header at a given row, or one lacking the ID heading.
  const auto sheetWithHeader = [](int headerRow, std::vector<std::string> headings) {
    RosterSheet sheet;
    // The headings sit in columns E and F, apart from the template's A to D, with two students
    // below them.
    for (int c = 0; c < static_cast<int>(headings.size()); ++c) sheet.otherCells.push_back({headerRow, 4 + c, headings[c]});
    for (int r = headerRow + 1; r <= headerRow + 2; ++r) {
      sheet.otherCells.push_back({r, 4, "学生" + std::to_string(r)});
      sheet.otherCells.push_back({r, 5, "ID" + std::to_string(r)});
    }
    // The rows are sized so the used range covers both student rows.
    sheet.rows.resize(static_cast<size_t>(headerRow) + 2);
    return sheet;
  };
  // Zero-based row 19 is spreadsheet row 20, so the students stand in rows 21 and 22. Only name
  // and ID headings are matched, so the number and sex cells come out empty.
  EXPECT_EQ(ReadRosterRows(sheetWithHeader(19, {"学生姓名", "公民身份号码"})).sheetRows, (std::vector<int>{21, 22}));
  EXPECT_EQ(ReadRosterRows(sheetWithHeader(19, {"学生姓名", "公民身份号码"})).rows[0],
            (TemplateRow{"", "学生20", "", "ID20"}));
  // Row 21 is past the search: the sheet reads as the template, whose
  // columns A to D hold nothing.
  EXPECT_TRUE(ReadRosterRows(sheetWithHeader(20, {"学生姓名", "公民身份号码"})).rows.empty());
  // Without an ID heading there is no header, so the sheet reads as the template and gives no
  // students.
  EXPECT_TRUE(ReadRosterRows(sheetWithHeader(0, {"姓名", "出生日期"})).rows.empty());
}

}  // namespace
}  // namespace xj
