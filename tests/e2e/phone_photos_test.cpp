// Photos as phones write them, and photos that cannot be shown: each
// shows upright and saves, or is refused with its reason; nothing but a
// student's own photo is ever saved.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_io.h"
#include "harness.h"
#include "photo/crop_canvas.h"
#include "photo/photo_rules.h"
#include "photo/picture.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "support/fixture.h"
#include "support/hostile_files.h"
#include "support/phone_photo.h"

namespace xj::e2e {
namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr Rgb kBackground{kPreviewBackground.r, kPreviewBackground.g, kPreviewBackground.b};

// Decoded, scaled and JPEG-coded, a colour moves this far.
bool Near(Rgb a, Rgb b) { return e2e::Near(a, b, 24); }

bool ShowsOnlyBackground(const std::vector<uint8_t>& px) {
  for (const POINT p : {POINT{2, 2}, POINT{70, 90}, POINT{150, 185}})
    if (!Near(ScreenPixel(px, p.x, p.y), kBackground)) return false;
  return true;
}

class PhonePhotos : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Window());
    app_.SetText(图片最小编辑框, "1");
    app_.SetText(图片最大编辑框, "500");
  }
  void AddStudents(int count) {
    std::vector<std::array<std::string, 4>> students;
    for (int i = 0; i < count; ++i)
      students.push_back({std::to_string(i + 1), i ? "学生" + std::to_string(i + 1) : "张三", "男", Id(i)});
    ASSERT_TRUE(app_.PutRoster(students));
  }
  static std::string Id(int row) { return "44010120090101" + std::to_string(1000 + row); }
  std::optional<std::string> Photo(int row) const { return dir_.Read("images\\" + Id(row) + ".jpg"); }
  void ExpectBox(const std::string& text) {
    const auto box = app_.WaitMessageBox(30s);
    ASSERT_TRUE(box) << "expected " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, "提示！");
    box->Press(IDOK);
  }
  // The preview comes to show its background, or comes to show anything else.
  bool PreviewIsBackground() const { return app_.Shows(画板1, ShowsOnlyBackground); }
  bool PreviewShowsAPicture() const {
    return app_.Shows(画板1, [](const std::vector<uint8_t>& px) { return !ShowsOnlyBackground(px); });
  }

  RunDirectory dir_;
  App app_{dir_};
};

TEST_F(PhonePhotos, EachShowsUprightAndSavesOrIsRefusedWithItsReason) {
  const struct {
    const char* what;
    const char* file;
    test::PhonePhoto photo;  // upright size
    bool png;
  } cases[] = {
      {"12 MP", "12mp.jpg", {4000, 3000, 1, false}, false},
      {"48 MP", "48mp.jpg", {8000, 6000, 1, false}, false},
      {"50 MP", "50mp.jpg", {8160, 6120, 1, false}, false},
      {"108 MP", "108mp.jpg", {12000, 9000, 1, false}, false},
      {"200 MP held upright", "200mp.jpg", {12240, 16320, 6, false}, false},
      {"turned half round", "o3.jpg", {4000, 3000, 3, false}, false},
      {"held upright", "o6.jpg", {3000, 4000, 6, false}, false},
      {"held the other way", "o8.jpg", {3000, 4000, 8, false}, false},
      {"progressive", "progressive.jpg", {4000, 3000, 1, true}, false},
      {"100 MP PNG", "100mp.png", {10000, 10000, 1, false}, true},
  };
  AddStudents(static_cast<int>(std::size(cases)));
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write(c.file, c.png ? test::LargePng(c.photo.width, c.photo.height) : test::PhoneJpeg(c.photo));
    app_.ClickRosterRow(row);
    ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == row; }));
    app_.DropFiles({dir_ / c.file});
    app_.Settle();
    if (c.png) {
      ExpectBox(std::string("无法显示照片“") + c.file + "”：图片太大（10000 x 10000 像素），请缩小后再用。");
      EXPECT_TRUE(PreviewIsBackground()) << "the sample drawing is gone";
      app_.Click(保存照片);
      ExpectBox(kNoPhotoToSave);
      EXPECT_FALSE(Photo(row));
      EXPECT_EQ(app_.RosterStatus(row), "照片不存在");
      ++row;
      continue;
    }
    // Fitted to the preview's height at its left edge.
    const int drawn = c.photo.width * 189 / c.photo.height;
    const int right = std::min(drawn * 3 / 4, drawn / 2 + 12);
    EXPECT_TRUE(app_.Shows(画板1, [&](const std::vector<uint8_t>& px) {
      return Near(ScreenPixel(px, drawn / 4, 47), kRed) && Near(ScreenPixel(px, right, 47), kGreen) &&
             Near(ScreenPixel(px, drawn / 4, 141), kBlue) && Near(ScreenPixel(px, right, 141), kYellow);
    })) << "upright quadrants";

    app_.Click(保存照片);
    if (drawn < 154) {  // a portrait leaves a band on the right: saving asks first
      const auto box = app_.WaitMessageBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->text, "照片没有铺满，空白处将保存为底色。是否继续保存？");
      box->Press(IDYES);
    }
    ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(row) == "合格"; })) << app_.RosterStatus(row);
    const auto photo = Photo(row);
    ASSERT_TRUE(photo);
    const auto saved = DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 154);
    EXPECT_EQ(saved->height, 189);
    EXPECT_TRUE(Near(PicturePixel(*saved, drawn / 4, 47), kRed));
    EXPECT_TRUE(Near(PicturePixel(*saved, drawn / 4, 141), kBlue));
    ++row;
  }
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

