// What the camera's picture area makes of the frames a driver delivers:
// the grab's pixels come from here, never from the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "shell/windows/camera_window_win32.h"

namespace xj {
namespace {

// A colour that tells every position below 4096 x 4096 apart.
Bgr PatternAt(int x, int y) {
  // The components take x's low byte, y's low byte and both high nibbles, so (300, 5) gives 44, 5
  // and 1. Below 4096, x and y fit in 12 bits.
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x >> 8) | (y >> 8) << 4)};
}

// An uncompressed frame of the pattern, rows bottom-up unless `topDown`.
VideoFrame PatternFrame(int width, int height, int bitCount, bool topDown = false) {
  // A negative height marks a top-down bitmap.
  BITMAPINFOHEADER h{sizeof h, width, topDown ? -height : height, 1, static_cast<WORD>(bitCount), BI_RGB};
  VideoFrame frame;
  frame.format.resize(sizeof h);
  std::memcpy(frame.format.data(), &h, sizeof h);
  // Rows are padded to four bytes, so a width of 2 at 24 bits needs 6 bytes and is stored as 8.
  const size_t stride = (static_cast<size_t>(width) * bitCount / 8 + 3) & ~size_t{3};
  frame.bits.resize(stride * height);
  for (int y = 0; y < height; ++y) {
    // In a bottom-up frame, the picture's top row comes last in memory.
    uint8_t* row = &frame.bits[stride * (topDown ? y : height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const Bgr c = PatternAt(x, y);
      // At 32 bits, the fourth byte of each pixel stays 0.
      uint8_t* p = row + static_cast<size_t>(x) * bitCount / 8;
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  }
  return frame;
}

bool Same(Bgr a, Bgr b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

bool AllBlack(const PixelCanvas& shown) {
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x)
      if (!Same(shown.At(x, y), {0, 0, 0})) return false;
  return true;
}

TEST(CameraFrame, IsShownAtItsOwnSizeFromTheTopLeftCorner) {
  const struct {
    const char* name;
    VideoFrame frame;
    int width, height;  // of the frame
  } cases[] = {
      {"640 x 480, 24 bits", PatternFrame(640, 480, 24), 640, 480},
      {"larger: its top-left part", PatternFrame(800, 600, 24), 800, 600},
      {"smaller: black around it", PatternFrame(320, 240, 24), 320, 240},
      {"32 bits, rows top-down", PatternFrame(1280, 720, 32, true), 1280, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelCanvas shown = RenderFrame(c.frame);
    // The area is expected to stay 640 x 480 whatever the frame's size.
    ASSERT_EQ(shown.Width(), 640);
    ASSERT_EQ(shown.Height(), 480);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const Bgr expected = x < c.width && y < c.height ? PatternAt(x, y) : Bgr{0, 0, 0};
        // Only the first three mismatches are reported, so one wrong frame does not flood the log.
        if (!Same(shown.At(x, y), expected) && ++mismatches <= 3) ADD_FAILURE() << "at " << x << ", " << y;
      }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(CameraFrame, WhatCannotBeDrawnSafelyLeavesTheAreaBlack) {
  const VideoFrame none;
  VideoFrame shortOfPixels = PatternFrame(800, 600, 24);
  // This leaves the frame one byte short of stride times height.
  shortOfPixels.bits.pop_back();
  VideoFrame noColourTable = PatternFrame(64, 48, 24);
  // 8 bits per pixel needs a colour table, which this header-only format lacks.
  reinterpret_cast<BITMAPINFOHEADER*>(noColourTable.format.data())->biBitCount = 8;
  VideoFrame huge = PatternFrame(64, 48, 24);
  // A width of 1 << 30 that the 64 x 48 frame's bytes cannot back.
  reinterpret_cast<BITMAPINFOHEADER*>(huge.format.data())->biWidth = 1 << 30;
  VideoFrame cutHeader = PatternFrame(64, 48, 24);
  // This cuts the header to 20 bytes, half of the 40 a BITMAPINFOHEADER takes.
  cutHeader.format.resize(20);

  const struct {
    const char* name;
    const VideoFrame& frame;
  } cases[] = {
      {"no frame yet", none},
      {"fewer bytes than the rows need", shortOfPixels},
      {"no colour table", noColourTable},
      {"absurd width", huge},
      {"header cut short", cutHeader},
  };
  for (const auto& c : cases) EXPECT_TRUE(AllBlack(RenderFrame(c.frame))) << c.name;
}

}  // namespace
}  // namespace xj
