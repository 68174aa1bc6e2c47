// Importing the class roster from 数据模板.xls beside the program.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "support/fixture.h"
#include "support/roster_workbook.h"

namespace xj::e2e {
namespace {

// The file name the program looks for beside itself; tests write every fixture under it, whatever
// format its bytes are really in.
constexpr const char* kTemplate = "数据模板.xls";

// Each test gets a fresh run directory, and app_ stays empty until Start, so the template and
// settings can be written before the program launches; every helper below dereferences app_ and
// needs Start first.
class Import : public testing::Test {
 protected:
  // Settings go in before launch because the program reads its stored row at start-up; they are
  // converted to GBK, the encoding its settings file holds.
  void Start(const char* workbook, const char* settings = nullptr) {
    if (workbook) dir_.Write(kTemplate, test::FixtureBytes("workbooks", workbook));
    if (settings) dir_.Write("设置.kym", Gbk(settings));
    app_.emplace(dir_);
    ASSERT_TRUE(app_->Window());
  }
  // Failures to read a template come as a single box titled 信息：, which must be answered before the
  // program takes further input.
  void ExpectBox(const char* text) {
    const auto box = app_->WaitMessageBox();
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, "信息：");
    box->Press(IDOK);
  }
  // Imports and answers the ID warnings, which must be `warnings` exactly
  // (none when empty).
  void ImportAndWait(int rows, const std::string& warnings = "") {
    app_->Click(导入模板);
    ASSERT_TRUE(WaitUntil([&] { return app_->RosterRowCount() == rows; })) << app_->RosterRowCount();
    // When no warning is expected, absence is what is being checked, so only 300 ms is spent
    // waiting rather than the full patience on every passing run.
    const auto box = app_->WaitMessageBox(warnings.empty() ? 300ms : kPatience);
    if (warnings.empty()) {
      // gtest evaluates the streamed text only when the expectation fails, which is exactly when a
      // box exists to read.
      EXPECT_FALSE(box) << box->text;
      return;
    }
    ASSERT_TRUE(box) << "expected " << warnings;
    // Warnings about IDs come under 提示：, unlike the read errors under 信息：.
    EXPECT_EQ(box->title, "提示：");
    EXPECT_EQ(box->text, warnings);
    box->Press(IDOK);
  }

  RunDirectory dir_;
  std::optional<App> app_;
};

TEST_F(Import, WithoutATemplateTheRosterStaysAsItWas) {
  Start(nullptr);
  ASSERT_TRUE(app_->PutRoster({{"1", "张三", "男", "110101200901010038"}}));
  // PutRoster writes the template itself, so it is removed again to leave the import nothing to
  // find.
  ASSERT_TRUE(RemoveFile(dir_ / kTemplate));
  app_->Click(导入模板);
  ExpectBox("未找到模板文件：数据模板.xls！");
  EXPECT_EQ(app_->RosterRowCount(), 1);
}

TEST_F(Import, AnUnreadableTemplateIsExplainedAndTheRosterStaysAsItWas) {
  Start(nullptr);
  std::string cut = test::FixtureBytes("workbooks", "class40_lo.xls");
  // A third of a real workbook keeps a valid start but loses the rest, so reading fails partway
  // rather than at the header.
  cut.resize(cut.size() / 3);
  ASSERT_TRUE(app_->PutRoster({{"1", "张三", "男", "110101200901010038"}}));
  // The first case is the opening bytes of a PNG picture; its length is given explicitly because
  // the literal contains nulls.
  for (const std::string& bytes : {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), cut}) {
    dir_.Write(kTemplate, bytes);
    app_->Click(导入模板);
    ExpectBox("无法读取模板文件：数据模板.xls！请用电子表格软件将它另存为“Excel 97-2003 工作簿”后再导入。");
    EXPECT_EQ(app_->RosterCell(0, 1), "张三");
  }
}

