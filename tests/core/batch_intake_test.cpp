#include "roster/batch_intake.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

const std::vector<RosterEntry> kRoster = {
    {0, "1", "张三", "110105200901010011"}, {1, "2", "李四", "11010520090202002X"},
    {2, "3", "王小明", "110105200903030033"}, {3, "4", "小明", "110105200904040044"},
    {4, "5", "刘洋", "110105200905050055"}, {5, "6", "刘洋", "110105200906060066"},
    {6, "7", "赵六", "110105200907070077"},
};

TEST(BatchMatch, EachFileNameAlone) {
  const struct {
    const char* file;
    int student;
    MatchKind how;
  } cases[] = {
      {"110105200901010011.jpg", 0, MatchKind::kId},
      {"11010520090202002x.JPG", 1, MatchKind::kId},  // lower-case x
      {"1101052009 0202002X (1).png", 1, MatchKind::kId},
      {"王小明.png", 2, MatchKind::kName},  // not also 小明
      {"小明.jpeg", 3, MatchKind::kName},
      {"7 赵六.jpg", 6, MatchKind::kNumberAndName},
      {"07-赵六.bmp", 6, MatchKind::kNumberAndName},
      {"110105200906060066刘洋.jpg", 5, MatchKind::kIdAndName},  // the ID tells the two apart
      {"110105200901010011李四.jpg", -1, MatchKind::kNone},       // ID and name disagree
      {"陌生人.jpg", -1, MatchKind::kNone},
      {"照片张三.jpg", -1, MatchKind::kNone},  // more than a number beside the name
      {"1101052009010100111.jpg", -1, MatchKind::kNone},
      {"张三李四.jpg", -1, MatchKind::kNone},
  };
  for (const auto& c : cases) {
    const std::vector<BatchItem> items = MatchFiles({c.file}, kRoster);
    ASSERT_EQ(items.size(), 1u) << c.file;
    EXPECT_EQ(items[0].student, c.student) << c.file;
    EXPECT_EQ(items[0].how, c.how) << c.file;
    EXPECT_EQ(items[0].state, c.student >= 0 ? BatchState::kWaiting : BatchState::kUnmatched) << c.file;
  }
}

TEST(BatchMatch, ListsOnlyPicturesAndMarksEveryFileOfAStudentWithSeveral) {
  const std::vector<BatchItem> items =
      MatchFiles({"readme.txt", "张三.jpg", "张三 (1).jpg", "110105200901010011.png", "李四.gif", "noextension"},
                 kRoster);
  ASSERT_EQ(items.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].student, 0) << items[i].file;
    EXPECT_EQ(items[i].state, BatchState::kConflict) << items[i].file;
  }
  EXPECT_EQ(StateText(items[0]), "冲突：与 张三 (1).jpg 重复");
  EXPECT_EQ(StateText(items[1]), "冲突：与 张三.jpg 重复");
  EXPECT_EQ(items[3].file, "李四.gif");
  EXPECT_EQ(items[3].state, BatchState::kWaiting);
}

TEST(BatchMatch, StemDropsSpacesAndCopyNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"张 三 (1).jpg", "张三"}, {"张三\xE3\x80\x80（2）.png", "张三"}, {"(1).jpg", "(1)"},
      {"a(b).jpg", "a(b)"},      {"x.y.jpg", "x.y"},                    {"name", "name"},
  };
  for (const auto& [file, stem] : cases) EXPECT_EQ(MatchStem(file), stem) << file;
  for (const char* file :
       {"a.JPG", "a.jpeg", "a.png", "a.gif", "a.bmp", "a.ico", "a.cur", "a.pcx", "a.HEIC", "a.heif", "a.webp", "a.jfif"})
    EXPECT_TRUE(IsPictureFileName(file)) << file;
  for (const char* file : {"a.txt", "jpg", "a.jpg.bak", "a.tif"}) EXPECT_FALSE(IsPictureFileName(file)) << file;
}

