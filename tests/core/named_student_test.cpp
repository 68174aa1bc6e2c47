// A single photo whose file names another student of the class than the
// one selected.
#include "roster/named_student.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

Roster Class() {
  Roster roster;
  roster.Replace({{"1", "王子涵", "男", "320102201201011011"},
                  {"2", "李欣怡", "女", "320102201201011020"},
                  {"3", "张伟", "男", "320102201201011038"},
                  {"4", "张伟", "男", "320102201201011046"}});
  return roster;
}

TEST(NamedStudent, AFileNamingAnotherStudentIsCaught) {
  const Roster roster = Class();
  const struct {
    const char* file;
    int selected;
    int named;  // -1: nothing to ask
  } cases[] = {
      {"李欣怡.jpg", 0, 1},
      {"C:\\家长发来\\李欣怡.jpg", 0, 1},       // a dropped path
      {"Z:/photos/320102201201011020.png", 0, 1},  // by the ID
      {"2 李欣怡.jpg", 0, 1},                      // 序号 and name
      {"李欣怡.jpg", 1, -1},                       // the selected student's own
      {"王子涵.jpg", 0, -1},
      {"IMG_2041.jpg", 0, -1},                     // names nobody
      {"张伟.jpg", 0, -1},                         // two students of that name
      {"320102201201011046.jpg", 0, 3},            // one of them by the ID
      {"李欣怡.jpg", -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " with row " << c.selected);
    const auto named = NamedOtherStudent(c.file, roster, c.selected);
    ASSERT_EQ(named.has_value(), c.named >= 0);
    if (named) {
      EXPECT_EQ(named->row, c.named);
      EXPECT_EQ(named->name, roster.Cell(c.named, k姓名));
    }
  }
}

TEST(NamedStudent, TheQuestionNamesBothStudents) {
  EXPECT_EQ(OtherStudentQuestion("李欣怡", "王子涵"), "文件名是「李欣怡」，当前选中的学生是「王子涵」。仍然用于王子涵吗？");
}

}  // namespace
}  // namespace xj
