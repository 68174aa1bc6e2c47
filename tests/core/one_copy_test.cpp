// The mark one running copy of the program holds for its folder.
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "settings/startup.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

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

// Another spelling of the folder (here "..", elsewhere a short name or a
// mapped drive's UNC path) once made a second mark: its identity does not.
TEST(OneCopyMark, TheFolderIsKnownByItsIdentityNotItsSpelling) {
  test::TempDir dir;
  const std::string grade = dir / "二年级";
  ASSERT_TRUE(EnsureDirectory(grade));
  ASSERT_TRUE(EnsureDirectory(dir / "三年级"));
  const auto identity = FolderIdentity(grade);
  ASSERT_TRUE(identity);
  EXPECT_EQ(FolderIdentity(JoinPath(JoinPath(dir / "三年级", ".."), "二年级")), identity);
  EXPECT_NE(FolderIdentity(dir / "三年级"), identity);
  EXPECT_EQ(FolderIdentity(dir / "不存在"), std::nullopt);
#ifndef _WIN32
  ASSERT_EQ(symlink(grade.c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(FolderIdentity(dir / "link"), identity);
#endif
}

}  // namespace
}  // namespace xj
