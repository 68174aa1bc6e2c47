// Saving a student's photo in a real folder: encoded inside the window,
// the old photo never lost, whether the drive has a Recycle Bin or not;
// and one file of a batch run from the file to the verdict.
#include "photo/photo_saving.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/file_io.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/picture.h"
#include "roster/batch_item.h"
#include "settings/startup.h"
#include "support/fixture.h"
#include "support/models.h"
#include "support/noisy_photo.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// Stands in for the Recycle Bin: a folder the test looks into. Without a
// folder it is a drive that has none, and refuses.
struct TestBin {
  std::string folder;
  std::atomic<int> serial{0};
  Recycler recycler() {
    return [this](const std::string& path) {
      if (folder.empty()) return false;
      const std::string name = path.substr(path.find_last_of(kPathSeparator) + 1);
      return MoveReplacing(path, JoinPath(folder, std::to_string(serial++) + " " + name));
    };
  }
};

std::string SavedBytes(const std::string& path) { return ReadFileBytes(path).value_or("(missing)"); }

class SavePhotoTest : public ::testing::Test {
 protected:
  SavePhotoTest() {
    EnsureDirectory(images);
    EnsureDirectory(bin.folder);
  }
  PhotoSave Save(int64_t minimumKb, int64_t maximumKb, int quality = 90) {
    return {target, test::NoisyPhoto(), quality, false, minimumKb, maximumKb};
  }
  test::TempDir dir;
  std::string images = dir / "images";
  std::string target = JoinPath(images, "110101200901010011.jpg");
  TestBin bin{dir / "bin"};
};

TEST_F(SavePhotoTest, ANewPhotoIsKeptAndNothingIsLeftBeside) {
  const SavedPhoto saved = SavePhoto(Save(1, 500), bin.recycler());
  EXPECT_TRUE(saved.written && saved.kept);
  EXPECT_EQ(saved.quality, 90);
  EXPECT_EQ(KilobytesFromBytes(SavedBytes(target).size()), saved.kb);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bin", "images"}));
  EXPECT_EQ(FilesIn(images)->size(), 1u);
}

TEST_F(SavePhotoTest, TheReplacedPhotoGoesToTheBinUnderItsOwnName) {
  ASSERT_TRUE(WriteNewFile(target, "old photo"));
  ASSERT_TRUE(SavePhoto(Save(1, 500), bin.recycler()).kept);
  EXPECT_NE(SavedBytes(target), "old photo");
  const auto binned = FilesIn(bin.folder);
  ASSERT_EQ(binned->size(), 1u);
  EXPECT_EQ(binned->front().name, "0 110101200901010011.jpg");
  EXPECT_EQ(SavedBytes(JoinPath(bin.folder, binned->front().name)), "old photo");
  EXPECT_FALSE(IsDirectory(HoldingFolder(target)));  // emptied and removed
}

// A USB stick or a network share: every replaced photo stays in the
// holding folder, the second beside the first.
TEST_F(SavePhotoTest, WithoutABinEveryReplacedPhotoStaysInTheHoldingFolder) {
  TestBin none{""};
  const std::string holding = HoldingFolder(target);
  EXPECT_EQ(holding, dir / kHoldingFolderName);
  ASSERT_TRUE(WriteNewFile(target, "first"));
  ASSERT_TRUE(SavePhoto(Save(1, 500), none.recycler()).kept);
  const std::string second = SavedBytes(target);
  ASSERT_TRUE(SavePhoto(Save(1, 500, 60), none.recycler()).kept);
  EXPECT_EQ(SavedBytes(JoinPath(holding, "110101200901010011.jpg")), "first");
  EXPECT_EQ(SavedBytes(JoinPath(holding, "110101200901010011 (2).jpg")), second);
  EXPECT_NE(SavedBytes(target), second);
}

TEST_F(SavePhotoTest, APhotoOutsideTheWindowLeavesTheOldOneAndNoTrace) {
  ASSERT_TRUE(WriteNewFile(target, "old photo"));
  for (const auto& [minimum, maximum] : {std::pair<int64_t, int64_t>{400, 500}, {0, 1}}) {
    const SavedPhoto saved = SavePhoto(Save(minimum, maximum), bin.recycler());
    EXPECT_TRUE(saved.written);
    EXPECT_FALSE(saved.kept);
    EXPECT_FALSE(InSizeWindow(saved.kb, minimum, maximum));
  }
  EXPECT_EQ(SavedBytes(target), "old photo");
  EXPECT_EQ(FilesIn(images)->size(), 1u);
  EXPECT_EQ(FilesIn(bin.folder)->size(), 0u);
}

TEST_F(SavePhotoTest, AutomaticCompressionSearchesTheWindowOrSaysWhyNot) {
  PhotoSave save = Save(10, 20, 100);
  save.searchQuality = true;
  const SavedPhoto saved = SavePhoto(save, bin.recycler());
  EXPECT_TRUE(saved.kept);
  EXPECT_LT(saved.quality, 100);  // the slider's quality gives 28 KB or more
  EXPECT_TRUE(InSizeWindow(saved.kb, 10, 20));
  EXPECT_TRUE(saved.outOfReach.empty());

  save.minimumKb = 400, save.maximumKb = 500;
  const SavedPhoto unreachable = SavePhoto(save, bin.recycler());
  EXPECT_FALSE(unreachable.kept);
  EXPECT_NE(unreachable.outOfReach.find("最高质量"), std::string::npos) << unreachable.outOfReach;
}

