#include "photo/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/file_io.h"
#include "photo/jpeg_segments.h"
#include "photo/pixel_canvas.h"
#include "support/fixture.h"
#include "support/phone_photo.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

std::string Fixture(const std::string& name) { return test::FixturePath("pictures", name); }

std::string PictureBytes(const std::string& name) { return test::FixtureBytes("pictures", name); }

std::optional<Picture> Decode(const std::string& bytes) {
  return DecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

struct Rgb {
  int r, g, b;
};

Rgb At(const Picture& p, int x, int y) {
  const uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return {px[2], px[1], px[0]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kWhite{255, 255, 255};

// Every format, written by a real writer, under its own name; the four
// quadrants come out in their colours, from a file and from memory.
TEST(PictureLoader, ReadsEveryFormatByContent) {
  const struct {
    const char* file;
    int width, height, tolerance;
  } cases[] = {
      {"quad.png", 32, 24, 0},       {"quad.gif", 32, 24, 0},      {"quad_interlaced.gif", 32, 24, 0},
      {"quad.bmp", 32, 24, 0},       {"quad_core.bmp", 32, 24, 0}, {"quad_8bit.bmp", 32, 24, 0},
      {"quad_rle8.bmp", 32, 24, 0},  {"quad_32.bmp", 32, 24, 0},   {"quad.ico", 32, 24, 0},
      {"quad_32bit.ico", 32, 32, 0}, {"quad.pcx", 32, 24, 0},      {"quad_8bit.pcx", 32, 24, 0},
      {"quad.jpg", 32, 24, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const auto& picture : {LoadPictureFile(Fixture(c.file)), Decode(PictureBytes(c.file))}) {
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width, c.width);
      EXPECT_EQ(picture->height, c.height);
      const int top = c.height / 4, bottom = c.height * 3 / 4;
      EXPECT_TRUE(Near(At(*picture, 8, top), kRed, c.tolerance));
      EXPECT_TRUE(Near(At(*picture, 24, top), kGreen, c.tolerance));
      EXPECT_TRUE(Near(At(*picture, 8, bottom), kBlue, c.tolerance));
      EXPECT_TRUE(Near(At(*picture, 24, bottom), kYellow, c.tolerance));
      for (size_t i = 3; i < picture->pixels.size(); i += 4) ASSERT_EQ(picture->pixels[i], 255);
    }
  }
}

TEST(PictureLoader, IgnoresTheNameAndLaysTransparencyOverWhite) {
  test::TempDir dir;
  const std::string bmpAsJpg = dir / "摄像头临时.jpg";
  ASSERT_TRUE(ReplaceFileContents(bmpAsJpg, PictureBytes("quad.bmp")));
  const auto picture = LoadPictureFile(bmpAsJpg);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(Near(At(*picture, 8, 6), kRed, 0));

  const auto transparent = Decode(PictureBytes("quad_transparent.png"));
  ASSERT_TRUE(transparent);
  EXPECT_TRUE(Near(At(*transparent, 8, 6), kRed, 0));
  EXPECT_TRUE(Near(At(*transparent, 24, 6), kWhite, 0));
}

TEST(PictureLoader, TurnsPhoneJpegsUpright) {
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const auto turned = Decode(PictureBytes("orient_" + std::to_string(o) + ".jpg"));
    const auto upright = Decode(PictureBytes("orient_" + std::to_string(o) + "_upright.png"));
    ASSERT_TRUE(turned && upright);
    ASSERT_EQ(turned->width, upright->width);
    ASSERT_EQ(turned->height, upright->height);
    EXPECT_EQ(turned->width, o >= 5 ? 24 : 32);
    for (int y = 2; y < turned->height; y += 4)
      for (int x = 2; x < turned->width; x += 4)
        EXPECT_TRUE(Near(At(*turned, x, y), At(*upright, x, y), 8)) << x << "," << y;
  }
}

TEST(PictureLoader, AnswersNoPictureForAnythingBroken) {
  for (const char* file : {"quad.png", "quad.gif", "quad.bmp", "quad_rle8.bmp", "quad.ico", "quad.pcx", "quad_8bit.pcx",
                           "quad.jpg", "quad_core.bmp", "quad_32.bmp"}) {
    const std::string whole = PictureBytes(file);
    // A PNG cut after its image data still holds every pixel, so only the
    // other formats are cut that close to their end.
    const bool png = std::string(file).ends_with(".png");
    for (size_t keep : {whole.size() / 2, png ? whole.size() / 3 : whole.size() * 9 / 10, size_t{20}, size_t{3}})
      EXPECT_EQ(Decode(whole.substr(0, keep)), std::nullopt) << file << " cut to " << keep;
  }
  for (const std::string& garbage : {std::string(), std::string("GIF89a"), std::string("BM"), std::string(500, '\xFF'),
                                     std::string("not a picture at all")})
    EXPECT_EQ(Decode(garbage), std::nullopt);
}

TEST(PictureLoader, RefusesAbsurdSizesButTakesTallPictures) {
  // A BMP header claiming 65535 x 65535 with no pixels behind it.
  std::string huge = PixelCanvas(1, 1, {0, 0, 0}).ToBmp();
  huge[18] = huge[19] = huge[22] = huge[23] = '\xFF';
  EXPECT_EQ(Decode(huge), std::nullopt);
  const auto refused = ReadPicture({reinterpret_cast<const uint8_t*>(huge.data()), huge.size()});
  EXPECT_EQ(refused.fault, PictureFault::kTooLarge);
  EXPECT_EQ(refused.claimedWidth, 65535);
  EXPECT_EQ(refused.claimedHeight, 65535);

  const auto tall = Decode(PixelCanvas(1, 40000, {10, 20, 30}).ToBmp());
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->height, 40000);
  EXPECT_TRUE(Near(At(*tall, 0, 39999), {30, 20, 10}, 0));
}

