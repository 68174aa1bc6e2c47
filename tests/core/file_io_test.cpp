/*
 * Tests the file helpers the program relies on: splitting a path into the folder levels that can
 * be created, creating and removing folder trees, size-limited reads, probing a folder for write
 * access, and the temporary names that saves write to. Each test works inside its own
 * test::TempDir, so no test sees another's files. The temporary-file tests tie three calls
 * together. TemporaryNameBeside puts the writing process's id into a name, TemporaryFileOwner
 * reads that id back, and RemoveStaleTemporaryFiles deletes only the names whose process has
 * ended.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "settings/startup.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// Each case lists the prefixes that can be created, shortest first. Roots such as a bare drive,
// "/" or a UNC server\share never appear, and a trailing separator adds no empty level. Doubled
// separators inside the path are kept as typed, as "C:/a//b" shows.
TEST(DirectoryLevels, LeavesOutWhatCannotBeCreated) {
  const struct {
    const char* path;
    std::vector<std::string> levels;
  } cases[] = {
#ifdef _WIN32
      {"C:\\a\\b", {"C:\\a", "C:\\a\\b"}},
      {"C:\\a\\b\\", {"C:\\a", "C:\\a\\b"}},
      {"C:/a//b/", {"C:/a", "C:/a//b"}},
      {"C:\\", {}},
      {"\\\\server\\share\\a\\b", {"\\\\server\\share\\a", "\\\\server\\share\\a\\b"}},
      {"\\\\server\\share", {}},
      {"D:\\学籍 照片\\images\\", {"D:\\学籍 照片", "D:\\学籍 照片\\images"}},
#else
      {"/a/b", {"/a", "/a/b"}},
      {"/a/b/", {"/a", "/a/b"}},
      {"/", {}},
      {"rel/x", {"rel", "rel/x"}},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryLevels(c.path), c.levels) << c.path;
}

TEST(EnsureDirectory, CreatesEveryMissingLevelWithOrWithoutATrailingSeparator) {
  test::TempDir dir;
  // The CJK names and the space inside a level check that every level is created whatever
  // characters it holds.
  const std::string nested = JoinPath(JoinPath(dir / "一", "二 级"), "三");
  EXPECT_TRUE(EnsureDirectory(nested));
  EXPECT_TRUE(IsDirectory(nested));
  // Calling it again on a folder that exists still succeeds, even with a trailing separator, so
  // callers need no existence check first.
  EXPECT_TRUE(EnsureDirectory(nested + kPathSeparator));

  const std::string other = dir / "images";
  EXPECT_TRUE(EnsureDirectory(other + kPathSeparator));
  EXPECT_TRUE(IsDirectory(other));
}

TEST(EnsureDirectory, FailsWhenAFileIsInTheWay) {
  test::TempDir dir;
  // A plain file holding the folder's name must make EnsureDirectory fail and must survive
  // unchanged, not be replaced.
  ASSERT_TRUE(ReplaceFileContents(dir / "images", "not a folder"));
  EXPECT_FALSE(EnsureDirectory(dir / "images"));
  EXPECT_FALSE(IsDirectory(dir / "images"));
  EXPECT_TRUE(FileExists(dir / "images"));
}

TEST(EnsurePhotoFolder, LeavesAnExistingFolderAndAnythingInTheWayAlone) {
  test::TempDir withFolder;
  ASSERT_TRUE(EnsureDirectory(withFolder / "images"));
  ASSERT_TRUE(ReplaceFileContents(JoinPath(withFolder / "images", "123.jpg"), "photo"));
  // EnsurePhotoFolder returns nothing to check, so the test judges it by what survives. An
  // existing images folder keeps its photo, and a file named images is neither removed nor
  // overwritten.
  EnsurePhotoFolder(withFolder.Path());
  EXPECT_EQ(ReadFileBytes(JoinPath(withFolder / "images", "123.jpg")), "photo");

  test::TempDir withFile;
  ASSERT_TRUE(ReplaceFileContents(withFile / "images", "file"));
  EnsurePhotoFolder(withFile.Path());
  EXPECT_EQ(ReadFileBytes(withFile / "images"), "file");
}

// A file larger than anything the program reads (a 600 MB file named
// 张三.jpg) is refused instead of filling a 32-bit program's memory.
TEST(ReadFileBytes, RefusesAFileLargerThanAnythingTheProgramReads) {
  test::TempDir dir;
  const std::string path = dir / "张三.jpg";
  ASSERT_TRUE(WriteNewFile(path, "x"));
  // Sparse: no disk is spent on it.
  std::filesystem::resize_file(std::filesystem::u8path(path), kLargestFileRead + 1);
  // One byte over kLargestFileRead is enough for nullopt; no partial read is returned.
  EXPECT_FALSE(ReadFileBytes(path).has_value());  // (a 256 MB text is not to be printed)
  // Shrinking to 3 bytes pads with zeros, so the expected value holds two NULs and is built with
  // the length constructor.
  std::filesystem::resize_file(std::filesystem::u8path(path), 3);
  EXPECT_EQ(ReadFileBytes(path), std::string("x\0\0", 3));
}

TEST(FolderAcceptsNewFile, LeavesNoProbeBehindAndSaysNoForAMissingFolder) {
  test::TempDir dir;
  EXPECT_TRUE(FolderAcceptsNewFile(dir.Path()));
  // An empty folder after a successful probe shows that FolderAcceptsNewFile deletes whatever it
  // wrote to test the folder.
  EXPECT_TRUE(dir.Entries().empty());
  // A missing folder answers false and is not created.
  EXPECT_FALSE(FolderAcceptsNewFile(dir / "不存在"));
}

// A temporary name is the target name, then .~, the writer's process id, a dash, a serial and
// .tmp. Only an exact match whose id fits uint32_t yields an owner. The target part may be empty
// (.~7-7.tmp), but a~1-2.tmp lacks the .~ marker and is not one.
TEST(TemporaryFiles, OursAreKnownByTheirNameWithTheWritersProcess) {
  const struct {
    const char* name;
    std::optional<uint32_t> owner;
  } cases[] = {
      {"110101200901010011.jpg.~4242-17.tmp", 4242},
      {"设置.kym.~32-0.tmp", 32},
      {".~7-7.tmp", 7},
      {"a.jpg.~1.tmp", std::nullopt},  // no serial
      {"a.jpg.~x-1.tmp", std::nullopt},
      {"a.jpg.~1-2.tmp.jpg", std::nullopt},
      {"a.jpg.~-2.tmp", std::nullopt},
      {"a.jpg.~99999999999-1.tmp", std::nullopt},  // no process has that id
      {"a~1-2.tmp", std::nullopt},
      {"Thumbs.db", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryFileOwner(c.name), c.owner) << c.name;
  const std::string made = TemporaryNameBeside("照片.jpg");
  EXPECT_EQ(TemporaryFileOwner(made), CurrentProcessId()) << made;
  std::string fromAnotherThread;
  // Both threads share one process id, so their names can differ only through the serial, and a
  // background save never writes into the same temporary file as a foreground one.
  std::thread([&] { fromAnotherThread = TemporaryNameBeside("照片.jpg"); }).join();
  EXPECT_NE(fromAnotherThread, made) << "a save in the background needs a name of its own";
}

TEST(TemporaryFiles, StartUpRemovesThoseOfRunsThatEnded) {
  test::TempDir dir;
  const std::string images = dir / "images";
  ASSERT_TRUE(EnsureDirectory(images));
  const std::string ended = ".~" + std::to_string(0x7FFFFFF0) + "-1.tmp";  // no such process
  const std::string mine = ".~" + std::to_string(CurrentProcessId()) + "-1.tmp";
  for (const std::string& path : {dir / ("设置.kym" + ended), JoinPath(images, "1.jpg" + ended),
                                  JoinPath(images, "2.jpg" + mine), JoinPath(images, "1.jpg"), dir / "notes.~1-2.txt"})
    ASSERT_TRUE(WriteNewFile(path, "x"));
  // Cleanup also reaches into images. Even the temporary carrying this process's own id is
  // removed. notes.~1-2.txt stays because it does not end in .tmp, and 1.jpg stays as an ordinary
  // file.
  RemoveStaleTemporaryFiles(dir.Path());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"images", "notes.~1-2.txt"}));
  const auto left = FilesIn(images);
  ASSERT_TRUE(left && left->size() == 1);
  EXPECT_EQ(left->front().name, "1.jpg");
}

#ifndef _WIN32
// A forked child keeps its process id alive, so a temporary named with that id must survive
// cleanup. Once the child is killed and reaped, the same file counts as stale.
TEST(TemporaryFiles, ThoseOfACopyStillRunningStay) {
  test::TempDir dir;
  const pid_t copy = fork();
  if (copy == 0) {
    // The child waits for a signal, then leaves with _exit, which skips the exit handlers and
    // stdio flushing inherited from the test process.
    pause();
    _exit(0);
  }
  ASSERT_GT(copy, 0);
  const std::string path = dir / ("设置.kym.~" + std::to_string(copy) + "-3.tmp");
  ASSERT_TRUE(WriteNewFile(path, "being written"));
  RemoveStaleTemporaryFiles(dir.Path());
  EXPECT_TRUE(FileExists(path));
  kill(copy, SIGKILL);
  // waitpid reaps the child, so its id no longer names any process when the second cleanup runs.
  waitpid(copy, nullptr, 0);
  RemoveStaleTemporaryFiles(dir.Path());
  EXPECT_FALSE(FileExists(path));
}
#endif

TEST(FilesIn, ListsTheFilesWithTheirSizesAndNothingElse) {
  test::TempDir dir;
  ASSERT_TRUE(ReplaceFileContents(dir / "照片 1.jpg", std::string(1500, 'a')));
  ASSERT_TRUE(ReplaceFileContents(dir / "empty", ""));
  ASSERT_TRUE(EnsureDirectory(dir / "sub.jpg"));
  ASSERT_TRUE(ReplaceFileContents(JoinPath(dir / "sub.jpg", "below.jpg"), "x"));
  auto files = FilesIn(dir.Path());
  ASSERT_TRUE(files);
  // FilesIn promises no order, so the list is sorted by name before checking.
  std::sort(files->begin(), files->end(), [](auto& a, auto& b) { return a.name < b.name; });
  // Two entries, not three. The subfolder sub.jpg is left out despite its .jpg ending, and nothing
  // below it is listed.
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].name, "empty");
  EXPECT_EQ((*files)[0].sizeOnDisk, 0u);
  EXPECT_EQ((*files)[1].name, "照片 1.jpg");
  // The size is compared with FileSizeOnDisk rather than 1500, since space on disk can be rounded
  // up to whole allocation units.
  EXPECT_EQ((*files)[1].sizeOnDisk, FileSizeOnDisk(dir / "照片 1.jpg"));

  EXPECT_FALSE(FilesIn(dir / "missing"));
  ASSERT_TRUE(EnsureDirectory(dir / "bare"));
  // value_or supplies a one-element list, so a nullopt would fail here. An existing empty folder
  // must give an empty list, unlike the nullopt of a missing folder.
  EXPECT_EQ(FilesIn(dir / "bare").value_or(std::vector<FolderFile>(1)).size(), 0u);
}

TEST(ReplaceFileContents, ReplacesAndRemoves) {
  test::TempDir dir;
  const std::string path = dir / "设置.kym";
  ASSERT_TRUE(ReplaceFileContents(path, "old"));
  ASSERT_TRUE(ReplaceFileContents(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_TRUE(RemoveFile(path));
  EXPECT_TRUE(RemoveFile(path));  // already gone is no error
  EXPECT_EQ(ReadFileBytes(path), std::nullopt);
}

}  // namespace
}  // namespace xj

namespace xj {
namespace {

TEST(RemoveTree, EmptiesAndRemovesAFolderWithSubfolders) {
  test::TempDir dir;
  const std::string images = dir / "images";
  ASSERT_TRUE(EnsureDirectory(JoinPath(JoinPath(images, "a"), "深")));
  ASSERT_TRUE(ReplaceFileContents(JoinPath(images, "1.jpg"), "x"));
  ASSERT_TRUE(ReplaceFileContents(JoinPath(JoinPath(images, "a"), "b.jpg"), "y"));
  // A trailing separator is accepted, and nested subfolders with files go too.
  EXPECT_TRUE(RemoveTree(images + kPathSeparator));
  EXPECT_FALSE(IsDirectory(images));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(RemoveTree, RefusesEmptyPathsAndBareDrives) {
  // RemovableTree trims blanks and a trailing separator and returns the folder to remove. It
  // answers nullopt for an empty or blank path and for a bare drive or root, which would remove a
  // whole volume. "C:" is refused on both platforms.
  for (const char* path : {"", "   ", "C:"}) EXPECT_EQ(RemovableTree(path), std::nullopt) << path;
#ifdef _WIN32
  for (const char* path : {"C:\\", "  c:/"}) EXPECT_EQ(RemovableTree(path), std::nullopt) << path;
  EXPECT_EQ(RemovableTree("  D:\\照片\\images\\"), "D:\\照片\\images");
#else
  EXPECT_EQ(RemovableTree("  /tmp/照片/images/"), "/tmp/照片/images");
#endif
}

}  // namespace
}  // namespace xj
