// Quarter turns of a picture: exact pixels, swapped sides, and points that
// follow their pixels.
#include "photo/picture_turn.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

// A picture whose every pixel says where it stands: B = x, G = y.
Picture Numbered(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = static_cast<uint8_t>(x), px[1] = static_cast<uint8_t>(y), px[2] = 7, px[3] = 255;
    }
  return p;
}

std::pair<int, int> At(const Picture& p, int x, int y) {
  const uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return {px[0], px[1]};
}

TEST(PictureTurn, EachTurnPutsEveryPixelWhereTheTurnTakesIt) {
  // 3 x 2: the top-left pixel (0,0) and the bottom-right one (2,1).
  const Picture picture = Numbered(3, 2);
  const struct {
    int quarters, width, height;
    std::pair<int, int> topLeft, bottomRight;  // which original pixel lands there
  } cases[] = {
      {0, 3, 2, {0, 0}, {2, 1}},
      {1, 2, 3, {0, 1}, {2, 0}},   // right: the left column becomes the top row
      {2, 3, 2, {2, 1}, {0, 0}},
      {3, 2, 3, {2, 0}, {0, 1}},   // left
      {-1, 2, 3, {2, 0}, {0, 1}},  // -1 is a turn left too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quarters);
    const Picture turned = TurnPicture(picture, c.quarters);
    ASSERT_EQ(turned.width, c.width);
    ASSERT_EQ(turned.height, c.height);
    EXPECT_EQ(At(turned, 0, 0), c.topLeft);
    EXPECT_EQ(At(turned, c.width - 1, c.height - 1), c.bottomRight);
    // TurnPoint takes a pixel's centre to the centre of the same pixel.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const TurnedPoint t = TurnPoint(x + 0.5, y + 0.5, 3, 2, c.quarters);
        EXPECT_EQ(At(turned, static_cast<int>(t.x), static_cast<int>(t.y)), std::make_pair(x, y));
      }
  }
}

TEST(PictureTurn, APhoneSizedPictureSwapsItsSidesAndFourTurnsGiveItBack) {
  const Picture picture = Numbered(4000, 3000);
  Picture turned = TurnPicture(picture, 1);
  EXPECT_EQ(turned.width, 3000);
  EXPECT_EQ(turned.height, 4000);
  for (int i = 0; i < 3; ++i) turned = TurnPicture(turned, 1);
  EXPECT_EQ(turned.width, 4000);
  EXPECT_EQ(turned.height, 3000);
  EXPECT_TRUE(turned.pixels == picture.pixels);
  EXPECT_TRUE(TurnPicture(TurnPicture(picture, 3), 1).pixels == picture.pixels);
}

}  // namespace
}  // namespace xj