TEST(PictureLoader, SaysWhyThereIsNoPicture) {
  test::TempDir dir;
  const std::string jpeg = PictureBytes("quad.jpg");
  const struct {
    const char* what;
    std::string bytes;
    PictureFault fault;
  } cases[] = {
      {"a whole JPEG", jpeg, PictureFault::kNone},
      {"a JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), PictureFault::kDamaged},
      {"a PNG cut short", PictureBytes("quad.png").substr(0, 40), PictureFault::kDamaged},
      {"text", "not a picture at all", PictureFault::kNotAPicture},
      {"an empty file", "", PictureFault::kNotAPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ReplaceFileContents(dir / "photo.jpg", c.bytes));
    const PictureResult result = ReadPictureFile(dir / "photo.jpg");
    EXPECT_EQ(result.fault, c.fault);
    EXPECT_EQ(result.picture.has_value(), c.fault == PictureFault::kNone);
  }
  EXPECT_EQ(ReadPictureFile(dir / "missing.jpg").fault, PictureFault::kUnreadable);
}

// A JPEG above the pixel limit comes at half its size, turned upright.
TEST(PictureLoader, ScalesAJpegAboveTheLimitWhileDecoding) {
  const auto picture = Decode(test::PhoneJpeg({9000, 7500, 6, true}));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 4500);
  ASSERT_EQ(picture->height, 3750);
  const int w = picture->width, h = picture->height;
  EXPECT_TRUE(Near(At(*picture, w / 4, h / 4), kRed, 8));
  EXPECT_TRUE(Near(At(*picture, w * 3 / 4, h / 4), kGreen, 8));
  EXPECT_TRUE(Near(At(*picture, w / 4, h * 3 / 4), kBlue, 8));
  EXPECT_TRUE(Near(At(*picture, w * 3 / 4, h * 3 / 4), kYellow, 8));
}


// How far a decoded picture is from the upright reference: the mean
// difference of its channels. A picture turned or mirrored the wrong way
// is far off; lossy coding stays close.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
  return sum / static_cast<double>(a.pixels.size());
}

