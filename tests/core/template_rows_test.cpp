#include "roster/template_rows.h"

#include <gtest/gtest.h>

#include "base/file_io.h"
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
  EXPECT_TRUE(IdWarnings({"110101200801011230", "110101200801011248"}).empty());
}

TEST(TemplateRowsTest, ShowsAtMostTenLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) lines.push_back("第" + std::to_string(i) + "行没有身份证号");
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += (i > 1 ? "\r\n" : "") + lines[i - 1];
  EXPECT_EQ(WarningText({lines.begin(), lines.begin() + 10}), ten);
  EXPECT_EQ(WarningText(lines), ten + "\r\n……");
  EXPECT_EQ(WarningText({lines[0]}), lines[0]);
}

}  // namespace
}  // namespace xj