// HEIC and WebP, under their own names and under .jpg, show upright and
// save as the same photo the upright PNG gives; damaged ones and AVIF are
// refused with their reason.
TEST_F(PhonePhotos, HeicAndWebpShowUprightAndSaveLikeTheUprightPicture) {
  const char* files[] = {"portrait.png", "portrait_grid_rotated.heic", "portrait.heif", "portrait_exif6.webp",
                         "portrait_lossless.webp"};
  const int count = static_cast<int>(std::size(files));
  AddStudents(count + 2);
  std::vector<Picture> saved;
  for (int row = 0; row < count + 2; ++row) {
    // The last two: a WebP and a HEIC named as JPEGs.
    const std::string source = row < count ? files[row] : row == count ? "portrait_lossy.webp" : "portrait.heif";
    const std::string name = row < count ? source : "微信图片" + std::to_string(row) + ".jpg";
    SCOPED_TRACE(name);
    dir_.Write(name, test::FixtureBytes("pictures", source));
    app_.ClickRosterRow(row);
    ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == row; }));
    app_.DropFiles({dir_ / name});
    app_.Settle();
    ASSERT_TRUE(PreviewShowsAPicture());
    app_.Click(保存照片);
    ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(row) == "合格"; })) << app_.RosterStatus(row);
    const auto photo = Photo(row);
    ASSERT_TRUE(photo);
    auto picture = DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()});
    ASSERT_TRUE(picture);
    saved.push_back(std::move(*picture));
  }
  for (size_t i = 1; i < saved.size(); ++i) {
    ASSERT_EQ(saved[i].pixels.size(), saved[0].pixels.size());
    double sum = 0;
    for (size_t j = 0; j < saved[0].pixels.size(); ++j) sum += std::abs(saved[i].pixels[j] - saved[0].pixels[j]);
    EXPECT_LT(sum / static_cast<double>(saved[0].pixels.size()), 8) << "photo " << i << " differs from the PNG's";
  }

  for (const auto& [file, reason] : std::vector<std::pair<std::string, std::string>>{
           {"cut.heic", "文件已损坏。"}, {"cut.webp", "文件已损坏。"},
           {"保存的图片.jpg", "不支持的格式，请用手机或看图软件另存为JPG。"}}) {  // an AVIF
    SCOPED_TRACE(file);
    const std::string whole = test::FixtureBytes(
        "pictures", file == "cut.heic" ? "portrait_grid_rotated.heic" : file == "cut.webp" ? "portrait_lossy.webp" : "portrait.avif");
    dir_.Write(file, file.starts_with("cut") ? whole.substr(0, whole.size() / 2) : whole);
    app_.DropFiles({dir_ / file});
    ExpectBox("无法显示照片“" + file + "”：" + reason);
  }
  EXPECT_FALSE(app_.WaitMessageBox(300ms));
}

// The category's sample drawing is in the preview until a photo comes.
TEST_F(PhonePhotos, SavingTheSampleWritesNothingAndKeepsTheEarlierPhoto) {
  AddStudents(2);
  dir_.Write("photo.jpg", test::PhoneJpeg({640, 480, 1, false}));
  app_.ClickRosterRow(0);
  app_.DropFiles({dir_ / "photo.jpg"});
  app_.Settle();
  app_.Click(保存照片);
  ASSERT_TRUE(WaitUntil([&] { return app_.RosterStatus(0) == "合格"; }));
  const auto earlier = Photo(0);
  ASSERT_TRUE(earlier);

  // Moved on to a student without a photo: the sample shows.
  ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == 1; }));
  app_.Drag(画板1, {5, 5}, {5, 5});
  EXPECT_TRUE(PreviewShowsAPicture());
  app_.Click(保存照片);
  ExpectBox(kNoPhotoToSave);
  EXPECT_FALSE(Photo(1));
  EXPECT_EQ(app_.RosterStatus(1), "照片不存在");
  EXPECT_EQ(app_.SelectedRosterRow(), 1);

  // Back on the first student, whose photo shows, then a category change
  // brings the sample back: refused, and the photo stays as it was.
  app_.ClickRosterRow(0);
  app_.Click(中职中专单选框);
  app_.Click(保存照片);
  ExpectBox(kNoPhotoToSave);
  EXPECT_EQ(Photo(0), earlier);
  EXPECT_EQ(app_.RosterStatus(0), "合格");
}

