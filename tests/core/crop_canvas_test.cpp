#include "photo/crop_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace xj {
namespace {

// A picture whose pixel (x, y) has blue = x, green = y, red = `tag`, so
// every pixel can be told apart (within 256 x 256).
Picture Pattern(int width, int height, uint8_t tag = 7) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = static_cast<uint8_t>(x);
      px[1] = static_cast<uint8_t>(y);
      px[2] = tag;
      px[3] = 255;
    }
  return p;
}

Picture Solid(int width, int height, Bgr c) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (size_t i = 0; i < p.pixels.size(); i += 4) {
    p.pixels[i] = c.b;
    p.pixels[i + 1] = c.g;
    p.pixels[i + 2] = c.r;
    p.pixels[i + 3] = 255;
  }
  return p;
}

bool Same(Bgr a, Bgr b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

TEST(CropCanvasFit, FitsThePictureHeightAtTheTopLeft) {
  const struct {
    int width, height;
    double zoom;
    int slider, drawWidth, drawHeight;
  } cases[] = {
      {480, 640, 0.2953125, 59, 141, 189},
      {640, 480, 0.39375, 78, 252, 189},  // a camera frame
      {100, 120, 1.575, 200, 157, 189},   // 315 clamped to the slider's end
      {1, 40000, 0.004725, 1, 0, 189},    // 0 clamped to the slider's start
      {155, 155, 189.0 / 155, 200, 188, 188},  // truncation loses a pixel
      {500, 612, 189.0 / 612, 61, 154, 189},   // sample portrait A fills the preview
  };
  for (const auto& c : cases) {
    CropCanvas canvas(154, 189);
    EXPECT_EQ(canvas.ShowPicture(Solid(c.width, c.height, {1, 2, 3}), false, false), c.slider) << c.width;
    EXPECT_DOUBLE_EQ(canvas.Zoom(), c.zoom) << c.width;
    EXPECT_EQ(canvas.ZoomFloor(), c.slider);
    EXPECT_EQ(canvas.DrawWidth(), c.drawWidth) << c.width;
    EXPECT_EQ(canvas.DrawHeight(), c.drawHeight) << c.width;
    EXPECT_EQ(canvas.OffsetX(), 0);
    EXPECT_EQ(canvas.OffsetY(), 0);
  }
}

// Every pixel of the preview is either the picture where it stands now or
// the background: never what an earlier paint left, which saving would
// file as part of the student's photo.
void ExpectPictureOrBackground(const CropCanvas& canvas, uint8_t tag) {
  const PixelCanvas& px = canvas.Pixels();
  const int64_t left = canvas.OffsetX(), top = canvas.OffsetY();
  const int64_t right = left + canvas.DrawWidth(), bottom = top + canvas.DrawHeight();
  int wrong = 0;
  for (int y = 0; y < px.Height(); ++y)
    for (int x = 0; x < px.Width(); ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      const Bgr c = px.At(x, y);
      wrong += inside ? c.r != tag : !Same(c, kPreviewBackground);
    }
  EXPECT_EQ(wrong, 0) << "at offset " << left << "," << top << " size " << canvas.DrawWidth() << "x"
                      << canvas.DrawHeight();
  const bool covers = left <= 0 && top <= 0 && right >= px.Width() && bottom >= px.Height();
  EXPECT_EQ(canvas.CoversPreview(), covers);
}

TEST(CropCanvasUncovered, ShowsTheBackgroundWhereverThePictureDoesNotReach) {
  CropCanvas canvas(154, 189);
  // A picture of another student first: none of it may stay.
  canvas.ShowPicture(Pattern(154, 189, 9), false, false);
  canvas.ShowPicture(Pattern(480, 640, 7), false, false);
  ExpectPictureOrBackground(canvas, 7);  // the fit leaves a band on the right
  EXPECT_EQ(canvas.ZoomSliderMoved(120), std::nullopt);
  EXPECT_TRUE(canvas.CoversPreview());
  // A drag to every edge and beyond, one move each, as a quick hand does.
  struct Step {
    int x, y;
  };
  const Step moves[] = {{60, 0}, {-300, 0}, {240, 0}, {0, 80}, {0, -500}, {0, 420}, {-400, -400}, {900, 900}};
  canvas.PressLeft(0, 0);
  Step at{0, 0};
  for (const Step& move : moves) {
    at = {at.x + move.x, at.y + move.y};
    canvas.MoveMouse(at.x, at.y);
    ExpectPictureOrBackground(canvas, 7);
  }
  canvas.ReleaseLeft();
  // Zoomed below the fit, as a framing may place it, and a refused step.
  canvas.Place(0.1, 20, 30);
  ExpectPictureOrBackground(canvas, 7);
  EXPECT_EQ(canvas.ZoomSliderMoved(10), 59);
  ExpectPictureOrBackground(canvas, 7);
  // A drop keeps the offset: the new picture stands where the old one did.
  canvas.ShowPicture(Pattern(154, 189, 5), true, false);
  ExpectPictureOrBackground(canvas, 5);
}

TEST(CropCanvasZoom, RefusesPositionsAtOrBelowTheFloorAndKeepsTheZoom) {
  CropCanvas canvas(154, 189);
  canvas.ShowPicture(Solid(480, 640, {1, 1, 1}), false, false);
  EXPECT_EQ(canvas.ZoomSliderMoved(120), std::nullopt);
  EXPECT_DOUBLE_EQ(canvas.Zoom(), 0.6);
  EXPECT_EQ(canvas.DrawWidth(), 288);
  EXPECT_EQ(canvas.ZoomSliderMoved(40), 59);
  EXPECT_DOUBLE_EQ(canvas.Zoom(), 0.6);
  EXPECT_EQ(canvas.ZoomSliderMoved(59), 59);
  EXPECT_EQ(canvas.ZoomSliderMoved(60), std::nullopt);
  EXPECT_DOUBLE_EQ(canvas.Zoom(), 0.3);

  CropCanvas small(154, 189);
  small.ShowPicture(Solid(100, 120, {1, 1, 1}), false, false);
  for (int p : {1, 150, 200}) EXPECT_EQ(small.ZoomSliderMoved(p), 200);
  EXPECT_DOUBLE_EQ(small.Zoom(), 1.575);
}

// Zooming keeps the picture's point at the preview's centre (77, 94.5)
// where it is, so the face the teacher looks at stays in view; steps back
// to an earlier zoom end where they began, with no creeping.
TEST(CropCanvasZoom, KeepsThePointAtThePreviewsCentre) {
  struct Step {
    int position;
    int32_t offsetX, offsetY;
  };
  const struct {
    const char* what;
    struct {
      int x, y;
    } drag;  // the offset a drag leaves, after the zoom to `first`
    int first;
    std::vector<Step> steps;
  } cases[] = {
      // The fit of a 480 x 640 picture: the centre is its point (260.7, 320).
      {"from the fit", {0, 0}, 0, {{200, -184, -226}, {60, -1, -2}, {120, -79, -98}, {200, -184, -226}}},
      // Dragged at zoom 0.6 to (-30, -40): its point (178.3, 224.2).
      {"after a drag", {-30, -40}, 120, {{180, -84, -107}, {200, -101, -130}, {120, -30, -40}}},
      // A refused step moves nothing.
      {"refused", {0, 0}, 0, {{59, 0, 0}, {30, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CropCanvas canvas(154, 189);
    canvas.ShowPicture(Pattern(480, 640), false, false);
    if (c.first) canvas.ZoomSliderMoved(c.first);
    if (c.drag.x || c.drag.y) {
      // From the point that the first zoom put at (0, 0).
      canvas.PressLeft(canvas.OffsetX(), canvas.OffsetY());
      canvas.MoveMouse(c.drag.x, c.drag.y);
      canvas.ReleaseLeft();
    }
    for (const Step& step : c.steps) {
      canvas.ZoomSliderMoved(step.position);
      EXPECT_EQ(canvas.OffsetX(), step.offsetX) << step.position;
      EXPECT_EQ(canvas.OffsetY(), step.offsetY) << step.position;
      // The pixel at the centre shows that point of the picture (its blue is
      // the picture's column, within the scaling's averaging).
      const int column = TruncToInt((77.5 - canvas.OffsetX()) / canvas.Zoom()) % 256;
      EXPECT_NEAR(canvas.Pixels().At(77, 94).b, column, 2) << step.position;
    }
  }
}

TEST(CropCanvasDrag, MovesThePicture) {
  CropCanvas canvas(154, 189);
  canvas.ShowPicture(Pattern(154, 189), false, false);
  EXPECT_FALSE(canvas.MoveMouse(50, 50));  // no button down: nothing happens
  canvas.PressLeft(20, 30);
  EXPECT_TRUE(canvas.MoveMouse(30, 30));
  canvas.ReleaseLeft();
  EXPECT_FALSE(canvas.MoveMouse(90, 90));
  EXPECT_EQ(canvas.OffsetX(), 10);
  EXPECT_EQ(canvas.OffsetY(), 0);
  const PixelCanvas& px = canvas.Pixels();
  for (int x = 0; x < 10; ++x) EXPECT_TRUE(Same(px.At(x, 7), kPreviewBackground)) << x;
  for (int x = 10; x < 154; ++x) EXPECT_EQ(px.At(x, 7).b, x - 10) << x;

  // A drop keeps the offset; a fresh show starts at the corner.
  canvas.ShowPicture(Pattern(154, 189), true, false);
  EXPECT_EQ(canvas.OffsetX(), 10);
  canvas.ShowPicture(Pattern(154, 189), false, false);
  EXPECT_EQ(canvas.OffsetX(), 0);
}

// A background chosen later (底色's colour) paints what the picture leaves
// uncovered, and only that.
TEST(CropCanvasUncovered, TakesABackgroundChosenLater) {
  CropCanvas canvas(154, 189);
  canvas.ShowPicture(Pattern(100, 189), false, false);
  const Bgr red{0, 0, 255};
  canvas.SetBackground(red);
  EXPECT_TRUE(Same(canvas.Pixels().At(120, 50), red));
  EXPECT_EQ(canvas.Pixels().At(60, 50).b, 60);
  EXPECT_EQ(canvas.Pixels().At(60, 50).r, 7);
}

// The same photo on another background takes the picture's place where it
// stands: zoom and offset stay, the pixels are the new picture's; a
// picture of another size is refused.
TEST(CropCanvasSwap, KeepsWhereThePictureStands) {
  CropCanvas canvas(154, 189);
  canvas.ShowPicture(Pattern(200, 250, 7), false, false);
  canvas.Place(1.0, -20, -30);
  const std::optional<Picture> replaced = canvas.SwapPicture(Pattern(200, 250, 99));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->pixels[2], 7) << "the picture it replaced comes back";
  EXPECT_EQ(canvas.Zoom(), 1.0);
  EXPECT_EQ(canvas.OffsetX(), -20);
  EXPECT_EQ(canvas.OffsetY(), -30);
  EXPECT_EQ(canvas.Pixels().At(0, 0).r, 99);
  EXPECT_EQ(canvas.Pixels().At(5, 6).b, 25);
  EXPECT_EQ(canvas.Pixels().At(5, 6).g, 36);
  EXPECT_FALSE(canvas.SwapPicture(Pattern(250, 200, 50)).has_value());
  EXPECT_EQ(canvas.Pixels().At(0, 0).r, 99);
  EXPECT_EQ(canvas.PictureWidth(), 200);
}

// The earlier picture belonged to someone else: nothing of it stays.
TEST(CropCanvasFailure, APictureThatCouldNotBeDecodedClearsThePreview) {
  CropCanvas canvas(154, 189);
  for (bool clearFirst : {false, true}) {
    canvas.ShowPicture(Solid(154, 189, {9, 9, 9}), false, false);
    EXPECT_EQ(canvas.ShowPicture(std::nullopt, false, clearFirst), std::nullopt);
    EXPECT_FALSE(canvas.HasPicture());
    EXPECT_EQ(canvas.DrawWidth(), 0);
    EXPECT_TRUE(Same(canvas.Pixels().At(70, 70), kPreviewBackground));
    EXPECT_EQ(canvas.Content(), PreviewContent::kNothing);
  }
  canvas.PressLeft(0, 0);
  canvas.MoveMouse(5, 5);  // dragging nothing is harmless
  EXPECT_TRUE(Same(canvas.Pixels().At(0, 0), kPreviewBackground));
}

// Saving asks what the pixels show: a cleared preview shows nothing until
// a drag or zoom paints its picture again.
TEST(CropCanvasContent, FollowsWhatThePixelsShow) {
  CropCanvas canvas(154, 189);
  EXPECT_EQ(canvas.Content(), PreviewContent::kNothing);
  canvas.ShowPicture(Pattern(300, 400), false, false, PreviewContent::kSample);
  EXPECT_EQ(canvas.Content(), PreviewContent::kSample);
  canvas.ShowPicture(Pattern(300, 400), false, false);
  EXPECT_EQ(canvas.Content(), PreviewContent::kPhoto);
  canvas.ClearPreview();
  EXPECT_EQ(canvas.Content(), PreviewContent::kNothing);
  canvas.PressLeft(0, 0);
  canvas.MoveMouse(3, 3);
  canvas.ReleaseLeft();
  EXPECT_EQ(canvas.Content(), PreviewContent::kPhoto);
  canvas.ClearPreview();
  canvas.ZoomSliderMoved(canvas.ZoomFloor() + 5);
  EXPECT_EQ(canvas.Content(), PreviewContent::kPhoto);
  canvas.ReleasePicture();
  canvas.ClearPreview();
  canvas.ZoomSliderMoved(150);
  EXPECT_EQ(canvas.Content(), PreviewContent::kNothing);
}

// A saved photo shown for its student stays the saved photo until the
// teacher changes how it is framed; then saving writes a new photo.
TEST(CropCanvasContent, ASavedPhotoBecomesANewPhotoAtItsFirstChange) {
  const struct {
    const char* what;
    std::function<void(CropCanvas&)> act;
    PreviewContent after;
  } cases[] = {
      {"a press and release", [](CropCanvas& c) { c.PressLeft(5, 5), c.MoveMouse(5, 5), c.ReleaseLeft(); },
       PreviewContent::kSaved},
      {"a refused zoom", [](CropCanvas& c) { c.ZoomSliderMoved(c.ZoomFloor()); }, PreviewContent::kSaved},
      {"a drag", [](CropCanvas& c) { c.PressLeft(5, 5), c.MoveMouse(9, 5), c.ReleaseLeft(); },
       PreviewContent::kPhoto},
      {"a zoom", [](CropCanvas& c) { c.ZoomSliderMoved(c.ZoomFloor() + 1); }, PreviewContent::kPhoto},
      {"a turn", [](CropCanvas& c) { c.TurnPicture(1); }, PreviewContent::kPhoto},
      {"a framing", [](CropCanvas& c) { c.Place(0.5, -3, -4); }, PreviewContent::kPhoto},
      {"another background", [](CropCanvas& c) { c.SwapPicture(Pattern(300, 400, 9)); }, PreviewContent::kPhoto},
  };
  for (const auto& c : cases) {
    CropCanvas canvas(154, 189);
    canvas.ShowPicture(Pattern(300, 400), false, true, PreviewContent::kSaved);
    ASSERT_EQ(canvas.Content(), PreviewContent::kSaved);
    c.act(canvas);
    EXPECT_EQ(canvas.Content(), c.after) << c.what;
    // Cleared by a save and painted again, it is still what it was.
    canvas.ClearPreview();
    canvas.PressLeft(0, 0), canvas.MoveMouse(0, 0), canvas.ReleaseLeft();
    canvas.Redraw();
    EXPECT_EQ(canvas.Content(), c.after) << c.what;
  }
}

TEST(ScaledPicture, AveragesTheAreaEachPixelCovers) {
  // 4 x 2 source: left half 0, right half 200; scaled to 2 x 1 and 3 x 1.
  Picture src = Solid(4, 2, {0, 0, 0});
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) std::memset(&src.pixels[(y * 4 + x) * 4], 200, 3);
  const struct {
    int width;
    std::vector<uint8_t> blues;
  } cases[] = {
      {2, {0, 200}},
      {3, {0, 100, 200}},  // the middle pixel covers a third of each side: (1/3*0 + 1/3*0 ... ) = 100
      {1, {100}},
      {8, {0, 0, 0, 0, 200, 200, 200, 200}},  // enlarging repeats
  };
  for (const auto& c : cases) {
    ScaledPicture scaled(src, c.width, 1);
    PixelCanvas out(c.width, 1, {1, 1, 1});
    scaled.DrawOn(out, 0, 0);
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(out.At(x, 0).b, c.blues[x]) << c.width << " at " << x;
  }
}

TEST(ScaledPicture, TilesJoinWithoutSeams) {
  // Scaled in one go and through a canvas shifted so tiles are met in a
  // different order: the same pixels.
  const Picture src = Pattern(250, 230);
  ScaledPicture whole(src, 197, 181);
  PixelCanvas a(197, 181, {0, 0, 0});
  whole.DrawOn(a, 0, 0);
  ScaledPicture pieces(src, 197, 181);
  PixelCanvas b(197, 181, {0, 0, 0});
  pieces.DrawOn(b, -100, -100);
  pieces.DrawOn(b, 0, 0);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

// A strip 65535 x 1 (a PNG of about 100 bytes) fitted to a 480 x 640
// preview is 42 million pixels wide: its scaling tables once took 635 MB
// for the whole width. Only what is shown is scaled, wherever it is.
TEST(ScaledPicture, AStripFarWiderThanThePreviewScalesOnlyWhatIsShown) {
  Picture strip = Solid(65535, 1, {0, 0, 0});
  strip.pixels[4] = 200;                  // source pixel 1 is blue
  strip.pixels[65534 * 4 + 2] = 200;      // the last one red
  CropCanvas canvas(480, 640);
  canvas.ShowPicture(std::move(strip), false, false);
  ASSERT_EQ(canvas.DrawWidth(), 65535 * 640);
  const auto colourAt = [&](int x) { return canvas.Pixels().At(x, 320); };
  EXPECT_TRUE(Same(colourAt(0), {0, 0, 0}));
  EXPECT_TRUE(Same(colourAt(479), {0, 0, 0}));
  canvas.PressLeft(400, 0);
  canvas.MoveMouse(0, 0);  // source pixel 1 begins at 640 - 400
  EXPECT_TRUE(Same(colourAt(239), {0, 0, 0}));
  EXPECT_TRUE(Same(colourAt(240), {200, 0, 0}));
  canvas.Place(canvas.Zoom(), -(65535 * 640 - 480), 0);  // the far end
  EXPECT_TRUE(Same(colourAt(479), {0, 0, 200}));
}

TEST(Snapshot, IsABmpOfExactlyThePreviewPixels) {
  CropCanvas canvas(3, 2);
  canvas.ShowPicture(Pattern(3, 2), false, false);  // zoom 1: pixels unchanged
  const std::string bmp = canvas.Snapshot();
  const std::string expected = std::string("BM") + std::string("\x4e\0\0\0", 4) + std::string(4, '\0') +
                               std::string("\x36\0\0\0", 4) + std::string("\x28\0\0\0", 4) + std::string("\3\0\0\0", 4) +
                               std::string("\2\0\0\0", 4) + std::string("\1\0\x18\0", 4) + std::string(4, '\0') +
                               std::string("\x18\0\0\0", 4) + std::string(16, '\0') +
                               // bottom row (y = 1) first, each row padded from 9 to 12 bytes
                               std::string("\0\1\7\1\1\7\2\1\7\0\0\0", 12) + std::string("\0\0\7\1\0\7\2\0\7\0\0\0", 12);
  EXPECT_EQ(bmp, expected);
}

}  // namespace
}  // namespace xj
