/*
 * Exercises the roster of imported student rows and the checks run over it. A Roster is filled by
 * Replace, read by Cell, and given verdicts through SetStatus and SetPhotoCheck, which both feed
 * the status column; Replace clears every verdict. A background photo check is taken with
 * PendPhotoCheck and written back by ApplyPhotoCheck only while the row still holds the photo it
 * was taken from. CheckClass looks for each row's photo in the photo folder under a run directory,
 * judges its size in whole kilobytes and returns how many rows qualified.
 */
#include "roster/roster.h"

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "roster/class_check.h"
#include "roster/workbook/workbook.h"
#include "settings/startup.h"
#include "support/roster_workbook.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

TEST(RosterTest, ReadsEmptyOutsideItsRowsAndSetsOnlyStatuses) {
  Roster roster;
  std::vector<TemplateRow> rows = {{"1", "张三", "男", "11010120090101003x"}, {"2", "李四", "女", "x12x"}};
  // Only the first x of an ID is raised: 11010120090101003x ends in X, while x12x becomes X12x and
  // keeps its last x.
  UpperFirstXOfIds(rows);
  roster.Replace(rows);
  EXPECT_EQ(roster.RowCount(), 2);
  EXPECT_EQ(roster.Cell(0, k身份证号码), "11010120090101003X");
  EXPECT_EQ(roster.Cell(1, k身份证号码), "X12x");
  EXPECT_EQ(roster.Cell(1, k姓名), "李四");
  EXPECT_EQ(roster.Cell(0, k生成照片情况), "");
  // Rows and columns outside the roster read as empty text rather than failing; kRosterColumnCount
  // is one past the last column.
  for (const auto& [row, column] : {std::pair{-1, 1}, {2, 1}, {0, -1}, {0, kRosterColumnCount}})
    EXPECT_EQ(roster.Cell(row, column), "") << row << "," << column;

  // SetStatus answers true only for a row that exists, and it writes the verdict's text into the
  // status column as well.
  EXPECT_TRUE(roster.SetStatus(1, PhotoStatus::kQualified));
  EXPECT_EQ(roster.Status(1), PhotoStatus::kQualified);
  EXPECT_EQ(roster.Cell(1, k生成照片情况), "合格");
  EXPECT_FALSE(roster.SetStatus(2, PhotoStatus::kQualified));
  EXPECT_FALSE(roster.SetStatus(-1, PhotoStatus::kQualified));
  EXPECT_EQ(roster.Status(2), PhotoStatus::kNone);
  // The photo check has a column of its own, beside the size verdict.
  EXPECT_TRUE(roster.SetPhotoCheck(1, "头部偏小、模糊"));
  EXPECT_EQ(roster.Cell(1, k照片检查), "头部偏小、模糊");
  // Findings in the photo check add a note to the status column's text; the passing check text
  // takes it back to the plain verdict.
  EXPECT_EQ(roster.Cell(1, k生成照片情况), "合格（需检查）") << "the status never reads as if nothing were found";
  EXPECT_TRUE(roster.SetPhotoCheck(1, "通过"));
  EXPECT_EQ(roster.Cell(1, k生成照片情况), "合格");
  EXPECT_FALSE(roster.SetPhotoCheck(2, "通过"));

  // Replace takes IDs as given, so the x here stays lower case, and it drops the statuses and
  // photo checks of the rows it replaces.
  roster.Replace({{"1", "", "", "12x"}});
  EXPECT_EQ(roster.Cell(0, k身份证号码), "12x");
  EXPECT_EQ(roster.Status(0), PhotoStatus::kNone) << "a new import starts without verdicts";
  EXPECT_EQ(roster.Cell(0, k生成照片情况), "");
  EXPECT_EQ(roster.PhotoCheck(0), "");
}

TEST(RosterTest, NamesForListsTellsStudentsOfOneNameApart) {
  Roster roster;
  roster.Replace({{"1", "王浩", "男", "110101200901011234"},
                  {"2", " 李四 ", "女", "220"},
                  {"", "王浩", "男", "11010120090202567X"},
                  {"", "王浩", "男", "12"},
                  {"5", "", "", "330"}});
  // Names are trimmed. A repeated name is told apart by its row's number, or by the last four
  // characters of its ID when the number is empty (567X), or by the whole ID when it is shorter
  // (12). A row without a name shows only its number.
  EXPECT_EQ(NamesForLists(roster), (std::vector<std::string>{"王浩（序号1）", "李四", "王浩（身份证尾号567X）",
                                                             "王浩（身份证尾号12）", "序号5"}));
}