// A save outside the window advises another ratio (an empty outOfReach)
// only when some ratio reaches the window.
TEST_F(SavePhotoTest, AFailedSaveToldWhetherAnotherRatioWouldReachTheWindow) {
  const struct {
    int64_t minimum, maximum;
    int quality;
    bool ratioHelps;
  } cases[] = {
      {400, 500, 100, false},  // more than any quality gives
      {400, 500, 50, false},
      {0, 1, 10, false},       // less than any quality gives
      {10, 20, 100, true},     // a lower quality lands inside
  };
  for (const auto& c : cases) {
    const SavedPhoto saved = SavePhoto(Save(c.minimum, c.maximum, c.quality), bin.recycler());
    ASSERT_FALSE(saved.kept) << c.minimum;
    EXPECT_EQ(saved.outOfReach.empty(), c.ratioHelps) << c.minimum << " " << saved.outOfReach;
  }
}

TEST_F(SavePhotoTest, AFolderThatCannotBeWrittenIsNoSave) {
  PhotoSave save = Save(1, 500);
  save.target = JoinPath(dir / "no such folder", "x.jpg");
  const SavedPhoto saved = SavePhoto(save, bin.recycler());
  EXPECT_FALSE(saved.written || saved.kept);
}

// Two of the batch's workers replace photos at once: one emptying the
// holding folder must never cost the other its old photo.
TEST_F(SavePhotoTest, SaversSideBySideLoseNoReplacedPhoto) {
  constexpr int kRounds = 40;
  const auto replaceMany = [&](const std::string& student) {
    const std::string photo = JoinPath(images, student);
    for (int round = 0; round < kRounds; ++round) {
      const std::string temp = TemporaryNameBeside(photo);
      ASSERT_TRUE(WriteNewFile(temp, student + std::to_string(round)));
      ASSERT_TRUE(ReplacePhoto(temp, photo, bin.recycler()));
    }
  };
  std::thread other(replaceMany, "b.jpg");
  replaceMany("a.jpg");
  other.join();
  EXPECT_EQ(FilesIn(bin.folder)->size(), 2u * (kRounds - 1));
}

// One file of a batch, from the folder to the student's photo.
class BatchItemTest : public ::testing::Test {
 protected:
  BatchItemTest() {
    run.runDirectory = dir.Path();
    run.folder = dir / "parents";
    run.photo.width = 240, run.photo.height = 320;
    run.photo.minimumKb = 5, run.photo.maximumKb = 80;
    run.photo.quality = 85;
    run.finder = &test::SharedFaceFinder();
    run.recycle = bin.recycler();
    EnsureDirectory(run.folder);
    EnsureDirectory(PhotoFolderFor(dir.Path()));
  }
  BatchOutcome Run(const std::string& file, const std::string& bytes, const RosterEntry& who = kStudent) {
    EXPECT_TRUE(WriteNewFile(JoinPath(run.folder, file), bytes));
    return RunBatchItem({file, 0}, who, run);
  }
  std::string Photo() const { return JoinPath(PhotoFolderFor(dir.Path()), std::string(kStudent.id) + ".jpg"); }

  static inline const RosterEntry kStudent{0, "1", "张三", "110101200901010011"};
  test::TempDir dir;
  TestBin bin{""};
  BatchRun run;
};

TEST_F(BatchItemTest, APortraitBecomesTheStudentsPhoto) {
  const BatchOutcome outcome = Run("张三.jpg", test::FixtureBytes("faces", "hopper.jpg"));
  EXPECT_EQ(outcome.state, BatchState::kPassed);
  EXPECT_TRUE(InSizeWindow(outcome.kb, 5, 80));
  EXPECT_FALSE(outcome.check.empty());
  const auto photo = LoadPictureFile(Photo());
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 240);
  EXPECT_EQ(photo->height, 320);
}

TEST_F(BatchItemTest, AFileThatGivesNoPhotoSavesNothing) {
  const struct {
    const char* file;
    std::string bytes;
    BatchState state;
  } cases[] = {
      {"a.jpg", "not a picture", BatchState::kUnreadable},
      {"b.jpg", test::FixtureBytes("faces", "rocket.jpg"), BatchState::kNoFace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.file, c.bytes).state, c.state) << c.file;
    EXPECT_FALSE(FileExists(Photo())) << c.file;
  }
  EXPECT_EQ(RunBatchItem({"missing.jpg", 0}, kStudent, run).state, BatchState::kUnreadable);
  EXPECT_EQ(Run("c.jpg", test::FixtureBytes("faces", "hopper.jpg"), {0, "2", "李四", "1101*?"}).state,
            BatchState::kBadFileName);
  run.finder = nullptr;  // the face model could not be read
  EXPECT_EQ(Run("d.jpg", test::FixtureBytes("faces", "hopper.jpg")).state, BatchState::kUnreadable);
}

TEST_F(BatchItemTest, APhotoInsideTheWindowIsKeptUnlessTheRunOverwrites) {
  const std::string existing = *EncodeJpeg(test::NoisyPhoto(), 90);
  ASSERT_TRUE(InSizeWindow(KilobytesFromBytes(existing.size()), 5, 80));
  ASSERT_TRUE(WriteNewFile(Photo(), existing));
  EXPECT_EQ(Run("张三.jpg", test::FixtureBytes("faces", "hopper.jpg")).state, BatchState::kExisting);
  EXPECT_EQ(SavedBytes(Photo()), existing);
  run.overwrite = true;
  EXPECT_EQ(RunBatchItem({"张三.jpg", 0}, kStudent, run).state, BatchState::kPassed);
  EXPECT_NE(SavedBytes(Photo()), existing);
  // No Recycle Bin here: the photo it replaced waits in the holding folder.
  EXPECT_EQ(SavedBytes(JoinPath(HoldingFolder(Photo()), std::string(kStudent.id) + ".jpg")), existing);
}

}  // namespace
}  // namespace xj