// The pictures phones and web pages send, each under its own name and
// under a .jpg name, upright, and saved through the same canvas as any
// other picture.
TEST(PictureLoader, ReadsPhonePicturesUpright) {
  const auto reference = Decode(PictureBytes("portrait.png"));
  ASSERT_TRUE(reference);
  const struct {
    const char* file;
    double within;
  } cases[] = {
      {"portrait_grid_rotated.heic", 6},  // 2 x 2 tiles, 10 bits, turned by its rotation property
      {"portrait.heif", 6},               // one picture, generic major brand
      {"portrait_lossy.webp", 6},
      {"portrait_lossless.webp", 0},
      {"portrait_exif6.webp", 6},  // stored sideways, EXIF orientation 6
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(ReplaceFileContents(dir / "照片.jpg", PictureBytes(c.file)));
    for (const auto& picture : {LoadPictureFile(Fixture(c.file)), LoadPictureFile(dir / "照片.jpg")}) {
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->width, reference->width);
      ASSERT_EQ(picture->height, reference->height);
      EXPECT_LE(MeanDifference(*picture, *reference), c.within);
      for (size_t i = 3; i < picture->pixels.size(); i += 4) ASSERT_EQ(picture->pixels[i], 255);
      PixelCanvas canvas(picture->width, picture->height, {0, 0, 0});
      canvas.Paste(picture->pixels.data(), picture->width, picture->height, static_cast<size_t>(picture->width) * 4, 0, 0);
      const std::string saved = canvas.ToBmp();
      const auto again = Decode(saved);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->pixels, picture->pixels);
    }
  }
  // Transparency over white, as for PNG.
  const auto alpha = Decode(PictureBytes("quad_alpha.webp"));
  ASSERT_TRUE(alpha);
  EXPECT_TRUE(Near(At(*alpha, 8, 6), kRed, 0));
  EXPECT_TRUE(Near(At(*alpha, 24, 6), kWhite, 0));
  EXPECT_TRUE(Near(At(*alpha, 8, 18), kBlue, 0));
}

// A damaged file of either kind says so; AVIF, TIFF and raw files are
// pictures the loader does not read, which it says instead of "not a
// picture".
TEST(PictureLoader, RefusesDamagedAndUnsupportedPhonePictures) {
  for (const char* file : {"portrait_grid_rotated.heic", "portrait.heif", "portrait_lossy.webp",
                           "portrait_lossless.webp", "portrait_exif6.webp", "quad_alpha.webp"}) {
    const std::string whole = PictureBytes(file);
    for (size_t keep : {whole.size() * 9 / 10, whole.size() / 2, size_t{40}, size_t{12}}) {
      const std::string cut = whole.substr(0, keep);
      const PictureResult r = ReadPicture({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()});
      EXPECT_EQ(r.fault, PictureFault::kDamaged) << file << " cut to " << keep;
    }
    // Every tenth byte of the second half overwritten: the decoders may
    // conceal the damage, but what they give is a whole picture.
    std::string spoiled = whole;
    for (size_t i = spoiled.size() / 2; i < spoiled.size(); i += 10) spoiled[i] = static_cast<char>(spoiled[i] ^ 0x5A);
    const PictureResult r = ReadPicture({reinterpret_cast<const uint8_t*>(spoiled.data()), spoiled.size()});
    if (r.picture)
      EXPECT_EQ(r.picture->pixels.size(), static_cast<size_t>(r.picture->width) * r.picture->height * 4) << file;
    else
      EXPECT_EQ(r.fault, PictureFault::kDamaged) << file;
  }
  const std::string tiff("II*\0\x08\0\0\0\0\0", 10);
  for (const std::string& bytes : {PictureBytes("portrait.avif"), tiff}) {
    const PictureResult r = ReadPicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(r.fault, PictureFault::kUnsupported);
  }
}

