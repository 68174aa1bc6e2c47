/*
 * Tests how a class archive is planned from a roster and a folder of photos. Each case writes
 * files into the photo folder of a fresh temporary directory and fills a Roster from students. It
 * then calls PlanClassArchive with ArchiveRules and compares three results: the packed entry
 * names, the fault kind for each row, and the leftOut count. Two further tests check the text that
 * StatusText and FaultMessage make from the faults. The second of these checks how FaultMessage
 * shortens a long list.
 */
#include "pack/class_archive.h"

#include <gtest/gtest.h>

#include <map>

#include "base/file_io.h"
#include "base/text.h"
#include "photo/jpeg_writer.h"
#include "settings/startup.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// Every ArchiveRules below asks for exactly this size, so Jpeg(kWidth + 1, kHeight) is the one
// picture that fails only on its dimensions.
constexpr int kWidth = 30, kHeight = 40;

// A flat picture encodes to a few hundred bytes, which round to 0 KB:
// bytes after the end of the image give it the weight of a photo.
std::string Jpeg(int width, int height, size_t weight = 2048) {
  return EncodeJpeg(PixelCanvas(width, height, {40, 90, 200}), 90).value() + std::string(weight, '\0');
}

// What a photo file holds in a case.
enum class Photo { kGood, kWrongSize, kNotJpeg, kTruncated, kPng, kTooLarge };

// Builds the bytes of one photo file. Only kGood passes every check; each other kind is expected
// to fail with the fault listed in the "each way a photo can be wrong" case.
std::string ArchiveBytes(Photo photo) {
  switch (photo) {
    case Photo::kGood: return Jpeg(kWidth, kHeight);
    case Photo::kWrongSize: return Jpeg(kWidth + 1, kHeight);
    // The padding keeps the size inside the 0 to 60 KB window, so the content alone must make it
    // fail (expected kNotJpeg).
    case Photo::kNotJpeg: return "\xFF\xD8 not a photo at all" + std::string(2048, 'x');
    case Photo::kTruncated: {
      const std::string whole = Jpeg(kWidth, kHeight, 0);
      // Cuts the tail off an unpadded encoding and then pads it back to photo weight, so only the
      // damaged data can fail it; this too is expected as kNotJpeg.
      return whole.substr(0, whole.size() - 40) + std::string(2048, '\0');
    }
    // A PNG signature gets no fault of its own: the row is expected to report kNotJpeg.
    case Photo::kPng: return "\x89PNG\r\n\x1A\n" + std::string(2048, 'x');
    // About 70 KB, above the 60 KB upper bound in the rules, hence kOutOfWindow.
    case Photo::kTooLarge: return Jpeg(kWidth, kHeight, 70 * 1024);
  }
  return {};
}

struct Student {
  const char* name;
  const char* id;
};

struct Case {
  const char* what;
  std::vector<Student> roster;
  // When true, entry names are the student's name followed by the ID, as in
  // 张三110101200901010038.jpg; files named by the ID alone then match nobody.
  bool withName;
  std::map<std::string, Photo> files;  // in images
  std::vector<std::string> packed;     // entry names, in roster order
  // Keys are zero-based roster indexes: the first student is row 0.
  std::map<int, ArchiveFault> faults;    // by row
  // Counts files in images that match no roster row. A faulty or shared photo of a listed student
  // is not counted, so the "each way" and "shared" cases expect 0.
  int leftOut;
};