TEST(ListingDecidesTest, OnlyNamesWhoseCaseFoldsAsAscii) {
  const struct {
    const char* name;
    bool decides;
  } cases[] = {
      {"11010120090101002X.jpg", true},
      {"张三11010120090101002X.jpg", true},
      {"阿依·买买提4401.jpg", true},
      {".jpg", true},  // a row without an ID
      {"a b-c_(1).jpg", true},
      {"Élise4401.jpg", false},  // Latin letters beyond ASCII have case
      {"ＡＢ4401.jpg", false},   // so do full-width ones
      {"PHOTO~1.jpg", false},    // a short name may stand for a long one
      {"sub\\4401.jpg", false},
      {"sub/4401.jpg", false},
      {"44*1.jpg", false},
      {"con.jpg", false},
      {"COM1.jpg", false},
      {"com10.jpg", true},
      {"LPT².jpg", false},
      {"\xFF\xFE.jpg", false},  // no UTF-8
  };
  // False wherever a case-blind lookup could match more than plain ASCII folding predicts: letters
  // with case beyond ASCII, short names with a tilde, path separators, wildcards, device names
  // such as CON, COM1 and LPT², and bytes that are not UTF-8. com10 is no device name, so it
  // decides.
  for (const auto& c : cases) EXPECT_EQ(ListingDecides(c.name), c.decides) << c.name;
}

// A photo judged in the background is written only while its row still
// holds that photo: a save or a new roster in the meantime wins.
TEST(PhotoCheckResultTest, AResultJudgedFromAnOlderPhotoIsDropped) {
  // Each case builds a fresh roster, so one case's edits never reach the next.
  const auto roster = [] {
    Roster r;
    r.Replace({{"1", "张三", "男", "110"}, {"2", "李四", "女", "220"}});
    return r;
  };
  const struct {
    const char* what;
    void (*meanwhile)(Roster&);
    bool applied;
    const char* shown;
  } cases[] = {
      {"nothing changed", [](Roster&) {}, true, "头部偏小"},
      {"another row saved", [](Roster& r) { r.SetPhotoCheck(1, "通过"); }, true, "头部偏小"},
      {"a newer photo saved", [](Roster& r) { r.SetPhotoCheck(0, "通过"); }, false, "通过"},
      {"the same roster imported again", [](Roster& r) { r.Replace({{"1", "张三", "男", "110"}}); }, false, ""},
      {"another student in the row", [](Roster& r) { r.Replace({{"1", "王五", "男", "330"}}); }, false, ""},
      {"imported again, then a newer photo saved",
       [](Roster& r) {
         r.Replace({{"1", "张三", "男", "110"}});
         r.SetPhotoCheck(0, "");
         r.SetPhotoCheck(0, "通过");
       },
       false, "通过"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Roster r = roster();
    r.SetPhotoCheck(0, "模糊");
    // The pending check remembers which photo row 0 holds at this moment, and it empties the check
    // column until a result arrives.
    const PendingCheck pending = PendPhotoCheck(r, 0);
    EXPECT_EQ(r.PhotoCheck(0), "") << "emptied until judged";
    c.meanwhile(r);
    // A save in another row leaves the pending result valid. Any Replace, even with identical
    // rows, or a newer save in the same row makes ApplyPhotoCheck refuse and leave the column as
    // it is.
    EXPECT_EQ(ApplyPhotoCheck(r, pending, "头部偏小"), c.applied);
    EXPECT_EQ(r.PhotoCheck(0), c.shown);
  }
}

// The workbook the end-to-end tests put rosters in place with.
TEST(RosterWorkbookTest, ReadsBackAsWritten) {
  // 20000 students give the written workbook a size far beyond the small case.
  for (const size_t students : {size_t{3}, size_t{20000}}) {
    std::vector<std::array<std::string, 4>> rows(students);
    for (size_t i = 0; i < students; ++i)
      rows[i] = {std::to_string(i + 1), "学生" + std::to_string(i), i % 2 ? "女" : "",
                 "4401" + std::to_string(i) + "x"};
    const std::string file = test::RosterWorkbook(rows);
    const auto sheet = ReadRosterSheet({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    ASSERT_TRUE(sheet) << students;
    // The used range counts one heading row above the students.
    EXPECT_EQ(sheet->usedRowCount, static_cast<int>(students) + 1);
    EXPECT_EQ(sheet->rows, rows);
  }
}

class CheckClassTest : public testing::Test {
 protected:
  // CheckClass looks for photos in this folder, so it must exist before each test adds files.
  void SetUp() override { ASSERT_TRUE(EnsureDirectory(PhotoFolderFor(run_.Path()))); }
  void Photo(const std::string& name, size_t bytes) const {
    // The file's contents are filler: only its size in bytes is judged.
    ASSERT_TRUE(ReplaceFileContents(JoinPath(PhotoFolderFor(run_.Path()), name), std::string(bytes, 'j')));
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (int row = 0; row < roster_.RowCount(); ++row) out.push_back(roster_.Cell(row, k生成照片情况));
    return out;
  }
  // Photos are judged against a window of 10 to 60 KB, and withName chooses whether the file is
  // looked for under the student's name followed by the ID.
  CheckOptions Options(bool withName = false) const { return {run_.Path(), withName, 10, 60}; }

  test::TempDir run_;
  Roster roster_;
};

TEST_F(CheckClassTest, JudgesEachPhotoBySizeInWholeKilobytes) {
  roster_.Replace({{"1", "甲", "男", "A1"},
                   {"2", "乙", "男", "A2"},
                   {"3", "丙", "女", "A3"},
                   {"4", "丁", "女", "A4"},
                   {"5", "戊", "男", "A5"},
                   {"6", "己", "男", "a6"},
                   {"7", "庚", "女", "A7"}});
  // Whole KB round at the half: 10751/1024 is about 10.499 and counts 10, 10752 is exactly 10.5
  // and counts 11; likewise 60927 counts 59 and 60928 counts 60.
  Photo("A1.jpg", 10751);  // 10 KB: the window excludes its bounds
  Photo("A2.jpg", 10752);  // 11 KB
  Photo("A3.jpg", 60927);  // 59 KB
  Photo("A4.jpg", 60928);  // 60 KB
  ASSERT_TRUE(EnsureDirectory(JoinPath(PhotoFolderFor(run_.Path()), "A5.jpg")));  // a folder is no photo
  Photo("A6.jpg", 20000);  // found whatever the case of its ASCII letters
  // Three rows qualify: A2, A3 and the lower-case a6, which finds A6.jpg. A7 has no file at all.
  EXPECT_EQ(CheckClass(roster_, Options()), 3);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"图片文件大小不在要求范围内", "合格", "合格",
                                                  "图片文件大小不在要求范围内", "照片不存在", "合格", "照片不存在"}));
}