// The roster as the list shows it, every row and column read from the screen.
std::vector<std::array<std::string, 4>> RosterOnScreen(App& app) {
  // One entry per row the list reports; each cell is read separately through the list view, so the
  // result reflects what the screen shows.
  std::vector<std::array<std::string, 4>> rows(static_cast<size_t>(app.RosterRowCount()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) rows[r][static_cast<size_t>(c)] = app.RosterCell(static_cast<int>(r), c);
  return rows;
}

TEST_F(Import, EveryFormatOfTheClassSavedUnderTheXlsNameImportsAsTheXlsFileDoes) {
  Start("class40_lo.xls");
  ImportAndWait(40, kClass40Warning);
  // The .xls import is the reference every other format must match.
  const auto expected = RosterOnScreen(*app_);
  // Text formats keep the 20th ID as its writer wrote the number: in an
  // exponent form, which draws the same warning, or, from a web system
  // that kept it as text, whole.
  const struct {
    const char* file;
    const char* numberId;  // nullptr: as in the .xls file
  } cases[] = {
      {"class40_lo.xlsx", nullptr},
      {"class40_sheetjs.xlsx", nullptr},
      {"class40_lo.ods", nullptr},
      {"class40_sheetjs.ods", nullptr},
      {"class40_lo_2003.xml", nullptr},
      {"class40_sheetjs_2003.xml", nullptr},
      {"class40_lo.html", "3.2010220100921E+017"},
      {"class40_sheetjs.html", "3.20102E+17"},
      {"class40_lo_utf8.csv", "3.2010220100921E+017"},
      {"class40_lo_gbk.csv", "3.2010220100921E+017"},
      {"class40_lo_utf16.txt", "3.2010220100921E+017"},
      {"class40_sheetjs_utf8.csv", "3.20102E+17"},
      {"class40_sheetjs_gbk.csv", "3.20102E+17"},
      {"class40_sheetjs_utf16.txt", "3.20102E+17"},
      {"class40_web_gb2312.html", "320102201009210200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Dropping back to one row means the wait for 40 rows inside ImportAndWait can only succeed
    // once this import has arrived, not the previous one.
    ASSERT_TRUE(app_->PutRoster({{"1", "张三", "男", "110101200901010038"}}));  // so that each import shows
    dir_.Write(kTemplate, test::FixtureBytes("workbooks", c.file));
    // An ID kept whole draws no warning: "320102201009210200" has no 'E', so whole is true and no
    // box is expected, while "3.20102E+17" expects the class warning.
    const bool whole = c.numberId && std::string(c.numberId).find('E') == std::string::npos;
    ImportAndWait(40, whole ? "" : kClass40Warning);
    auto want = expected;
    // The warning's sheet row 21 lies below the heading row, which makes it the 20th student:
    // roster index 19, column 3 the ID.
    if (c.numberId) want[19][3] = c.numberId;
    EXPECT_EQ(RosterOnScreen(*app_), want);
  }
}

TEST_F(Import, AnXlsxTemplateAloneBesideTheProgramImports) {
  Start(nullptr);
  dir_.Write("数据模板.xlsx", test::FixtureBytes("workbooks", "class40_sheetjs.xlsx"));
  ImportAndWait(40, kClass40Warning);
  EXPECT_EQ(app_->RosterCell(39, 3), "320102201005130400");
}

TEST_F(Import, HostileTemplatesAreExplainedAndTheRosterStaysAsItWas) {
  Start(nullptr);
  std::string claims2Gb = test::FixtureBytes("workbooks", "class40_lo.xlsx");
  // Each ZIP central directory entry starts with "PK\1\2"; the search resumes four bytes on, past
  // the signature just found.
  const size_t entry = claims2Gb.find(std::string("PK\1\2"));
  for (size_t at = entry; at != std::string::npos; at = claims2Gb.find("PK\1\2", at + 4))
    claims2Gb.replace(at + 24, 4, std::string("\0\0\0\x80", 4));  // every part 2 GB
  std::string deep = "<table><tr><td>";
  // A million "<div>" tags come to 5,000,000 bytes of nesting inside one table cell.
  for (int i = 0; i < 1000000; ++i) deep += "<div>";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zip bomb", test::FixtureBytes("workbooks", "hostile_ratio.xlsx")},
      {"entity bomb", test::FixtureBytes("workbooks", "hostile_entities.xlsx")},
      {"truncated part", test::FixtureBytes("workbooks", "hostile_truncated_part.xlsx")},
      {"2 GB size claim", claims2Gb},
      {"nested a million deep", deep},
  };
  // The roster is put in place only once, because every case must leave that same row untouched.
  ASSERT_TRUE(app_->PutRoster({{"1", "张三", "男", "110101200901010038"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write(kTemplate, c.bytes);
    app_->Click(导入模板);
    ExpectBox("无法读取模板文件：数据模板.xls！请用电子表格软件将它另存为“Excel 97-2003 工作簿”后再导入。");
    EXPECT_EQ(app_->RosterCell(0, 1), "张三");
  }
}

TEST_F(Import, ATemplateHeldOpenByAnotherProgramIsSaidToBeInUse) {
  Start(nullptr);
  ASSERT_TRUE(app_->PutRoster({{"1", "张三", "男", "110101200901010038"}}));
  dir_.Write(kTemplate, test::FixtureBytes("workbooks", "class40_lo.xls"));
  // A share mode of 0 lets no other opener in, so the program's own attempt to open the template
  // fails for as long as this handle stays open.
  const HANDLE held = CreateFileW(Widen(dir_ / kTemplate).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  app_->Click(导入模板);
  ExpectBox("模板文件：数据模板.xls 正被其他程序使用，请关闭该程序后再导入。");
  EXPECT_EQ(app_->RosterRowCount(), 1);
  CloseHandle(held);
}

TEST_F(Import, BringsTheClassInSheetOrderAndReturnsToTheStoredRow) {
  // The stored position 38 is the row index the import must come back to and select.
  Start("class40_lo.xls", "[位置设置]\r\n当前位置=38\r\n");
  ImportAndWait(40, kClass40Warning);
  EXPECT_EQ(app_->RosterCell(0, 0), "1");
  EXPECT_EQ(app_->RosterCell(0, 1), "钱欣怡");
  EXPECT_EQ(app_->RosterCell(39, 3), "320102201005130400");
  EXPECT_EQ(app_->RosterCell(6, 3), "32010220100808007X");  // upper-case X box checked at start
  EXPECT_EQ(app_->RosterCell(11, 3), "020102201001130122");
  EXPECT_EQ(app_->SelectedRosterRow(), 38);
  EXPECT_TRUE(app_->RosterRowVisible(38));
  EXPECT_EQ(app_->Text(标签4), "当前学生： " + app_->RosterCell(38, 1) + " " + app_->RosterCell(38, 2));

  // With the upper-case X box cleared, the same ID imports again with a lower-case x.
  app_->Click(大写X选择框);
  ASSERT_TRUE(WaitUntil([&] { return !app_->IsChecked(大写X选择框); }));
  ImportAndWait(40, kClass40Warning);
  EXPECT_EQ(app_->RosterCell(6, 3), "32010220100808007x");
}

TEST_F(Import, AUsedRangeFromRowThreeReadsRowsTwoToTen) {
  // Even though the sheet's used range starts at row three, the empty row 2 is reported as
  // skipped, and stored row 2 counts among the eight students.
  Start("from_row3_lo.xls", "[位置设置]\r\n当前位置=2\r\n");
  ImportAndWait(8, "已跳过1个空行：第2行");
  EXPECT_EQ(app_->RosterCell(0, 1), "学生1");
  EXPECT_EQ(app_->RosterCell(7, 1), "学生8");
  EXPECT_EQ(app_->SelectedRosterRow(), 2);
}

TEST_F(Import, ImportingAgainAfterAPassingCheckKeepsPackagingOpen) {
  Start("clean_class_lo.xls");
  ImportAndWait(12);
  app_->SetText(图片最小编辑框, "1");
  app_->SetText(图片最大编辑框, "500");
  for (int row = 0; row < 12; ++row)
    dir_.Write("images\\" + app_->RosterCell(row, 3) + ".jpg", std::string(20000, 'j'));
  app_->Click(一键检测);
  const auto box = app_->WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "一键检测完毕，可以制作压缩包。");
  box->Press(IDOK);
  // Packaging opens only after the check; FinishPhotoCheck then waits for every 照片检查 result before
  // statuses are read.
  ASSERT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));
  app_->FinishPhotoCheck();
  EXPECT_EQ(app_->RosterStatus(0), "合格");

  // The new roster is judged at once, quietly; packing stays as it was.
  ImportAndWait(12);
  EXPECT_TRUE(WaitUntil([&] { return app_->RosterStatus(0) == "合格"; })) << app_->RosterStatus(0);
  EXPECT_TRUE(app_->IsEnabled(制压缩包));
}

TEST_F(Import, NamesTheRowsWhoseIdsWillCauseTroubleInOneMessage) {
  Start("warnings_lo.xls");
  // Every finding goes into one box, one per line joined by \r\n, in row order.
  ImportAndWait(6,
                "第2行与第4行的身份证号相同，两人的照片会是同一个文件\r\n"
                "第5行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写\r\n"
                "第6行没有身份证号");
  EXPECT_EQ(app_->RosterCell(5, 1), "周八");
}

TEST_F(Import, FormattedRowsAfterTheLastStudentAreNotStudents) {
  Start("formatted_to_row100_lo.xls");
  ImportAndWait(40, "已跳过1个空行：第12行");  // the empty row between students 10 and 11
  EXPECT_EQ(app_->RosterCell(9, 0), "10");
  EXPECT_EQ(app_->RosterCell(10, 0), "11");
  EXPECT_EQ(app_->RosterCell(39, 0), "40");
}

TEST_F(Import, AClassListWithATitleAboveItsHeadingsImportsItsStudents) {
  Start("roster_titled_lo.xls");
  ImportAndWait(4, "已跳过表头以上的2行");
  EXPECT_EQ(app_->RosterCell(0, 1), "李娜");
  EXPECT_EQ(app_->RosterCell(3, 3), "110101201009040053");
}

TEST_F(Import, AWholeClassGetsItsPhotosByDropInFastModeAndPassesTheCheck) {
  Start("class40_lo.xls");
  ImportAndWait(40, kClass40Warning);
  app_->SetText(图片最小编辑框, "1");
  app_->SetText(图片最大编辑框, "500");
  app_->Click(高速选择框);
  ASSERT_TRUE(WaitUntil([&] { return app_->IsChecked(高速选择框); }));
  const std::string photo = test::FixtureBytes("pictures", "orient_1.jpg");
  ASSERT_FALSE(photo.empty());
  dir_.Write("portrait.jpg", photo);
  for (int row = 0; row < 40; ++row) {
    app_->ClickRosterRow(row);
    // The drop applies to the current student, so the selection must have moved before the file
    // goes down, and each status must settle before the next row.
    ASSERT_TRUE(WaitUntil([&] { return app_->SelectedRosterRow() == row; })) << row;
    app_->DropFiles({dir_ / "portrait.jpg"});
    ASSERT_TRUE(WaitUntil([&] { return app_->RosterStatus(row) == "合格"; })) << row << app_->RosterStatus(row);
  }
  app_->Click(一键检测);
  const auto box = app_->WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "一键检测完毕，可以制作压缩包。");
  box->Press(IDOK);
  app_->FinishPhotoCheck();
  for (int row = 0; row < 40; ++row) {
    EXPECT_EQ(app_->RosterStatus(row), "合格") << row;
    EXPECT_TRUE(dir_.Exists("images\\" + app_->RosterCell(row, 3) + ".jpg")) << row;
  }
  EXPECT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));
}