TEST(PlanClassArchive, PacksTheRostersPhotosAndOnlyThose) {
  const std::vector<Student> two = {{"张三", "110101200901010038"}, {"李四", "11010120090101002X"}};
  const Case cases[] = {
      {"every photo good; a foreign photo and a non-photo left out",
       two,
       false,
       {{"110101200901010038.jpg", Photo::kGood},
        {"11010120090101002X.jpg", Photo::kGood},
        {"990101200901010011.jpg", Photo::kGood},
        {"Thumbs.db", Photo::kNotJpeg}},
       {"110101200901010038.jpg", "11010120090101002X.jpg"},
       {},
       2},
      {"an ID corrected: the photo under the old ID belongs to nobody",
       {{"张三", "110101200901010038"}, {"李四", "110101200901010046"}},
       false,
       {{"110101200901010038.jpg", Photo::kGood}, {"11010120090101002X.jpg", Photo::kGood}},
       {"110101200901010038.jpg"},
       {{1, ArchiveFault::kMissing}},
       1},
      {"a student removed: the photo stays behind, unpacked",
       {{"张三", "110101200901010038"}},
       false,
       {{"110101200901010038.jpg", Photo::kGood}, {"11010120090101002X.jpg", Photo::kGood}},
       {"110101200901010038.jpg"},
       {},
       1},
      {"names switched on: the photos named by ID alone are left out",
       two,
       true,
       {{"110101200901010038.jpg", Photo::kGood},
        {"11010120090101002X.jpg", Photo::kGood},
        {"张三110101200901010038.jpg", Photo::kGood},
        {"李四11010120090101002X.jpg", Photo::kGood}},
       {"张三110101200901010038.jpg", "李四11010120090101002X.jpg"},
       {},
       2},
      {"names switched on before the photos were renamed",
       two,
       true,
       {{"110101200901010038.jpg", Photo::kGood}, {"11010120090101002X.jpg", Photo::kGood}},
       {},
       {{0, ArchiveFault::kMissing}, {1, ArchiveFault::kMissing}},
       2},
      {"each way a photo can be wrong",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}},
       false,
       {{"1.jpg", Photo::kWrongSize},
        {"2.jpg", Photo::kNotJpeg},
        {"3.jpg", Photo::kTruncated},
        {"4.jpg", Photo::kPng},
        {"5.jpg", Photo::kTooLarge},
        {"6.jpg", Photo::kGood}},
       {"6.jpg"},
       {{0, ArchiveFault::kWrongSize},
        {1, ArchiveFault::kNotJpeg},
        {2, ArchiveFault::kNotJpeg},
        {3, ArchiveFault::kNotJpeg},
        {4, ArchiveFault::kOutOfWindow}},
       0},
      {"two students with one ID: neither photo can be told apart",
       {{"张三", "110101200901010038"}, {"张山", "110101200901010038"}, {"李四", "11010120090101002X"}},
       false,
       {{"110101200901010038.jpg", Photo::kGood}, {"11010120090101002X.jpg", Photo::kGood}},
       {"11010120090101002X.jpg"},
       {{0, ArchiveFault::kShared}, {1, ArchiveFault::kShared}},
       0},
      {"an ID that names no file, and a row without ID",
       {{"a", "CON"}, {"b", ""}},
       false,
       {},
       {},
       {{0, ArchiveFault::kMissing}, {1, ArchiveFault::kMissing}},
       0},
      {"a temporary file of ours is neither packed nor counted",
       {{"张三", "110101200901010038"}},
       false,
       {{"110101200901010038.jpg", Photo::kGood}, {"110101200901010038.jpg.~65000-1.tmp", Photo::kGood}},
       {"110101200901010038.jpg"},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    EnsurePhotoFolder(dir.Path());
    for (const auto& [name, photo] : c.files)
      ASSERT_TRUE(WriteNewFile(JoinPath(PhotoFolderFor(dir.Path()), name), ArchiveBytes(photo)));
    std::vector<TemplateRow> rows;
    // Row fields are the number (counting from 1), the name, the sex and the ID.
    for (const Student& s : c.roster) rows.push_back({IntToText(static_cast<int64_t>(rows.size()) + 1), s.name, "男", s.id});
    Roster roster;
    roster.Replace(rows);
    // The last two values are the lower and upper size bounds in KB; the next test shows them in
    // the message as 大于10KB且小于60KB.
    const ArchiveRules rules{dir.Path(), c.withName, kWidth, kHeight, 0, 60};
    const ArchivePlan plan = PlanClassArchive(roster, rules);

    std::vector<std::string> packed;
    for (const ArchiveEntry& entry : plan.entries) {
      packed.push_back(entry.name);
      // Each entry must point at a file that exists on disk, not only carry the right name.
      EXPECT_TRUE(FileExists(entry.source)) << entry.source;
    }
    std::map<int, ArchiveFault> faults;
    for (const StudentFault& f : plan.faults) {
      faults[f.row] = f.check.fault;
      // A fault row never carries a status that means no photo was checked or that the photo
      // passed.
      EXPECT_NE(f.status, PhotoStatus::kNone);
      EXPECT_NE(f.status, PhotoStatus::kQualified);
      EXPECT_FALSE(f.reason.empty());
    }
    EXPECT_EQ(packed, c.packed);
    EXPECT_EQ(faults, c.faults);
    EXPECT_EQ(plan.leftOut, c.leftOut);
  }
}

