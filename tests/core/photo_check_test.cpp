// The photo check on real photos: one portrait on a plain light backdrop
// and its variants (tests/fixtures/photo_check/make_photos.sh says where
// each comes from), framed onto both categories' photos the way the
// program frames them, judged at save time and again from the saved JPEG.
#include "photo/photo_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "base/file_io.h"
#include "photo/crop_canvas.h"
#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_fixes.h"
#include "photo/photo_framer.h"
#include "photo/picture.h"
#include "support/fixture.h"
#include "support/models.h"

namespace xj {
namespace {

using F = PhotoFault;

Picture PictureOf(const PixelCanvas& canvas) { return Picture{canvas.Width(), canvas.Height(), canvas.Pixels()}; }

enum class Frame {
  kRule,      // the program's framing
  kSmall,     // the head 0.45 of the height instead of 0.70
  kHigh,      // the crown cut off at the top
  kFitWidth,  // the whole picture's width on the photo (no single face to frame by)
  kThumbnail, // by hand: the detector finds no face this small, the teacher zooms
};

struct Saved {
  PixelCanvas pixels{0, 0, {}};
  double zoom = 0;
};

Saved FrameOnto(const Picture& picture, Frame frame, int width, int height) {
  FramingRule rule = kSchoolFraming;
  if (frame == Frame::kSmall) rule.head = 0.45;
  if (frame == Frame::kHigh) rule.aboveCrown = -0.04;
  Framing framing;
  if (frame == Frame::kThumbnail) {
    // The eye centres measured by hand on astronaut.png (see the face
    // tests), carried into the thumbnail's crop and scale.
    Face face;
    face.leftEye = {(204.4 - 25) / 2, 101.3 / 2};
    face.rightEye = {(246.3 - 25) / 2, 103.8 / 2};
    framing = PlaceHead(EstimateHead(face), picture.width, picture.height, width, height);
  } else if (frame == Frame::kFitWidth) {
    framing.zoom = std::max(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  } else {
    framing = FrameFaces(test::SharedFaceFinder().Find(picture), picture.width, picture.height, width, height, rule);
    EXPECT_TRUE(framing.outcome == FramingOutcome::kFramed || framing.outcome == FramingOutcome::kAdjusted)
        << FramingVerdict(framing);
  }
  CropCanvas canvas(width, height);
  canvas.ShowPicture(picture, false, false);
  canvas.Place(framing.zoom, framing.offsetX, framing.offsetY);
  return {canvas.Pixels(), canvas.Zoom()};
}

std::vector<F> Without(std::vector<F> faults, F fault) {
  std::erase(faults, fault);
  return faults;
}

std::string Texts(const std::vector<F>& faults) { return PhotoVerdict{faults, {}}.Text(); }

// Each variant gives exactly its fault, on both categories' photos, at
// save time; judged again from the saved JPEG alone it gives the same:
// 分辨率不足, which only the source tells, through the note the file
// carries, and without the note not at all. The measures are printed:
// they are the calibration of the table.
TEST(PhotoCheck, PortraitAndItsVariants) {
  const struct {
    const char* file;
    Frame frame;
    std::vector<F> faults;
    // Judged on 120 x 160 as well. There this head and its hair fill the
    // width, nothing beside it is left and the band above the crown is
    // cut off: the background is not judged.
    bool narrowToo = true;
  } cases[] = {
      {"good.jpg", Frame::kRule, {}},
      {"good.jpg", Frame::kSmall, {F::kHeadTooSmall}},
      {"good.jpg", Frame::kHigh, {F::kHeadTooHigh}},
      {"tilted.jpg", Frame::kRule, {F::kHeadTilted}},
      {"blurred.jpg", Frame::kRule, {F::kBlurred}},
      {"dark.jpg", Frame::kRule, {F::kDarkBackground, F::kDark}, false},
      {"bright.jpg", Frame::kRule, {F::kOverexposed}},
      {"busy.jpg", Frame::kRule, {F::kBusyBackground}, false},
      {"busy_blurred.jpg", Frame::kRule, {F::kBusyBackground}, false},
      {"yellow.jpg", Frame::kRule, {F::kColourCast}},
      {"blue.jpg", Frame::kRule, {F::kColourCast}},
      {"greyscale.jpg", Frame::kRule, {F::kBlackAndWhite}},
      {"thumbnail.jpg", Frame::kThumbnail, {F::kLowResolution}},
      {"two.jpg", Frame::kFitWidth, {F::kSeveralFaces}},
      {"noface.jpg", Frame::kFitWidth, {F::kNoFace}},
  };
  for (const auto& c : cases) {
    const std::optional<Picture> source = LoadPictureFile(test::FixturePath("photo_check", c.file));
    ASSERT_TRUE(source) << c.file;
    for (const auto& [width, height] : {std::pair{154, 189}, {120, 160}}) {
      if (width == 120 && !c.narrowToo) continue;
      SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(width) + "x" + std::to_string(height));
      const Saved saved = FrameOnto(*source, c.frame, width, height);
      const PhotoVerdict atSave =
          CheckPhoto(PictureOf(saved.pixels), width, height, test::SharedFaceFinder(), {saved.zoom});
      std::printf("%-14s %3dx%-3d %-22s %s\n", c.file, width, height, atSave.Text().c_str(),
                  DescribeMeasures(atSave.measures).c_str());
      EXPECT_EQ(atSave.Text(), Texts(c.faults)) << DescribeMeasures(atSave.measures);

      const std::optional<std::string> noted = EncodeJpeg(saved.pixels, 90, SourceNote(atSave));
      const std::optional<std::string> bare = EncodeJpeg(saved.pixels, 90);
      ASSERT_TRUE(noted && bare);
      const PhotoVerdict again = CheckPhotoFile(ByteSpan(*noted), width, height, test::SharedFaceFinder());
      EXPECT_EQ(again.Text(), Texts(c.faults)) << DescribeMeasures(again.measures);
      EXPECT_EQ(CheckPhotoFile(ByteSpan(*bare), width, height, test::SharedFaceFinder()).Text(),
                Texts(Without(c.faults, F::kLowResolution)));
    }
  }
}

// 修正 on the same variants: what can be mended is, and the photo framed
// from the mended picture passes; the good portraits come back unchanged.
TEST(PhotoFixes, MendWhatTheyCanAndLeaveGoodPortraitsAlone) {
  const struct {
    const char* file;
    const char* fixes;  // PhotoFixes::Text()
  } cases[] = {
      {"good.jpg", ""},           {"hopper.jpg", ""},           {"tilted.jpg", "已校正倾斜"},
      {"dark.jpg", "已校正曝光"}, {"yellow.jpg", "已校正偏色"}, {"blue.jpg", "已校正偏色"},
      {"greyscale.jpg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<Picture> source = LoadPictureFile(test::FixturePath("photo_check", c.file));
    ASSERT_TRUE(source);
    std::vector<Face> faces = test::SharedFaceFinder().Find(*source);
    const FaceChoice choice = ChooseFace(faces);
    ASSERT_EQ(choice.outcome, FramingOutcome::kFramed);
    const PhotoFixes fixes = PlanFixes(*source, choice.face);
    const Saved asItCame = FrameOnto(*source, Frame::kRule, 154, 189);
    std::printf(
        "as it came %-14s %s\n", c.file,
        DescribeMeasures(CheckPhoto(PictureOf(asItCame.pixels), 154, 189, test::SharedFaceFinder()).measures).c_str());
    EXPECT_EQ(fixes.Text(), c.fixes);
    std::vector<Face> facesAgain = faces;
    const Picture fixed = ApplyFixes(*source, fixes, faces);
    // Built in another picture's block, as the preview mends the next
    // photo: every pixel is written anew.
    Picture another{source->width, source->height, std::vector<uint8_t>(source->pixels.size(), 77)};
    const uint8_t* block = another.pixels.data();
    const Picture inBlock = ApplyFixes(*source, fixes, facesAgain, std::move(another));
    EXPECT_EQ(inBlock.pixels.data(), block);
    EXPECT_TRUE(inBlock.pixels == fixed.pixels);
    if (!fixes.Any()) {
      EXPECT_TRUE(fixed.pixels == source->pixels) << "nothing to fix, nothing changed";
      continue;
    }
    const Saved saved = FrameOnto(fixed, Frame::kRule, 154, 189);
    const PhotoVerdict verdict = CheckPhoto(PictureOf(saved.pixels), 154, 189, test::SharedFaceFinder(), {saved.zoom});
    std::printf("fixed %-14s %s\n", c.file, DescribeMeasures(verdict.measures).c_str());
    EXPECT_EQ(verdict.Text(), "通过") << DescribeMeasures(verdict.measures);
    // The faces moved with the turn: framing by them finds the same face.
    const FaceChoice again = ChooseFace(test::SharedFaceFinder().Find(fixed));
    ASSERT_EQ(again.outcome, FramingOutcome::kFramed);
    EXPECT_NEAR(ChooseFace(faces).face.leftEye.x, again.face.leftEye.x, 3);
    EXPECT_NEAR(ChooseFace(faces).face.leftEye.y, again.face.leftEye.y, 3);
  }
}

// The head is judged where the program framed it: measured from the face
// found on the source, which the photo's few pixels place less exactly
// (found again on them, the eye line came out up to 0.0016 of the height
// off, the crown 0.0064: enough to cross a band's edge one time and not
// the next). The eye line is the rule's on every photo the program framed
// (the crown moves up where a large head raised the zoom), and the file,
// judged later, is measured as the photo was at saving. A note whose face
// is elsewhere than the photo's (a file another program changed) is not
// believed.
TEST(PhotoCheck, APhotoIsJudgedWhereTheProgramFramedIt) {
  const double eyeLine =
      kSchoolFraming.aboveCrown + kSchoolFraming.head * kHead.eyesToCrown / (kHead.eyesToCrown + kHead.eyesToChin);
  for (const char* file : {"good.jpg", "hopper.jpg", "dark.jpg", "blurred.jpg", "yellow.jpg", "bright.jpg"}) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFileBytes(test::FixturePath("photo_check", file)).value_or("");
    const FramedPhoto framed = FramePhoto(ByteSpan(bytes), test::SharedFaceFinder(), 154, 189);
    ASSERT_TRUE(framed.pixels && framed.face);
    const PhotoVerdict atSave =
        CheckPhoto(PictureOf(*framed.pixels), 154, 189, test::SharedFaceFinder(), {framed.framing.zoom, framed.face});
    const std::optional<std::string> jpeg = EncodeJpeg(*framed.pixels, 90, SourceNote(atSave));
    ASSERT_TRUE(jpeg);
    const PhotoVerdict again = CheckPhotoFile(ByteSpan(*jpeg), 154, 189, test::SharedFaceFinder());
    EXPECT_NEAR(atSave.measures.eyeLine.value_or(-1), eyeLine, 0.001);
    EXPECT_NEAR(again.measures.eyeLine.value_or(-1), eyeLine, 0.001);
    EXPECT_NEAR(again.measures.crown.value_or(-1), atSave.measures.crown.value_or(-2), 0.001);
    EXPECT_EQ(again.Text(), atSave.Text());

    PhotoVerdict elsewhere = atSave;
    elsewhere.face = FaceOnPhoto(*framed.face, 1, 60, 0);
    const PhotoVerdict misnoted =
        CheckPhotoFile(ByteSpan(EncodeJpeg(*framed.pixels, 90, SourceNote(elsewhere)).value_or("")), 154, 189,
                       test::SharedFaceFinder());
    const PhotoVerdict bare =
        CheckPhotoFile(ByteSpan(EncodeJpeg(*framed.pixels, 90).value_or("")), 154, 189, test::SharedFaceFinder());
    EXPECT_EQ(misnoted.measures.crown, bare.measures.crown);
  }
}

// A photo of another category's size, a file that is no picture and a
// truncated JPEG.
TEST(PhotoCheck, FilesThatAreNotThisCategorysPhoto) {
  const std::optional<Picture> source = LoadPictureFile(test::FixturePath("photo_check", "good.jpg"));
  ASSERT_TRUE(source);
  const Saved saved = FrameOnto(*source, Frame::kRule, 154, 189);
  const std::string jpeg = EncodeJpeg(saved.pixels, 90).value_or("");
  EXPECT_EQ(CheckPhotoFile(ByteSpan(jpeg), 154, 189, test::SharedFaceFinder()).Text(), "通过");
  EXPECT_EQ(CheckPhotoFile(ByteSpan(jpeg), 120, 160, test::SharedFaceFinder()).Text(), "尺寸不符");
  const struct {
    const char* what;
    std::string bytes;
  } unreadable[] = {
      {"text named .jpg", "这不是照片\r\n"},
      {"empty file", ""},
      {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
  };
  for (const auto& c : unreadable)
    EXPECT_EQ(CheckPhotoFile(ByteSpan(c.bytes), 154, 189, test::SharedFaceFinder()).Text(), "无法读取") << c.what;
}

// The table's rows run in the order the teacher reads the results, and a
// fault with two measures (the crown and the eye line) is named once.
TEST(PhotoCheck, ResultsComeInTableOrderEachOnce) {
  const std::span<const PhotoRule> rules = PhotoRules();
  for (size_t i = 1; i < rules.size(); ++i) EXPECT_LE(rules[i - 1].fault, rules[i].fault) << i;
  // Uniform grey at the wrong size: no face, no colour, wrong size, and
  // nothing that needs a face.
  Picture grey{100, 120, std::vector<uint8_t>(100 * 120 * 4, 200)};
  EXPECT_EQ(CheckPhoto(grey, 154, 189, test::SharedFaceFinder(), {2.0}).Text(),
            "未检出人脸、黑白照片、分辨率不足、尺寸不符");
}

// Pictures far from a portrait's shape are judged by their size alone: a
// strip 8 pixels across once reduced to nothing and read outside its grey
// copy, and a wide one made the detector a copy of hundreds of megabytes.
TEST(PhotoCheck, StripsHaveNoFaceToMeasure) {
  const struct {
    int width, height;
  } cases[] = {{8, 2000}, {8, 2001}, {2001, 8}, {65500, 8}, {8, 65}, {65, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Picture strip{c.width, c.height, std::vector<uint8_t>(size_t{4} * c.width * c.height, 200)};
    EXPECT_EQ(CheckPhoto(strip, 154, 189, test::SharedFaceFinder()).Text(), "未检出人脸、尺寸不符");
  }
}

}  // namespace
}  // namespace xj
