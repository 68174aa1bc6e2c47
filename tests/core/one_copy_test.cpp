// The mark one running copy of the program holds for its folder.
#include <gtest/gtest.h>

#include "settings/startup.h"

namespace xj {
namespace {

TEST(OneCopyMark, OneFolderOneNameWhateverItsSpelling) {
  const std::string mark = OneCopyMarkName("D:\\学籍照片\\二年级");
  for (const char* same : {"d:\\学籍照片\\二年级", "D:/学籍照片/二年级", "D:\\学籍照片\\二年级\\"})
    EXPECT_EQ(OneCopyMarkName(same), mark) << same;
  for (const char* other : {"D:\\学籍照片\\三年级", "D:\\学籍照片", "E:\\学籍照片\\二年级"})
    EXPECT_NE(OneCopyMarkName(other), mark) << other;
  // A name the system takes for a mutex: no separators, a fixed length.
  EXPECT_EQ(mark.find('\\'), std::string::npos);
  EXPECT_EQ(mark.size(), OneCopyMarkName("C:\\x").size());
}

}  // namespace
}  // namespace xj