TEST(PlanClassArchive, ReasonsSayWhatTheTeacherMustMend) {
  test::TempDir dir;
  EnsurePhotoFolder(dir.Path());
  ASSERT_TRUE(WriteNewFile(JoinPath(PhotoFolderFor(dir.Path()), "2.jpg"), Jpeg(358, 441)));
  ASSERT_TRUE(WriteNewFile(JoinPath(PhotoFolderFor(dir.Path()), "3.jpg"), ArchiveBytes(Photo::kTooLarge)));
  Roster roster;
  roster.Replace({{"1", "张三", "男", "1"}, {"2", "李四", "女", "2"}, {"3", "", "男", "3"}});
  // Lower bound 10: row 0 has no 1.jpg, row 1 is 358×441 rather than 30×40, and row 2 is about 70
  // KB, above 60.
  const ArchivePlan plan = PlanClassArchive(roster, {dir.Path(), false, kWidth, kHeight, 10, 60});
  ASSERT_EQ(plan.faults.size(), 3u);
  EXPECT_EQ(StatusText(plan.faults[0].status), "照片不存在");
  EXPECT_EQ(StatusText(plan.faults[1].status), "照片尺寸不符");
  EXPECT_EQ(StatusText(plan.faults[2].status), "图片文件大小不在要求范围内");
  EXPECT_EQ(FaultMessage(roster, plan.faults),
            "以下学生的照片不合格，没有制作压缩包：\n"
            "张三：照片不存在（images 中没有“1.jpg”）\n"
            "李四：照片尺寸为358×441像素，应为30×40像素\n"
            "3：照片大小为" +
                IntToText(plan.faults[2].check.kb) + "KB，应大于10KB且小于60KB");
}

TEST(FaultMessage, NamesTenStudentsAtMostThenCountsThemAll) {
  // The counts 10 and 11 sit on either side of the ten-name limit.
  for (const int failing : {1, 10, 11, 14}) {
    SCOPED_TRACE(failing);
    Roster roster;
    std::vector<TemplateRow> rows;
    std::vector<StudentFault> faults;
    for (int i = 0; i < failing; ++i) {
      rows.push_back({IntToText(i + 1), "学生" + IntToText(i + 1), "男", IntToText(i + 1)});
      faults.push_back({.row = i, .reason = "照片不存在"});
    }
    roster.Replace(rows);
    const std::string text = FaultMessage(roster, faults);
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    // With 14 faults there is the header's newline, ten names, and then a last line ending in
    // 等14人: 11 newlines in all. With 10 faults there is no summary line, so there are 10.
    EXPECT_EQ(lines, std::min(failing, 10) + (failing > 10));
    EXPECT_NE(text.find("学生1：照片不存在"), std::string::npos);
    EXPECT_EQ(text.find("学生11："), std::string::npos);
    EXPECT_EQ(text.ends_with("等" + IntToText(failing) + "人"), failing > 10);
  }
}

}  // namespace
}  // namespace xj
