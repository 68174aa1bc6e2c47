// Speed of the preview with a 12-megapixel photo: fitting a picture,
// one drag step, one zoom step; memory after showing 100 pictures in a
// row. On Windows also GDI's own halftone StretchBlt of the whole picture
// to the fitted size, for comparison. Pass a JPEG to time decoding too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "photo/crop_canvas.h"

#include "process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs step the given number of times, timing each call alone with the steady clock, and returns
// the middle element of the sorted times. For the 99 runs used below that is index 49, the exact
// median. For 9 runs it is index 4.
double MedianMs(int runs, const std::function<void()>& step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}


// Builds a synthetic picture of four bytes per pixel with the fourth byte always 255. The pixel
// count is computed in size_t, so 4000 x 3000 x 4 = 48,000,000 bytes never passes through int
// arithmetic. The first three bytes follow simple patterns of x and y, so that neighbouring pixels
// differ.
xj::Picture Photo(int width, int height) {
  xj::Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = static_cast<uint8_t>(x * 7 + y);
      px[1] = static_cast<uint8_t>(x ^ y);
      px[2] = static_cast<uint8_t>(y * 3);
      px[3] = 255;
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // 4000 x 3000 is the 12 megapixels of the printed figures. It is replaced by the decoded file
  // when one is given on the command line.
  xj::Picture photo = Photo(4000, 3000);
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<xj::Picture> decoded;
    // The decode is timed five times and the median is printed. decoded keeps the last run's
    // picture, which then becomes the photo for every later step.
    const double decodeMs = MedianMs(5, [&] { decoded = xj::DecodePicture(bytes); });
    if (!decoded) {
      std::fprintf(stderr, "%s is no picture\n", argv[1]);
      return 1;
    }
    std::printf("decode %dx%d: %.1f ms\n", decoded->width, decoded->height, decodeMs);
    photo = std::move(*decoded);
  }

  // The decoder hands its picture over; copy outside the timing.
  xj::CropCanvas canvas(154, 189);
  std::vector<double> fits;
  // Nine fits, reported as the median at index 4 of the sorted times.
  for (int i = 0; i < 9; ++i) {
    xj::Picture copy = photo;
    const auto start = Clock::now();
    canvas.ShowPicture(std::move(copy), false, false);
    fits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(fits.begin(), fits.end());
  std::printf("fit (scale and paint) %dx%d into 154x189: %.2f ms\n", photo.width, photo.height, fits[fits.size() / 2]);
  int x = 0;
  // The left button is pressed once, so each MoveMouse below counts as a drag step. x % 40 keeps
  // the pointer within a 40-pixel span.
  canvas.PressLeft(0, 0);
  std::printf("drag step at the fitted zoom: %.3f ms\n", MedianMs(99, [&] { canvas.MoveMouse(++x % 40, 0); }));
  // position climbs by one per step until it reaches 200, then restarts at ZoomFloor() + 1. The 99
  // steps therefore cycle over the slider range above the floor: with a floor of 50 they go 51,
  // 52, ..., 200, 51.
  int position = canvas.ZoomFloor();
  std::printf("zoom step (new scale, visible part only): %.2f ms\n", MedianMs(99, [&] {
                canvas.ZoomSliderMoved(position = position >= 200 ? canvas.ZoomFloor() + 1 : position + 1);
              }));
  // Position 200 is what the next printed line calls zoom 1.0.
  canvas.ZoomSliderMoved(200);
  std::printf("drag step at zoom 1.0: %.3f ms\n", MedianMs(99, [&] {
                ++x;
                // Negative offsets up to 400 and 300 pixels pan across the much larger unscaled
                // picture rather than a 40-pixel strip.
                canvas.MoveMouse(-(x % 400), -(x % 300));
              }));
  canvas.ReleaseLeft();

#ifdef _WIN32
  {
    HDC screen = GetDC(nullptr);
    HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A negative height makes the DIB top-down, so its rows follow the picture's row order. 32
    // bits per pixel matches the four bytes per pixel.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), photo.width, -photo.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The picture's bytes are copied straight into the DIB, so GDI reads the channels in the order
    // the picture stores them.
    std::copy(photo.pixels.begin(), photo.pixels.end(), static_cast<uint8_t*>(bits));
    HBITMAP preview = CreateCompatibleBitmap(screen, 154, 189);
    SelectObject(source, picture);
    SelectObject(target, preview);
    SetStretchBltMode(target, HALFTONE);
    // The width keeps the aspect ratio at height 189. For 4000 x 3000 this is 4000 x 189 / 3000 =
    // 252, wider than the 154-pixel bitmap, so GDI clips the right part.
    const int drawWidth = static_cast<int>(photo.width * 189.0 / photo.height);
    const double gdi = MedianMs(9, [&] {
      StretchBlt(target, 0, 0, drawWidth, 189, source, 0, 0, photo.width, photo.height, SRCCOPY);
      // GdiFlush makes GDI finish any batched drawing inside the timed call.
      GdiFlush();
    });
    xj::CropCanvas ours(154, 189);
    ours.ShowPicture(photo, false, false);
    ours.PressLeft(0, 0);
    // Our repaint is measured as a drag step on a fresh canvas, the same way as above. The printed
    // ratio is the GDI time divided by this one.
    const double repaint = MedianMs(99, [&] { ours.MoveMouse(++x % 40, 0); });
    std::printf("GDI halftone StretchBlt of the whole picture: %.2f ms; our repaint: %.3f ms (%.0fx)\n", gdi, repaint,
                gdi / repaint);
    DeleteDC(source);
    DeleteDC(target);
    DeleteObject(picture);
    DeleteObject(preview);
    ReleaseDC(nullptr, screen);
  }
#endif

  // Taken after every measurement above, so the figure includes whatever they left resident.
  const double before = xj::bench::ResidentMb();
  {
    xj::CropCanvas many(154, 189);
    for (int i = 0; i < 100; ++i) {
      // The second argument alternates on each of the 100 shows, and each show is followed by a
      // zoom to 150.
      many.ShowPicture(photo, i % 2 == 0, false);
      many.ZoomSliderMoved(150);
    }
    // The picture is released and the canvas destroyed before the second reading, so that reading
    // shows what remains afterwards.
    many.ReleasePicture();
  }
  std::printf("resident memory before 100 pictures: %.1f MB, after: %.1f MB\n", before, xj::bench::ResidentMb());
  return 0;
}
