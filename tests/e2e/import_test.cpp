// Importing the class roster from 数据模板.xls beside the program.
#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "harness.h"
#include "support/fixture.h"

namespace xj::e2e {
namespace {

constexpr const char* kTemplate = "数据模板.xls";
// class40_lo.xls stores one ID as a number.
constexpr const char* kClass40Warning =
    "第20行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写";

class Import : public testing::Test {
 protected:
  void Start(const char* workbook, const char* settings = nullptr) {
    if (workbook) dir_.Write(kTemplate, test::FixtureBytes("workbooks", workbook));
    if (settings) dir_.Write("设置.kym", Gbk(settings));
    app_.emplace(dir_);
    ASSERT_TRUE(app_->Window());
  }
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
    const auto box = app_->WaitMessageBox(warnings.empty() ? 300ms : kPatience);
    if (warnings.empty()) {
      EXPECT_FALSE(box) << box->text;
      return;
    }
    ASSERT_TRUE(box) << "expected " << warnings;
    EXPECT_EQ(box->title, "提示：");
    EXPECT_EQ(box->text, warnings);
    box->Press(IDOK);
  }

  RunDirectory dir_;
  std::optional<App> app_;
};

TEST_F(Import, WithoutATemplateTheRosterStaysAsItWas) {
  Start(nullptr);
  app_->AddRosterRow({"1", "张三", "男", "110101200901010038"});
  app_->Click(导入模板);
  ExpectBox("未找到模板文件：数据模板.xls！");
  EXPECT_EQ(app_->RosterRowCount(), 1);
}

TEST_F(Import, AnUnreadableTemplateIsExplainedAndTheRosterStaysAsItWas) {
  Start(nullptr);
  std::string cut = test::FixtureBytes("workbooks", "class40_lo.xls");
  cut.resize(cut.size() / 3);
  for (const std::string& bytes : {std::string("姓名,身份证号码\r\n张三,1101\r\n"), cut}) {
    dir_.Write(kTemplate, bytes);
    app_->AddRosterRow({"1", "张三", "男", "110101200901010038"});
    app_->Click(导入模板);
    ExpectBox("无法读取模板文件：数据模板.xls！请用电子表格软件将它另存为“Excel 97-2003 工作簿”后再导入。");
    EXPECT_EQ(app_->RosterCell(0, 1), "张三");
  }
}

TEST_F(Import, BringsTheClassInSheetOrderAndReturnsToTheStoredRow) {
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

  app_->Click(大写X选择框);
  ASSERT_TRUE(WaitUntil([&] { return !app_->IsChecked(大写X选择框); }));
  ImportAndWait(40, kClass40Warning);
  EXPECT_EQ(app_->RosterCell(6, 3), "32010220100808007x");
}

TEST_F(Import, AUsedRangeFromRowThreeReadsRowsTwoToTen) {
  Start("from_row3_lo.xls", "[位置设置]\r\n当前位置=2\r\n");
  ImportAndWait(9, "第1行没有身份证号");
  EXPECT_EQ(app_->RosterCell(0, 1), "");
  EXPECT_EQ(app_->RosterCell(1, 1), "学生1");
  EXPECT_EQ(app_->RosterCell(8, 1), "学生8");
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
  ASSERT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));
  EXPECT_EQ(app_->RosterCell(0, 4), "合格");

  ImportAndWait(12);
  EXPECT_EQ(app_->RosterCell(0, 4), "");
  EXPECT_TRUE(app_->IsEnabled(制压缩包));
}

TEST_F(Import, NamesTheRowsWhoseIdsWillCauseTroubleInOneMessage) {
  Start("warnings_lo.xls");
  ImportAndWait(6,
                "第1行与第3行的身份证号相同，两人的照片会是同一个文件\r\n"
                "第4行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写\r\n"
                "第5行没有身份证号");
  EXPECT_EQ(app_->RosterCell(5, 1), "周八");
}

TEST_F(Import, FormattedRowsAfterTheLastStudentAreNotStudents) {
  Start("formatted_to_row100_lo.xls");
  ImportAndWait(41, "第11行没有身份证号");  // the empty row between students 10 and 11 stays
  EXPECT_EQ(app_->RosterCell(9, 0), "10");
  EXPECT_EQ(app_->RosterCell(10, 1), "");
  EXPECT_EQ(app_->RosterCell(40, 0), "40");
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
    ASSERT_TRUE(WaitUntil([&] { return app_->SelectedRosterRow() == row; })) << row;
    app_->DropFiles({dir_ / "portrait.jpg"});
    ASSERT_TRUE(WaitUntil([&] { return app_->RosterCell(row, 4) == "合格"; })) << row << app_->RosterCell(row, 4);
  }
  app_->Click(一键检测);
  const auto box = app_->WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "一键检测完毕，可以制作压缩包。");
  box->Press(IDOK);
  for (int row = 0; row < 40; ++row) {
    EXPECT_EQ(app_->RosterCell(row, 4), "合格") << row;
    EXPECT_TRUE(dir_.Exists("images\\" + app_->RosterCell(row, 3) + ".jpg")) << row;
  }
  EXPECT_TRUE(WaitUntil([&] { return app_->IsEnabled(制压缩包); }));
}

}  // namespace
}  // namespace xj::e2e