// Names as teachers and parents type them, against a roster with blanks
// in its cells, a middle dot and a name two students share.
const std::vector<RosterEntry> kTypedRoster = {
    {0, "1", " 李娜 ", "110101201009010021"},   {1, "2", "欧阳　明", "110101201009020037"},
    {2, "3", "阿依古丽·买买提", "65010220100903004X"}, {3, "4", "徐沐阳", "110101201009040053"},
    {4, "5", "李欣怡", "110101201009050069"},   {5, "6", "张伟", "110101201009060075"},
    {6, "7", "张伟", "110101201009070081"},     {7, "", "王小明", "110101201009080097"},
};

TEST(NameMatch, FileNamesAsPeopleWriteThem) {
  using enum FileMatchState;
  const struct {
    const char* file;
    FileMatchState state;
    std::vector<int> students;
    MatchKind how = MatchKind::kNone;
  } cases[] = {
      {"李娜.jpg", kOne, {0}, MatchKind::kName},
      {"李 娜.JPG", kOne, {0}, MatchKind::kName},
      {"李娜娜.jpg", kNone, {}},  // a longer name is another person
      {"娜李娜.jpg", kNone, {}},
      {"欧阳明.jpg", kOne, {1}, MatchKind::kName},
      {"欧阳 明.png", kOne, {1}, MatchKind::kName},
      {"欧阳\xC2\xA0明.png", kOne, {1}, MatchKind::kName},  // no-break space from a web page
      {"阿依古丽・买买提.jpg", kOne, {2}, MatchKind::kName},
      {"阿依古丽•买买提.jpg", kOne, {2}, MatchKind::kName},
      {"阿依古丽‧买买提.jpg", kOne, {2}, MatchKind::kName},
      {"阿依古丽．买买提.jpg", kOne, {2}, MatchKind::kName},
      {"阿依古丽 · 买买提.jpg", kOne, {2}, MatchKind::kName},
      {"阿依古丽买买提.jpg", kNone, {}},  // without the dot it is not the roster's name
      {"徐沐阳.jpg.jpg", kOne, {3}, MatchKind::kName},
      {"徐沐阳.JPG.jpeg", kOne, {3}, MatchKind::kName},
      {"徐沐阳.jpg.jpg (1).jpg", kNone, {}},
      {"3 阿依古丽·买买提.jpg", kOne, {2}, MatchKind::kNumberAndName},
      {"李欣怡 三年级二班.jpg", kOne, {4}, MatchKind::kName},
      {"李欣怡_三年级二班.jpg", kOne, {4}, MatchKind::kName},
      {"三年级二班-李欣怡.jpg", kOne, {4}, MatchKind::kName},
      {"李欣怡（三年级二班）.jpg", kOne, {4}, MatchKind::kName},
      {"李欣怡(二班) (1).jpg", kOne, {4}, MatchKind::kName},
      {"李欣怡三年级二班.jpg", kNone, {}},  // no separator: not a word of its own
      {"李欣怡 李娜.jpg", kNone, {}},        // two students
      {"李欣怡 李娜娜.jpg", kNone, {}},      // another roster name inside a word
      {"王小明 照片.jpg", kOne, {7}, MatchKind::kName},
      {"张伟.jpg", kSharedName, {5, 6}},
      {"张伟 一班.jpg", kSharedName, {5, 6}},
      {"6 张伟.jpg", kSharedName, {5, 6}},  // a number is not an identity
      {"110101201009070081张伟.jpg", kOne, {6}, MatchKind::kIdAndName},
      {"110101201009070081 李娜.jpg", kNone, {}},
      {"65010220100903004x.jpg", kOne, {2}, MatchKind::kId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const FileMatch match = MatchFileToRoster(c.file, kTypedRoster);
    EXPECT_EQ(match.state, c.state);
    EXPECT_EQ(match.students, c.students);
    EXPECT_EQ(match.how, c.how);
  }
}

TEST(NameMatch, SharedNamesAndConflictsSayWhoAndWhich) {
  std::vector<BatchItem> items =
      MatchFiles({"张伟.jpg", "陌生人.jpg", "李娜.jpg", "李娜 (1).jpg", "王小明.jpg"}, kTypedRoster);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].state, BatchState::kSharedName);
  EXPECT_EQ(items[0].student, -1);
  EXPECT_EQ(StateText(items[0]), "重名：序号6、序号7");
  EXPECT_EQ(StateText(items[1]), "未匹配");
  EXPECT_EQ(StateText(items[2]), "冲突：与 李娜 (1).jpg 重复");
  EXPECT_EQ(StateText(items[3]), "冲突：与 李娜.jpg 重复");
  // Without 序号 the students are named by their row in the roster.
  EXPECT_EQ(StateText(MatchFiles({"王小明.jpg"}, {kTypedRoster[7], {8, "", "王小明", "1"}})[0]),
            "重名：第8行、第9行");
}