TEST_F(CheckClassTest, NamesTheFileAfterTheNameWhenAskedAndAsksThePathOfNamesTheListingCannotDecide) {
  roster_.Replace({{"1", "张三", "男", "4401"}, {"2", "Élise", "女", "4402"}, {"3", "", "", "P~1"}});
  for (const char* name : {"张三4401.jpg", "Élise4402.jpg", "P~1.jpg", "4402.jpg"}) Photo(name, 20000);
  // With names, 张三4401.jpg is found directly, while Élise4402.jpg and P~1.jpg are names the
  // listing cannot decide, so their paths are asked. Without names, 4402.jpg and P~1.jpg are found
  // and 4401.jpg is missing, which gives 2. The statuses checked below come from this second run.
  EXPECT_EQ(CheckClass(roster_, Options(true)), 3);
  EXPECT_EQ(CheckClass(roster_, Options(false)), 2);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"照片不存在", "合格", "合格"}));
}

// An ID that cannot name a file of its own is never looked up: the file
// it would reach lies outside the photo folder or is a device.
TEST_F(CheckClassTest, AnIdThatCannotNameAFileHasNoPhoto) {
  // 逃逸.jpg is placed in the run folder, one level above the photo folder, where the first ID would
  // reach it; NUL is a device.
  roster_.Replace({{"1", "甲", "男", "..\\逃逸"}, {"2", "乙", "男", "NUL"}});
  ASSERT_TRUE(ReplaceFileContents(JoinPath(run_.Path(), "逃逸.jpg"), std::string(20000, 'j')));
  EXPECT_EQ(CheckClass(roster_, Options()), 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"照片不存在", "照片不存在"}));
}

TEST_F(CheckClassTest, WithoutAPhotoFolderEveryPhotoIsMissing) {
  roster_.Replace({{"1", "张三", "男", "4401"}});
  // Removing the photo folder turns every lookup into a missing photo instead of an error.
  ASSERT_TRUE(RemoveTree(PhotoFolderFor(run_.Path())));
  EXPECT_EQ(CheckClass(roster_, Options()), 0);
  EXPECT_EQ(Statuses(), std::vector<std::string>{"照片不存在"});
}

}  // namespace
}  // namespace xj