// A HEIF picture above the pixel limit is refused by its header, before
// any pixel is decoded; a lossy WebP one comes scaled to fit.
TEST(PictureLoader, KeepsThePixelLimitForPhonePictures) {
  std::string heif = PictureBytes("portrait.heif");
  // The ispe property's width and height, made 16000 x 9000.
  const size_t ispe = heif.find("ispe");
  ASSERT_NE(ispe, std::string::npos);
  const uint8_t big[] = {0, 0, 0x3E, 0x80, 0, 0, 0x23, 0x28};
  heif.replace(ispe + 8, 8, reinterpret_cast<const char*>(big), 8);
  const PictureResult r = ReadPicture({reinterpret_cast<const uint8_t*>(heif.data()), heif.size()});
  EXPECT_EQ(r.fault, PictureFault::kTooLarge);
  EXPECT_EQ(r.claimedWidth, 16000);
  EXPECT_EQ(r.claimedHeight, 9000);

  // A lossless WebP is decoded whole before it could be scaled: 32 bytes
  // declaring 16383 x 16383 once took 1.3 GB. Refused by its header.
  const uint8_t lossless[] = {'R', 'I', 'F', 'F', 24, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 12, 0, 0, 0,
                              0x2F, 0xFE, 0xBF, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0};
  const PictureResult bomb = ReadPicture({lossless, sizeof lossless});
  EXPECT_EQ(bomb.fault, PictureFault::kTooLarge);
  EXPECT_EQ(bomb.claimedWidth, 16383);
  EXPECT_EQ(bomb.claimedHeight, 16383);

  const auto scaled = Decode(PictureBytes("big_halves.webp"));  // 11600 x 6000, lossy
  ASSERT_TRUE(scaled);
  EXPECT_LE(int64_t{scaled->width} * scaled->height, kMaxPicturePixels);
  EXPECT_GT(int64_t{scaled->width} * scaled->height, kMaxPicturePixels * 99 / 100);
  EXPECT_NEAR(static_cast<double>(scaled->width) / scaled->height, 11600.0 / 6000, 0.01);
  EXPECT_TRUE(Near(At(*scaled, scaled->width / 4, scaled->height / 2), kRed, 8));
  EXPECT_TRUE(Near(At(*scaled, scaled->width * 3 / 4, scaled->height / 2), kBlue, 8));
}

// The header is read before any decode (the decode's reduction, the
// archive's size check): what a camera writes must be read, and a damaged
// header must give no size rather than a wrong one.
TEST(JpegFrameSize, ReadsTheFrameHeaderOrNothing) {
  // A frame of 354 x 441 with one component; a segment of two bytes; a table.
  const std::string soi = "\xFF\xD8", sof0("\xFF\xC0\x00\x0B\x08\x01\xB9\x01\x62\x01\x01\x11\x00", 13);
  const std::string app1 = std::string("\xFF\xE1\x00\x04", 4) + "ab", dht = std::string("\xFF\xC4\x00\x03", 4) + "x";
  const std::string camera = PictureBytes("orient_1.jpg");
  const std::optional<Picture> decoded = Decode(camera);
  ASSERT_TRUE(decoded);
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"after other segments", soi + app1 + dht + sof0, std::pair{354, 441}},
      {"after fill bytes", soi + "\xFF\xFF" + app1 + sof0, std::pair{354, 441}},
      {"a camera's photo", camera, std::pair{decoded->width, decoded->height}},
      {"no start marker", app1 + sof0, std::nullopt},
      {"the scan before a frame", soi + std::string("\xFF\xDA\x00\x02", 4) + sof0, std::nullopt},
      {"a segment running past the end", soi + std::string("\xFF\xE1\x40\x00", 4) + "ab" + sof0, std::nullopt},
      {"a frame header cut short", soi + sof0.substr(0, 7), std::nullopt},
      {"a stray byte between segments", soi + "x" + sof0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(JpegFrameSize(ByteSpan(c.bytes)), c.size) << c.what;
}

}  // namespace
}  // namespace xj
