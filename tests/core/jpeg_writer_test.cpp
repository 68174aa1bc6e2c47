#include "photo/jpeg_writer.h"

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// A preview-sized canvas with smooth areas, edges and fine detail, so that
// quantisation and Huffman optimisation both matter.
PixelCanvas PhotoLike() {
  PixelCanvas canvas(154, 189, {0, 0, 0});
  std::vector<uint8_t> px(static_cast<size_t>(154) * 189 * 4);
  for (int y = 0; y < 189; ++y)
    for (int x = 0; x < 154; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * 154 + x) * 4];
      const bool face = (x - 77) * (x - 77) + (y - 80) * (y - 80) < 45 * 45;
      p[0] = face ? 150 : static_cast<uint8_t>(200 - y / 2);
      p[1] = face ? static_cast<uint8_t>(180 + (x * y) % 17) : static_cast<uint8_t>(100 + x / 3);
      p[2] = face ? 230 : static_cast<uint8_t>((x * 31 + y * 17) % 64);
      p[3] = 255;
    }
  canvas.Paste(px.data(), 154, 189, 154 * 4, 0, 0);
  return canvas;
}

TEST(JpegWriter, RefusesWhatTheEncoderCannotTake) {
  EXPECT_EQ(EncodeJpeg(PhotoLike(), 0), std::nullopt);
  EXPECT_EQ(EncodeJpeg(PhotoLike(), 101), std::nullopt);
  EXPECT_EQ(EncodeJpeg(PixelCanvas(0, 189, {0, 0, 0}), 80), std::nullopt);
}

TEST(JpegWriter, KeepsThePixelSizeAtEveryQuality) {
  for (int q : {10, 55, 100}) {
    const auto jpeg = EncodeJpeg(PhotoLike(), q);
    ASSERT_TRUE(jpeg);
    // Baseline SOF0 marker: FF C0, length, precision, height, width.
    const size_t sof = jpeg->find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const auto byte = [&](size_t i) { return static_cast<uint8_t>((*jpeg)[sof + i]); };
    EXPECT_EQ(byte(5) << 8 | byte(6), 189);
    EXPECT_EQ(byte(7) << 8 | byte(8), 154);
  }
}

#ifndef _WIN32
// The same pixels as a BMP through the library's own command-line encoder
// must give the same bytes.
TEST(JpegWriter, MatchesTheLibrarysOwnEncoderAtEveryQuality) {
  test::TempDir dir;
  const PixelCanvas canvas = PhotoLike();
  const std::string bmp = dir / "preview.bmp";
  ASSERT_TRUE(ReplaceFileContents(bmp, canvas.ToBmp()));
  for (int q = 10; q <= 100; ++q) {
    const std::string out = dir / ("q" + std::to_string(q) + ".jpg");
    const std::string command =
        "cjpeg -quality " + std::to_string(q) + " -baseline -optimize '" + bmp + "' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(EncodeJpeg(canvas, q), ReadFileBytes(out)) << "quality " << q;
  }
}
#endif

}  // namespace
}  // namespace xj