TEST(NameMatch, AFileGivenByHandWaitsAndTakesTheStudentFromOthers) {
  std::vector<BatchItem> items =
      MatchFiles({"张伟.jpg", "陌生人.jpg", "李娜.jpg", "李娜 (1).jpg", "徐沐阳.jpg"}, kTypedRoster);
  items[4].state = BatchState::kPassed;  // already run
  const auto states = [&] {
    std::vector<BatchState> out;
    for (const BatchItem& item : items) out.push_back(item.state);
    return out;
  };
  using enum BatchState;

  GiveByHand(items, 0, 6);  // the second 张伟
  EXPECT_EQ(items[0].student, 6);
  EXPECT_EQ(MatchText(items[0].how), "手动指定");
  EXPECT_EQ(states(), (std::vector{kWaiting, kUnmatched, kConflict, kConflict, kPassed}));

  // One of two files for 李娜 given to another student: the other one waits.
  GiveByHand(items, 3, 4);
  EXPECT_EQ(states(), (std::vector{kWaiting, kUnmatched, kWaiting, kWaiting, kPassed}));

  // A file given to a student another file matched: the hand wins.
  GiveByHand(items, 1, 0);
  EXPECT_EQ(states(), (std::vector{kWaiting, kWaiting, kConflict, kWaiting, kPassed}));
  EXPECT_EQ(StateText(items[2]), "冲突：与 陌生人.jpg 重复");

  // A second file given by hand to the same student replaces the first;
  // a file already run is left as it is.
  GiveByHand(items, 2, 0);
  EXPECT_EQ(states(), (std::vector{kWaiting, kUnmatched, kWaiting, kWaiting, kPassed}));
  EXPECT_EQ(items[1].student, -1);
  GiveByHand(items, 1, 3);
  EXPECT_EQ(items[4].state, kPassed);
  EXPECT_EQ(BatchQueue(items).Total(), 4);
}