// A whole grade behaves as a class does: the stored row selected, shown
// and scrolled to, saving moves on and stops at the last row, the check
// writes every status.
TEST_F(Import, AGradeOfFiveThousandBehavesAsAClass) {
  constexpr int kRows = 5000;
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < kRows; ++i)
    students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), i % 2 ? "女" : "男",
                        "4401012010" + std::to_string(10000000 + i) + (i == 4998 ? "x" : "")});
  // The template goes in first so Start(nullptr) leaves it alone while writing the stored position
  // 4997.
  dir_.Write(kTemplate, test::RosterWorkbook(students));
  Start(nullptr, "[位置设置]\r\n当前位置=4997\r\n");
  ImportAndWait(kRows);
  EXPECT_EQ(app_->RosterCell(0, 1), "学生1");
  EXPECT_EQ(app_->RosterCell(4998, 3), "440101201010004998X");
  // A row past the last one reads as empty.
  EXPECT_EQ(app_->RosterCell(kRows, 1), "");
  EXPECT_EQ(app_->SelectedRosterRow(), 4997);
  EXPECT_TRUE(app_->RosterRowVisible(4997));
  EXPECT_EQ(app_->Text(标签4), "当前学生： 学生4998 女");
  EXPECT_EQ(app_->Text(标签5), "身份证号： 440101201010004997");

  app_->SetText(图片最小编辑框, "-1");  // any size passes: the settings hold no compression
  app_->SetText(图片最大编辑框, "500");
  dir_.Write("portrait.jpg", test::FixtureBytes("pictures", "orient_1.jpg"));
  // No row is clicked here: the loop relies on each save moving the selection on from the stored
  // row 4997, so each wait checks where saving has led.
  for (const int row : {4997, 4998, 4999}) {
    ASSERT_TRUE(WaitUntil([&] { return app_->SelectedRosterRow() == row; })) << row;
    app_->DropFiles({dir_ / "portrait.jpg"});  // the sample drawing is never saved
    app_->Click(保存照片);
    ASSERT_TRUE(WaitUntil([&] { return app_->RosterStatus(row) == "合格"; })) << row << app_->RosterStatus(row);
  }
  EXPECT_TRUE(WaitUntil([&] { return app_->Text(标签5) == "身份证号： 440101201010004999"; })) << app_->Text(标签5);
  EXPECT_EQ(app_->SelectedRosterRow(), 4999) << "the last row stays current";
  EXPECT_TRUE(app_->RosterRowVisible(4999));
  EXPECT_TRUE(dir_.Exists("images\\440101201010004998X.jpg"));

  app_->ClickRosterRow(4996);
  EXPECT_TRUE(WaitUntil([&] { return app_->Text(标签4) == "当前学生： 学生4997 男"; })) << app_->Text(标签4);

  // The check runs over all 5000 rows; rows without a file get 照片不存在, which keeps packaging
  // closed.
  app_->Click(一键检测);
  const auto box = app_->WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "存在不合格照片，请修改。");
  box->Press(IDOK);
  EXPECT_EQ(app_->RosterStatus(0), "照片不存在");
  EXPECT_EQ(app_->RosterStatus(4996), "照片不存在");
  EXPECT_EQ(app_->RosterStatus(4998), "合格");
  EXPECT_FALSE(app_->IsEnabled(制压缩包));
  EXPECT_EQ(app_->SelectedRosterRow(), 4996) << "the check leaves the current student";
  EXPECT_TRUE(app_->Screenshot(ArtifactPath("roster_5000.bmp")));
}

}  // namespace
}  // namespace xj::e2e