TEST_F(PhonePhotos, ADamagedPhotoAfterAGoodOneClearsThePreviewAndCannotBeSaved) {
  AddStudents(1);
  const std::string good = test::PhoneJpeg({640, 480, 1, false});
  dir_.Write("good.jpg", good);
  dir_.Write("damaged.jpg", good.substr(0, good.size() / 2));
  dir_.Write("notes.jpg", "these are notes, not a photo");
  app_.ClickRosterRow(0);
  for (const char* source : {"damaged.jpg", "notes.jpg"}) {
    SCOPED_TRACE(source);
    app_.DropFiles({dir_ / "good.jpg"});
    app_.Settle();
    ASSERT_TRUE(PreviewShowsAPicture());
    app_.DropFiles({dir_ / source});
    ExpectBox(std::string("无法显示照片“") + source + "”：" +
              (source == std::string("notes.jpg") ? "这不是图片文件。" : "文件已损坏。"));
    EXPECT_TRUE(PreviewIsBackground());
    app_.Click(保存照片);
    ExpectBox(kNoPhotoToSave);
    EXPECT_FALSE(Photo(0));
  }

  // The file dialog says the same; fast mode saves nothing either.
  app_.Click(选择照片);
  ASSERT_TRUE(app_.AnswerFileDialog(dir_ / "damaged.jpg"));
  ExpectBox("无法显示照片“damaged.jpg”：文件已损坏。");
  app_.Click(高速选择框);
  app_.DropFiles({dir_ / "damaged.jpg"});
  ExpectBox("无法显示照片“damaged.jpg”：文件已损坏。");
  EXPECT_FALSE(app_.WaitMessageBox(500ms));
  EXPECT_FALSE(Photo(0));
  EXPECT_EQ(app_.RosterStatus(0), "照片不存在");
}

// Files made to hurt: each of these once crashed the program or ran it out
// of memory. With 底色 chosen, each is shown and saved, or refused with its
// reason, and the program keeps running; a saved photo is a whole photo of
// the class's size. Then all of them at once through 批量导入.
TEST_F(PhonePhotos, FilesMadeToHurtGetAMessageOrAWholePhoto) {
  const std::vector<test::HostileFile> files = test::HostileFiles();
  const int count = static_cast<int>(files.size());
  AddStudents(count);
  app_.ChooseBackdrop(1);
  ASSERT_EQ(app_.Text(底色下拉框), "淡蓝");
  ASSERT_TRUE(EnsureDirectory(dir_ / "hurt"));
  // Answers whatever the program says, the band question with 是.
  const auto answerAll = [&](Duration wait) {
    while (const auto box = app_.WaitMessageBox(wait)) {
      EXPECT_FALSE(box->text.empty());
      box->Press(box->buttons.size() == 2 ? IDYES : IDOK);
    }
  };
  for (int row = 0; row < count; ++row) {
    const auto& [file, bytes] = files[row];
    SCOPED_TRACE(file);
    dir_.Write("hurt\\" + file, bytes);
    app_.ClickRosterRow(row);
    ASSERT_TRUE(WaitUntil([&] { return app_.SelectedRosterRow() == row; }));
    app_.DropFiles({JoinPath(dir_ / "hurt", file)});
    app_.Settle();
    answerAll(500ms);
    app_.Click(保存照片);
    answerAll(500ms);
    ASSERT_TRUE(app_.IsRunning());
    if (const auto photo = Photo(row)) {
      const auto saved = DecodePicture({reinterpret_cast<const uint8_t*>(photo->data()), photo->size()});
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->width, 154);
      EXPECT_EQ(saved->height, 189);
    }
  }

  // The batch, each file named by its student's ID, replacing what was saved.
  ASSERT_TRUE(EnsureDirectory(dir_ / "batch"));
  for (int row = 0; row < count; ++row) {
    const auto& [file, bytes] = files[row];
    dir_.Write("batch\\" + Id(row) + file.substr(file.rfind('.')), bytes);
  }
  app_.DropFiles({dir_ / "batch"});
  HWND batch = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (batch = app_.FindWindowOfClass(批量窗口::kClassName)) != nullptr; }));
  app_.Click(batch, 批量窗口::覆盖选择框);
  app_.Click(batch, 批量窗口::开始按钮);
  answerAll(2s);
  EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(GetDlgItem(batch, 批量窗口::结果标签)).starts_with("完成"); }, 180s))
      << WindowTextOf(GetDlgItem(batch, 批量窗口::结果标签));
  answerAll(1s);
  EXPECT_TRUE(app_.IsRunning());
}

}  // namespace
}  // namespace xj::e2e