// Content first, then the name: what is taken, what is listed as a
// format to convert, what is left out.
TEST(BatchLook, KnowsPicturesByContentThenByName) {
  const std::string tiff("II*\0\x08\0\0\0", 8), heic("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24),
      avif("\0\0\0\x1C" "ftypavif\0\0\0\0avifmif1miaf", 28), webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
  const struct {
    const char* name;
    std::string head;
    FileLook look;
  } cases[] = {
      {"张三.jpg", "", FileLook::kPicture},             // not read: the name decides
      {"张三.webp", webp, FileLook::kPicture},
      {"张三.jpg", webp, FileLook::kPicture},            // saved from a web page under another name
      {"张三", heic, FileLook::kPicture},                // no extension at all
      {"张三.tif", "\xFF\xD8\xFF\xE0", FileLook::kPicture},  // a JPEG named .tif is read
      {"张三.tif", tiff, FileLook::kUnsupported},
      {"张三.jpg", tiff, FileLook::kUnsupported},        // a TIFF named .jpg is not read
      {"张三.DNG", "", FileLook::kUnsupported},
      {"张三.CR2", tiff, FileLook::kUnsupported},
      {"张三.heic", avif, FileLook::kUnsupported},       // AV1 under a HEIC name
      {"张三", avif, FileLook::kUnsupported},
      {"张三.avif", "", FileLook::kUnsupported},
      {"readme.txt", "BM and more text", FileLook::kOther},  // a weak signature needs a picture name
      {"notes.txt", "plain text", FileLook::kOther},
      {"noextension", "", FileLook::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(LookAt({c.name, c.head}), c.look) << c.name << " " << c.head.size();
}

TEST(BatchLook, ListsUnsupportedPicturesWithWhatToDoAndNeverRunsThem) {
  const std::string tiff("MM\0*\0\0\0\x08", 8);
  const std::vector<BatchItem> items = MatchFiles(
      std::vector<FolderEntry>{{"readme.txt", "text"}, {"张三.tif", tiff}, {"张三.heic", ""}, {"李四.dng", ""}},
      kRoster);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].file, "张三.tif");
  EXPECT_EQ(items[0].student, 0);  // shown beside its student, for the teacher
  EXPECT_EQ(StateText(items[0]), "不支持的格式，请用手机或看图软件另存为JPG");
  EXPECT_EQ(items[1].state, BatchState::kWaiting);  // the TIFF does not make the HEIC a conflict
  EXPECT_EQ(items[2].state, BatchState::kUnsupported);
  BatchQueue queue(items);
  EXPECT_EQ(queue.Total(), 1);
  EXPECT_EQ(queue.Take(), 1);
  EXPECT_NE(BatchSummary(items, false).find("2 张需要您处理"), std::string::npos);
}

TEST(BatchRun, QueueHandsOutMatchedFilesUntilCancelled) {
  std::vector<BatchItem> items = MatchFiles({"陌生人.jpg", "张三.jpg", "李四.jpg", "赵六.jpg"}, kRoster);
  BatchQueue queue(items);
  EXPECT_EQ(queue.Total(), 3);
  EXPECT_EQ(queue.Take(), 1);
  EXPECT_EQ(queue.Take(), 2);
  queue.Cancel();
  EXPECT_EQ(queue.Take(), -1);
  items[1].state = BatchState::kPassed;
  items[1].kb = 23;
  items[2].state = BatchState::kNoFace;
  EXPECT_EQ(StateText(items[1]), "合格 23KB");
  EXPECT_EQ(BatchSummary(items, true), "已取消：保存 1 张，2 张需要您处理，1 张未处理。");
  items[3].state = BatchState::kExisting;
  EXPECT_EQ(BatchSummary(items, false), "完成：保存 1 张，2 张需要您处理，1 张已有照片未覆盖。");
}

TEST(BatchDrop, SeveralFilesOfOneFolderGoAsThatFolderAndTheirNames) {
  using Names = std::vector<std::string>;
  const struct {
    std::vector<std::string> paths;
    std::optional<DroppedFiles> files;
  } cases[] = {
      {{"C:\\照片\\张三.jpg", "C:\\照片\\李四.png"}, DroppedFiles{"C:\\照片", Names{"张三.jpg", "李四.png"}}},
      // Folder names differ only in the case of ASCII letters: one folder.
      {{"D:\\Photos\\a.jpg", "d:\\photos\\b.jpg"}, DroppedFiles{"D:\\Photos", Names{"a.jpg", "b.jpg"}}},
      {{"D:\\a.jpg", "D:\\b.jpg"}, DroppedFiles{"D:\\", Names{"a.jpg", "b.jpg"}}},
      {{"C:\\一班\\a.jpg", "C:\\二班\\b.jpg"}, std::nullopt},
      {{"C:\\照片\\a.jpg", "C:\\照片\\子\\b.jpg"}, std::nullopt},
      {{"a.jpg", "b.jpg"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto files = FilesOfOneFolder(c.paths);
    ASSERT_EQ(files.has_value(), c.files.has_value()) << (c.paths.empty() ? "" : c.paths.back());
    if (!files) continue;
    EXPECT_EQ(files->folder, c.files->folder);
    EXPECT_EQ(files->names, c.files->names);
  }
}

}  // namespace
}  // namespace xj
