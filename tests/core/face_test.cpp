// Face finding and framing on real photos: public-domain portraits (see
// tests/fixtures/faces/make_faces.sh for where each comes from and how the
// eye centres were measured), dlib's own annotated example faces, and
// pictures without a face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdio>

#include "base/file_io.h"
#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "photo/picture.h"
#include "photo/picture_turn.h"
#include "support/fixture.h"
#include "support/models.h"

namespace xj {
namespace {

Picture Load(const std::string& path) {
  std::optional<Picture> picture = LoadPictureFile(path);
  if (!picture) ADD_FAILURE() << "cannot load " << path;
  return picture.value_or(Picture{});
}

// Where a point of the picture lands on the preview.
PointF OnPreview(const Framing& framing, PointF p) {
  return {framing.offsetX + p.x * framing.zoom, framing.offsetY + p.y * framing.zoom};
}

void ExpectCovers(const Framing& framing, int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight) {
  EXPECT_LE(framing.offsetX, 0);
  EXPECT_LE(framing.offsetY, 0);
  EXPECT_GE(framing.offsetX + static_cast<int32_t>(pictureWidth * framing.zoom), canvasWidth);
  EXPECT_GE(framing.offsetY + static_cast<int32_t>(pictureHeight * framing.zoom), canvasHeight);
}

struct Portrait {
  const char* file;
  PointF leftEye, rightEye;  // measured by hand
  bool shifted;              // an edge too near to keep the head in place
};

// Framed on both preview sizes of the program: the eyes' midpoint within
// 3 % of the width of the middle and within 3 % of the height of the rule's
// eye line.
TEST(FaceFraming, PortraitsPutTheEyesWhereTheRuleSays) {
  const Portrait portraits[] = {
      {"hopper.jpg", {221.0, 189.5}, {304.0, 187.0}, false},
      {"astronaut.jpg", {204.4, 101.3}, {246.3, 103.8}, false},
      {"hopper_tilted.jpg", {236.7, 185.7}, {319.3, 194.8}, false},
      {"astronaut_tilted.jpg", {188.5, 107.5}, {230.4, 105.6}, false},
      {"hopper_small.jpg", {338.5, 275.8}, {371.7, 274.8}, false},
      {"hopper_phone.jpg", {221.0, 189.5}, {304.0, 187.0}, false},
      // The head fills the picture: it moves down rather than grow more.
      {"astronaut_close.jpg", {158.8, 162.6}, {242.6, 167.6}, true},
  };
  const struct {
    int width, height;
  } canvases[] = {{154, 189}, {120, 160}, {480, 640}};
  for (const Portrait& portrait : portraits) {
    SCOPED_TRACE(portrait.file);
    const Picture picture = Load(test::FixturePath("faces", portrait.file));
    const std::vector<Face> faces = test::SharedFaceFinder().Find(picture);
    const PointF eyes{(portrait.leftEye.x + portrait.rightEye.x) / 2, (portrait.leftEye.y + portrait.rightEye.y) / 2};
    for (const auto& canvas : canvases) {
      SCOPED_TRACE(canvas.width);
      const Framing framing = FrameFaces(faces, picture.width, picture.height, canvas.width, canvas.height);
      ASSERT_TRUE(framing.outcome == FramingOutcome::kFramed || framing.outcome == FramingOutcome::kAdjusted)
          << FramingVerdict(framing);
      EXPECT_EQ(framing.shifted, portrait.shifted) << FramingVerdict(framing);
      ExpectCovers(framing, picture.width, picture.height, canvas.width, canvas.height);
      const PointF shown = OnPreview(framing, eyes);
      EXPECT_NEAR(shown.x, canvas.width / 2.0, 0.03 * canvas.width);
      if (!portrait.shifted) {
        EXPECT_NEAR(shown.y, EyeLineShare() * canvas.height, 0.03 * canvas.height);
      }
    }
  }
}

TEST(FaceFraming, PicturesWithoutOneFaceStayFitted) {
  const struct {
    std::string path;
    FramingOutcome outcome;
  } cases[] = {
      {test::HostFolder(XJ_SOURCE "/assets/samples/sample_a.jpg"), FramingOutcome::kNoFace},  // a drawing
      {test::FixturePath("faces", "rocket.jpg"), FramingOutcome::kNoFace},
      {test::HostFolder(XJ_DLIB_FACES "/bald_guys.jpg"), FramingOutcome::kSeveralFaces},
      {test::HostFolder(XJ_DLIB_FACES "/2008_002506.jpg"), FramingOutcome::kSeveralFaces},
      {test::HostFolder(XJ_DLIB_FACES "/dogs.jpg"), FramingOutcome::kNoFace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Picture picture = Load(c.path);
    const Framing framing = FrameFaces(test::SharedFaceFinder().Find(picture), picture.width, picture.height, 154, 189);
    EXPECT_EQ(framing.outcome, c.outcome) << FramingVerdict(framing);
  }
  EXPECT_EQ(FramingVerdict(Framing{FramingOutcome::kNoFace}), "未找到人脸，照片按原样显示");
}

// A portrait lying on its side is stood up by the one quarter turn that
// shows a real face, and the faces come in the turned picture's own
// coordinates (the eyes where the upright portrait has them). Upright
// pictures and pictures without a face are not turned.
TEST(FaceFraming, ASidewaysPortraitIsTurnedUpright) {
  const struct {
    const char* file;
    int lying;     // quarter turns that laid the portrait down
    int expected;  // the turn that stands it up again
  } cases[] = {
      {"hopper.jpg", 0, 0},  {"hopper.jpg", 1, 3},      {"hopper.jpg", 3, 1},
      {"astronaut.jpg", 1, 3}, {"hopper_phone.jpg", 3, 1}, {"rocket.jpg", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " laid " << c.lying);
    const Picture upright = Load(test::FixturePath("faces", c.file));
    const Picture lying = TurnPicture(upright, c.lying);
    const FaceFinder::Upright found = test::SharedFaceFinder().FindUpright(lying);
    EXPECT_EQ(found.quarters, c.expected);
    if (std::string(c.file) == "rocket.jpg") {
      EXPECT_EQ(ChooseFace(found.faces).outcome, FramingOutcome::kNoFace);
      continue;
    }
    const FaceChoice turned = ChooseFace(found.faces);
    const FaceChoice reference = ChooseFace(test::SharedFaceFinder().Find(upright));
    ASSERT_EQ(turned.outcome, FramingOutcome::kFramed);
    ASSERT_EQ(reference.outcome, FramingOutcome::kFramed);
    // Within a few pixels of the eyes found on the upright picture (the
    // reduced copy is not the same pixels once turned).
    const double tolerance = 0.04 * std::max(upright.width, upright.height);
    EXPECT_NEAR(turned.face.leftEye.x, reference.face.leftEye.x, tolerance);
    EXPECT_NEAR(turned.face.leftEye.y, reference.face.leftEye.y, tolerance);
    EXPECT_NEAR(turned.face.rightEye.x, reference.face.rightEye.x, tolerance);
    EXPECT_NEAR(turned.face.rightEye.y, reference.face.rightEye.y, tolerance);
  }
  EXPECT_EQ(FramingVerdict(Framing{FramingOutcome::kFramed}, 1), "照片是横着的，已向右旋转90°，已按人脸取景");
  EXPECT_EQ(FramingVerdict(Framing{FramingOutcome::kFramed}, 3), "照片是横着的，已向左旋转90°，已按人脸取景");
}

// A face box of the given width whose eyes lie 0.4 of it apart, level,
// the nose 0.8 eye distances below their midpoint.
Face MadeFace(double centreX, double eyeY, double width, double score = 1) {
  Face face;
  face.left = centreX - width / 2;
  face.right = centreX + width / 2;
  face.top = eyeY - width / 3;
  face.bottom = eyeY + width * 2 / 3;
  face.score = score;
  face.leftEye = {centreX - 0.2 * width, eyeY};
  face.rightEye = {centreX + 0.2 * width, eyeY};
  face.nose = {centreX, eyeY + 0.32 * width};
  face.real = LooksLikeRealFace(face);
  return face;
}

TEST(FaceFraming, LandmarksTellRealFacesFromLookAlikes) {
  const Face good = MadeFace(100, 100, 100);
  EXPECT_TRUE(good.real);
  const struct {
    const char* what;
    void (*spoil)(Face&);
  } cases[] = {
      {"eyes too close", [](Face& f) { f.rightEye.x = f.leftEye.x + 15; }},
      {"eyes too far apart", [](Face& f) { f.rightEye.x = f.leftEye.x + 70; }},
      {"eye line steep", [](Face& f) { f.rightEye.y += 25; }},
      {"nose above the eyes", [](Face& f) { f.nose.y = f.leftEye.y - 20; }},
      {"nose beside the eyes", [](Face& f) { f.nose.x += 25; }},
      {"nose far below", [](Face& f) { f.nose.y += 60; }},
      {"weak score", [](Face& f) { f.score = -0.3; }},
  };
  for (const auto& c : cases) {
    Face face = good;
    c.spoil(face);
    EXPECT_FALSE(LooksLikeRealFace(face)) << c.what;
  }
}

TEST(FaceFraming, ChoosesTheOneRealFace) {
  Face fake = MadeFace(300, 300, 200);
  fake.real = false;
  const struct {
    const char* what;
    std::vector<Face> faces;
    FramingOutcome outcome;
    double chosenX;
  } cases[] = {
      {"none", {}, FramingOutcome::kNoFace, 0},
      {"only a look-alike", {fake}, FramingOutcome::kNoFace, 0},
      {"one", {MadeFace(100, 100, 100)}, FramingOutcome::kFramed, 100},
      {"one and a bigger look-alike", {fake, MadeFace(100, 100, 100)}, FramingOutcome::kFramed, 100},
      {"one and a small one behind", {MadeFace(100, 100, 100), MadeFace(400, 80, 50)}, FramingOutcome::kFramed, 100},
      {"a group", {MadeFace(100, 100, 100), MadeFace(300, 110, 80)}, FramingOutcome::kSeveralFaces, 100},
      {"the surer of two", {MadeFace(100, 100, 100, 0.5), MadeFace(300, 110, 80, 1.5)}, FramingOutcome::kFramed, 300},
      {"a badge scoring little beside the face", {MadeFace(100, 100, 100, 1.5), MadeFace(300, 110, 110, 0.2)},
       FramingOutcome::kFramed, 100},
  };
  for (const auto& c : cases) {
    const FaceChoice choice = ChooseFace(c.faces);
    EXPECT_EQ(choice.outcome, c.outcome) << c.what;
    if (c.outcome != FramingOutcome::kNoFace) {
      EXPECT_DOUBLE_EQ((choice.face.left + choice.face.right) / 2, c.chosenX) << c.what;
    }
  }
}

// The placement over a 200 px high preview of a head whose eyes lie 100
// picture pixels apart (so 387 from crown to chin, 260 wide).
TEST(FaceFraming, PlacesTheHeadAndNeverLeavesMargins) {
  const struct {
    const char* what;
    int canvasWidth, pictureWidth, pictureHeight;
    double eyesX, eyesY, eyeDistance;
    FramingOutcome outcome;
    bool zoomRaised, shifted;
  } cases[] = {
      {"room all round", 150, 1000, 1500, 500, 400, 100, FramingOutcome::kFramed, false, false},
      {"near the left edge", 150, 1000, 1500, 60, 400, 100, FramingOutcome::kAdjusted, false, true},
      {"near the top", 150, 1000, 1500, 500, 150, 100, FramingOutcome::kAdjusted, false, true},
      {"near the bottom right", 150, 1000, 1500, 950, 1400, 100, FramingOutcome::kAdjusted, false, true},
      {"a little near the top: enlarged", 150, 1000, 1500, 500, 250, 100, FramingOutcome::kAdjusted, true, false},
      {"head fills the picture", 150, 520, 500, 260, 250, 100, FramingOutcome::kAdjusted, true, false},
      {"head too large to enlarge", 150, 400, 390, 200, 200, 100, FramingOutcome::kAdjusted, true, true},
      {"tiny picture, enlarged", 150, 60, 80, 30, 30, 10, FramingOutcome::kFramed, false, false},
      {"narrow preview: the side margins bound the head", 100, 2000, 4000, 1000, 1500, 400, FramingOutcome::kFramed,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HeadEstimate head = EstimateHead(MadeFace(c.eyesX, c.eyesY, c.eyeDistance / 0.4));
    const Framing framing = PlaceHead(head, c.pictureWidth, c.pictureHeight, c.canvasWidth, 200);
    EXPECT_EQ(framing.outcome, c.outcome);
    EXPECT_EQ(framing.zoomRaised, c.zoomRaised);
    EXPECT_EQ(framing.shifted, c.shifted);
    ExpectCovers(framing, c.pictureWidth, c.pictureHeight, c.canvasWidth, 200);
    if (!c.shifted) {
      // The head's centre in the middle, the eyes where the rule puts them.
      const double ruleZoom = std::min(140 / head.Height(), 0.8 * c.canvasWidth / head.width);
      const double eyeLine = 20 + (head.eyes.y - head.crown.y) * ruleZoom;
      EXPECT_NEAR(OnPreview(framing, {head.CentreX(), head.eyes.y}).x, c.canvasWidth / 2.0, 0.5);
      EXPECT_NEAR(OnPreview(framing, head.eyes).y, eyeLine, 0.5);
    }
    if (c.outcome == FramingOutcome::kFramed) {
      // Crown a tenth down, the head at most seven tenths tall and eight
      // tenths wide.
      EXPECT_NEAR(OnPreview(framing, head.crown).y, 20, 0.5);
      EXPECT_LE(head.Height() * framing.zoom, 140 + 1e-6);
      EXPECT_LE(head.width * framing.zoom, 0.8 * c.canvasWidth + 1e-6);
    }
  }
  // The numbers of the first case: zoom 140 / 387.
  const Framing plain = PlaceHead(EstimateHead(MadeFace(500, 400, 250)), 1000, 1500, 150, 200);
  EXPECT_NEAR(plain.zoom, 140.0 / 387, 1e-6);
  EXPECT_EQ(plain.offsetX, -106);  // 75 - 500 * zoom
  EXPECT_EQ(plain.offsetY, -52);   // 20 - (400 - 200) * zoom
  EXPECT_EQ(FramingVerdict(plain), "已按人脸取景");
}

TEST(FaceFraming, ReducedGreyCopyAveragesWholeBlocks) {
  // 4 x 2, reduced to 2 x 1: each output pixel the mean of a 2 x 2 block.
  Picture picture{4, 2, std::vector<uint8_t>(32, 255)};
  for (int i : {0, 1, 4, 5}) {  // the left block: black, white, black, white
    if (i % 2 == 0) std::fill_n(&picture.pixels[i * 4], 3, 0);
  }
  const GreyPicture grey = ReduceToGrey(picture, 2);
  ASSERT_EQ(grey.width, 2);
  ASSERT_EQ(grey.height, 1);
  EXPECT_DOUBLE_EQ(grey.scale, 0.5);
  EXPECT_NEAR(grey.pixels[0], 128, 1);
  EXPECT_EQ(grey.pixels[1], 255);
  EXPECT_EQ(ReduceToGrey(picture, 640).width, 4);  // already small enough
}

// dlib's example faces carry 68 landmarks each (chin, eye contours, nose).
// The chin estimated from the 5 points must stay near the marked chin.
struct MarkedFace {
  std::string file;
  int left, top, width, height;
  PointF chin, leftEye, rightEye;
};

// The value of attribute `name` in one XML tag, as a number or text.
std::string Attribute(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(" " + name + "='");
  if (at == std::string::npos) return "";
  const size_t begin = at + name.size() + 3;
  return tag.substr(begin, tag.find('\'', begin) - begin);
}

std::vector<MarkedFace> MarkedFaces() {
  std::vector<MarkedFace> faces;
  std::string file;
  for (const char* list : {"/training_with_face_landmarks.xml", "/testing_with_face_landmarks.xml"}) {
    const std::string xml = ReadFileBytes(test::HostFolder(std::string(XJ_DLIB_FACES) + list)).value_or("");
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
      const std::string tag = xml.substr(at, xml.find('>', at) - at);
      const auto number = [&](const char* name) { return std::stoi(Attribute(tag, name)); };
      if (tag.rfind("<image ", 0) == 0) {
        file = Attribute(tag, "file");
      } else if (tag.rfind("<box ", 0) == 0) {
        faces.push_back({file, number("left"), number("top"), number("width"), number("height"), {}, {}, {}});
      } else if (tag.rfind("<part ", 0) == 0 && !faces.empty()) {
        const int n = number("name");
        const PointF p{static_cast<double>(number("x")), static_cast<double>(number("y"))};
        MarkedFace& face = faces.back();
        if (n == 8) face.chin = p;
        // Eye contours 36-41 and 42-47: their means are the eye centres.
        if (n >= 36 && n <= 41) face.leftEye = {face.leftEye.x + p.x / 6, face.leftEye.y + p.y / 6};
        if (n >= 42 && n <= 47) face.rightEye = {face.rightEye.x + p.x / 6, face.rightEye.y + p.y / 6};
      }
    }
  }
  return faces;
}

TEST(FaceFraming, ChinEstimateMatchesMarkedFaces) {
  const std::vector<MarkedFace> marked = MarkedFaces();
  ASSERT_GE(marked.size(), 40u);
  std::string loadedFile;
  GreyPicture grey;
  double sum = 0, sumSquares = 0, worst = 0, sumEyes = 0;
  for (const MarkedFace& m : marked) {
    if (m.file != loadedFile) {
      grey = ReduceToGrey(Load(test::HostFolder(std::string(XJ_DLIB_FACES "/") + m.file)), 100000);
      loadedFile = m.file;
    }
    const Face face = test::SharedFaceFinder().FaceAt(grey, m.left, m.top, m.left + m.width, m.top + m.height);
    const HeadEstimate head = EstimateHead(face);
    const double eyes = std::hypot(face.rightEye.x - face.leftEye.x, face.rightEye.y - face.leftEye.y);
    // Signed along the face's axis, in eye distances.
    const double nx = -(face.rightEye.y - face.leftEye.y) / eyes, ny = (face.rightEye.x - face.leftEye.x) / eyes;
    const double error = ((m.chin.x - head.chin.x) * nx + (m.chin.y - head.chin.y) * ny) / eyes;
    sum += error;
    sumSquares += error * error;
    worst = std::max(worst, std::abs(error));
    const PointF markedEyes{(m.leftEye.x + m.rightEye.x) / 2, (m.leftEye.y + m.rightEye.y) / 2};
    sumEyes += std::hypot(markedEyes.x - head.eyes.x, markedEyes.y - head.eyes.y) / eyes;
  }
  const double n = static_cast<double>(marked.size());
  const double mean = sum / n, rms = std::sqrt(sumSquares / n);
  std::printf("chin estimate over %zu marked faces: mean %+.3f, rms %.3f, worst %.3f eye distances; eyes off by %.3f\n",
              marked.size(), mean, rms, worst, sumEyes / n);
  EXPECT_LT(std::abs(mean), 0.1);
  EXPECT_LT(rms, 0.3);
  EXPECT_LT(sumEyes / n, 0.15);
}

}  // namespace
}  // namespace xj
