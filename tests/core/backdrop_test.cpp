// Background replacement on real photos with a known answer: one portrait
// keyed from its plain studio backdrop and laid on busy real backgrounds
// (tests/fixtures/backdrop/make_backdrops.sh says where each comes from).
#include "photo/backdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "photo/picture.h"
#include "support/fixture.h"
#include "support/models.h"

namespace xj {
namespace {

const PersonSegmenter& Segmenter() { return test::SharedSegmenter(); }

Picture Load(const std::string& name) {
  std::optional<Picture> picture = LoadPictureFile(test::FixturePath("backdrop", name));
  if (!picture) ADD_FAILURE() << "cannot load " << name;
  return picture.value_or(Picture{});
}

// A one-bit mask (P4), the person white (bit 0, as image tools write a
// white area), as one byte a pixel: 1 for the person.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> on;
};

Mask ReadPbm(const std::string& bytes) {
  Mask mask;
  int at = 0, read = 0;
  if (std::sscanf(bytes.c_str(), "P4 %d %d%n", &mask.width, &mask.height, &read) != 2) return mask;
  at = read + 1;
  const int rowBytes = (mask.width + 7) / 8;
  if (static_cast<size_t>(at) + static_cast<size_t>(rowBytes) * mask.height > bytes.size()) return Mask{};
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      mask.on.push_back(!((static_cast<uint8_t>(bytes[at + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1));
  return mask;
}

std::string WritePbm(const Mask& mask) {
  std::string bytes = "P4\n" + std::to_string(mask.width) + " " + std::to_string(mask.height) + "\n";
  const int rowBytes = (mask.width + 7) / 8;
  for (int y = 0; y < mask.height; ++y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < mask.width; ++x)
      if (!mask.on[y * mask.width + x]) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
    bytes += row;
  }
  return bytes;
}

double IoU(const Mask& a, const Mask& b) {
  int both = 0, either = 0;
  for (size_t i = 0; i < a.on.size() && i < b.on.size(); ++i) {
    both += a.on[i] && b.on[i];
    either += a.on[i] || b.on[i];
  }
  return either ? static_cast<double>(both) / either : 0;
}

// Pixels within `reach` (in either direction, as a square) of where the
// mask changes: the edge band.
std::vector<bool> NearEdge(const Mask& mask, int reach) {
  std::vector<bool> near(mask.on.size(), false);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      for (int dy = -reach; dy <= reach && !near[y * mask.width + x]; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          const int u = std::clamp(x + dx, 0, mask.width - 1), v = std::clamp(y + dy, 0, mask.height - 1);
          if (mask.on[v * mask.width + u] != mask.on[y * mask.width + x]) {
            near[y * mask.width + x] = true;
            break;
          }
        }
  return near;
}

constexpr Bgr kLightBlue{255, 197, 100};

struct Replaced {
  Matte matte;
  std::vector<uint8_t> opacity;
  Picture laid;
};

Replaced Replace(const Picture& picture, Bgr colour) {
  Replaced r;
  r.matte = Segmenter().Find(picture, test::SharedFaceFinder().Find(picture));
  r.opacity = OpacityOver(r.matte, picture.width, picture.height);
  r.laid = LayOnColour(picture, r.matte, colour);
  return r;
}

struct BusyCase {
  const char* name;
  // Pixels of the background outside the edge band allowed off the
  // colour, where the model itself errs: it takes the motorcycle's chrome
  // beside the silver neck ring for more of the ring (about 1 % of the
  // picture), and a few pixels of the cup's rim beside the hair for hair.
  int offAtMost = 0;
};

// The person kept (IoU with the keyed outline at least 0.95), the edge
// band's opacity near the truth, every background pixel away from the
// band within a small distance of the colour, and the same outline as the
// x86_64 build found (IoU 0.99: both Windows builds and the native one
// run the same model with the same code).
TEST(Backdrop, ThePersonIsKeptAndTheBackgroundBecomesTheColour) {
  const Mask truth = ReadPbm(test::FixtureBytes("backdrop", "truth.pbm"));
  ASSERT_GT(truth.width, 0);
  const std::vector<bool> band = NearEdge(truth, 4);
  const BusyCase cases[] = {{"room", 700}, {"cup", 20}, {"table"}, {"fur"}, {"foliage"}, {"orange_wall"}, {"page"}};
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = Load(std::string("on_") + c.name + ".jpg");
    ASSERT_EQ(picture.width, truth.width);
    const Replaced r = Replace(picture, kLightBlue);
    ASSERT_EQ(r.matte.verdict, MatteVerdict::kPerson);

    Mask found{truth.width, truth.height, {}};
    double bandError = 0;
    int bandPixels = 0, off = 0;
    for (size_t i = 0; i < truth.on.size(); ++i) {
      found.on.push_back(r.opacity[i] >= 128);
      if (band[i]) {
        bandError += std::abs(r.opacity[i] / 255.0 - truth.on[i]);
        ++bandPixels;
      } else if (!truth.on[i]) {
        const uint8_t* p = &r.laid.pixels[i * 4];
        const int distance = std::max({std::abs(p[0] - kLightBlue.b), std::abs(p[1] - kLightBlue.g),
                                       std::abs(p[2] - kLightBlue.r)});
        off += distance > 12;
      }
    }
    const double iou = IoU(found, truth);
    std::printf("%-12s IoU %.4f  edge band |alpha error| %.3f  off-colour background pixels %d\n", c.name, iou,
                bandError / bandPixels, off);
    EXPECT_GE(iou, 0.95);
    EXPECT_LE(bandError / bandPixels, 0.25);
    EXPECT_LE(off, c.offAtMost);

    const std::string mask = std::string("mask_") + c.name + ".pbm";
    if (const char* folder = std::getenv("XJ_WRITE_MASKS")) {
      // With the laid picture, to look at.
      ReplaceFileContents(std::string(folder) + "/" + mask, WritePbm(found));
      PixelCanvas laid(r.laid.width, r.laid.height, kLightBlue);
      laid.Paste(r.laid.pixels.data(), r.laid.width, r.laid.height, r.laid.width * 4, 0, 0);
      ReplaceFileContents(std::string(folder) + "/laid_" + c.name + ".bmp", laid.ToBmp());
      continue;
    }
    const Mask x86_64 = ReadPbm(test::FixtureBytes("backdrop", mask));
    ASSERT_EQ(x86_64.on.size(), found.on.size()) << mask;
    const double same = IoU(found, x86_64);
    std::printf("%-12s IoU with the x86_64 build's mask %.4f\n", c.name, same);
    EXPECT_GE(same, 0.99);
  }
}

// A photo already on the colour comes out looking the same.
TEST(Backdrop, APhotoAlreadyOnTheColourStaysAsItWas) {
  const Picture picture = Load("on_light_blue.jpg");
  const Replaced r = Replace(picture, kLightBlue);
  ASSERT_EQ(r.matte.verdict, MatteVerdict::kPerson);
  double difference = 0;
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    if (i % 4 != 3) difference += std::abs(picture.pixels[i] - r.laid.pixels[i]);
  difference /= picture.pixels.size() * 3 / 4;
  std::printf("already light blue: mean difference %.3f of 255\n", difference);
  EXPECT_LE(difference, 1.0);
}

// The program lays each photo over the previous photo's pixels: whatever
// size and content they had, the result is the one fresh memory gives.
TEST(Backdrop, LayingOverAnotherPicturesPixelsGivesTheSameResult) {
  const Picture picture = Load("on_room.jpg");
  const Replaced fresh = Replace(picture, kLightBlue);
  ASSERT_EQ(fresh.matte.verdict, MatteVerdict::kPerson);
  for (const int extra : {-picture.width, 0, picture.width}) {
    SCOPED_TRACE(extra);
    Picture previous;
    previous.width = picture.width + extra;
    previous.height = picture.height;
    previous.pixels.assign(static_cast<size_t>(previous.width) * previous.height * 4, 0x5a);
    const Picture laid = LayOnColour(picture, fresh.matte, kLightBlue, std::move(previous));
    EXPECT_EQ(laid.width, picture.width);
    EXPECT_EQ(laid.height, picture.height);
    EXPECT_TRUE(laid.pixels == fresh.laid.pixels);
  }
}

// The program warms its segmenter on a made-up portrait before the first
// photo: what it finds in a photo afterwards is what it found before.
TEST(Backdrop, WarmingUpChangesNoOutline) {
  const Picture picture = Load("on_room.jpg");
  const std::vector<Face> faces = test::SharedFaceFinder().Find(picture);
  const Matte before = Segmenter().Find(picture, faces);
  Segmenter().WarmUp();
  const Matte after = Segmenter().Find(picture, faces);
  EXPECT_EQ(after.verdict, before.verdict);
  EXPECT_TRUE(after.alpha == before.alpha);
  EXPECT_TRUE(after.behind == before.behind);
}

// The picture twice, side by side: two people of one size.
Picture Twice(const Picture& one) {
  Picture two{one.width * 2, one.height, std::vector<uint8_t>(one.pixels.size() * 2)};
  const size_t row = static_cast<size_t>(one.width) * 4;
  for (int y = 0; y < one.height; ++y)
    for (int copy = 0; copy < 2; ++copy) std::copy_n(&one.pixels[y * row], row, &two.pixels[y * 2 * row + copy * row]);
  return two;
}

// When the model's answer cannot be trusted the picture keeps its own
// background: nobody in it, the head cut by the picture's side, two
// people (one outline would cut the other in half).
TEST(Backdrop, DoubtfulPicturesAreNotReplaced) {
  const Picture cut = Load("cut_left.jpg");
  const Picture twoPeople = Twice(Load("on_room.jpg"));
  const std::optional<Picture> launchPad = LoadPictureFile(test::FixturePath("faces", "rocket.jpg"));
  ASSERT_TRUE(launchPad);
  // A banner 7200 x 5 was once reduced to no rows at all, and OpenCV's
  // assertion threw out of the segmenter.
  const Picture banner{7200, 5, std::vector<uint8_t>(size_t{7200} * 5 * 4, 128)};
  const struct {
    const char* name;
    const Picture& picture;
    MatteVerdict verdict;
  } cases[] = {
      {"a launch pad", *launchPad, MatteVerdict::kNoPerson},
      {"the hair cut by the left edge", cut, MatteVerdict::kCutAtSides},
      {"a banner", banner, MatteVerdict::kNoPerson},
      {"two people side by side", twoPeople, MatteVerdict::kSeveralPeople},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Face> faces = test::SharedFaceFinder().Find(c.picture);
    if (c.verdict == MatteVerdict::kCutAtSides) {
      ASSERT_FALSE(faces.empty()) << "the face itself is whole";
    }
    if (c.verdict == MatteVerdict::kSeveralPeople) {
      ASSERT_EQ(ChooseFace(faces).outcome, FramingOutcome::kSeveralFaces) << "both faces found";
    }
    EXPECT_EQ(Segmenter().Find(c.picture, faces).verdict, c.verdict);
  }
}

// Clothes of the chosen colour fade into it once laid: the teacher is told
// a colour of the list they stand out from. The portrait's uniform is
// navy; the same portrait in white and in red is made by colouring every
// dark pixel of its lower half, its shading kept.
TEST(Backdrop, ClothesLikeTheChosenColourGetAnotherSuggested) {
  const std::optional<Picture> navy = LoadPictureFile(test::FixturePath("faces", "hopper.jpg"));
  ASSERT_TRUE(navy);
  const auto dressed = [&](Bgr colour) {
    Picture picture = *navy;
    for (int y = picture.height * 11 / 20; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
        const int luma = (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000;
        if (luma >= 70) continue;
        const double shade = 0.8 + 0.2 * luma / 70.0;
        p[0] = static_cast<uint8_t>(colour.b * shade), p[1] = static_cast<uint8_t>(colour.g * shade),
        p[2] = static_cast<uint8_t>(colour.r * shade);
      }
    return picture;
  };
  const Picture white = dressed({245, 245, 245}), red = dressed({45, 60, 200});
  const struct {
    const char* name;
    const Picture& picture;
    const char* chosen;
    bool fades;
  } cases[] = {
      {"navy on 蓝", *navy, "蓝", false},       // dark on a mid blue
      {"navy on 白", *navy, "白", false},       // dark on white
      {"white on 白", white, "白", true},       // the shoulders' outline goes
      {"white on 淡蓝", white, "淡蓝", false},  // white on a pale blue
      {"red on 红", red, "红", true},           // the outline goes
      {"red on 淡蓝", red, "淡蓝", false},      // red on a pale blue
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Matte matte = Segmenter().Find(c.picture, test::SharedFaceFinder().Find(c.picture));
    ASSERT_EQ(matte.verdict, MatteVerdict::kPerson);
    const auto better = BetterBackdropFor(c.picture, matte, *BackdropColourNamed(c.chosen));
    ASSERT_EQ(better.has_value(), c.fades);
    if (better) {
      EXPECT_NE(better->name, c.chosen);
      EXPECT_FALSE(BetterBackdropFor(c.picture, matte, *better->colour)) << "the suggestion holds";
    }
  }
}

// What the model doubts away from the outline (the astronaut's helmet,
// held before the body) is kept whole or laid whole, never left half
// transparent as a ghost: every half-laid pixel has a kept pixel and a
// laid one close by.
TEST(Backdrop, NothingIsHalfLaidAwayFromTheOutline) {
  for (const char* name : {"astronaut.jpg", "hopper.jpg"}) {
    SCOPED_TRACE(name);
    const std::optional<Picture> picture = LoadPictureFile(test::FixturePath("faces", name));
    ASSERT_TRUE(picture);
    const Matte matte = Segmenter().Find(*picture, test::SharedFaceFinder().Find(*picture));
    ASSERT_EQ(matte.verdict, MatteVerdict::kPerson);
    std::vector<uint8_t> opacity = OpacityOver(matte, picture->width, picture->height);
    const cv::Mat shown(picture->height, picture->width, CV_8U, opacity.data());
    const int reach = std::min(picture->width, picture->height) / 25;
    const cv::Mat near = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat nearKept, nearLaid;
    cv::dilate(shown >= 230, nearKept, near);
    cv::dilate(shown <= 25, nearLaid, near);
    const cv::Mat ghost = (shown > 25) & (shown < 230) & ~(nearKept & nearLaid);
    const double share = cv::countNonZero(ghost) / static_cast<double>(shown.total());
    std::printf("%-14s half laid away from the outline: %.4f of the picture\n", name, share);
    EXPECT_LE(share, 0.001);
  }
}

// An overexposed portrait: the white wall the outline's band takes in
// round the hair is laid as the colour, not left as a white ring.
TEST(Backdrop, AWhiteWallLeavesNoRingRoundTheHair) {
  const std::optional<Picture> picture = LoadPictureFile(test::FixturePath("photo_check", "bright.jpg"));
  ASSERT_TRUE(picture);
  const Replaced r = Replace(*picture, kLightBlue);
  ASSERT_EQ(r.matte.verdict, MatteVerdict::kPerson);
  int ring = 0, band = 0;
  for (size_t i = 0; i < r.opacity.size(); ++i) {
    if (r.opacity[i] == 0 || r.opacity[i] == 255) continue;
    ++band;
    const uint8_t* p = &r.laid.pixels[i * 4];
    ring += std::min({p[0], p[1], p[2]}) >= 225;  // white: the light blue's red is 100
  }
  std::printf("white pixels in the edge band: %d of %d\n", ring, band);
  EXPECT_LE(ring, band / 50);
}

TEST(Backdrop, TheStoredNameChoosesTheColour) {
  EXPECT_EQ(BackdropColourNamed("原背景"), std::nullopt);
  EXPECT_EQ(BackdropColourNamed("绿"), std::nullopt);
  EXPECT_EQ(BackdropColourNamed(""), std::nullopt);
  const std::optional<Bgr> red = BackdropColourNamed("红");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->r, 215);
  EXPECT_EQ(red->g, 69);
  EXPECT_EQ(red->b, 50);
}

TEST(Backdrop, AModelThatIsNotOneIsRefused) {
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  EXPECT_THROW(PersonSegmenter{junk}, std::runtime_error);
}

}  // namespace
}  // namespace xj
