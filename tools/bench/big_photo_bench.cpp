// Phone photos of many megapixels, from file to preview: reading and
// decoding, then fitting into the 154 x 189 preview, and the process's
// peak memory. Each size runs in a process of its own (big_photo_bench.sh),
// since a peak only grows.
//   big_photo_bench write MEGAPIXELS FILE   writes a 4:3 photo-like JPEG
//   big_photo_bench load FILE               times it and prints the peak
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "photo/crop_canvas.h"
#include "photo/picture.h"

#include "process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


// Smooth shapes with a little grain, which compresses about as a phone
// photo does; written row by row.
int Write(double megapixels, const char* path) {
  const int width = static_cast<int>(std::sqrt(megapixels * 1e6 * 4 / 3));
  const int height = width * 3 / 4;
  FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  uint32_t seed = 12345;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      const int grain = static_cast<int>(seed >> 28) - 8;
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      const int r = static_cast<int>(128 + 90 * std::sin(u * 17 + v * 5)) + grain;
      const int g = static_cast<int>(128 + 80 * std::cos(v * 13 - u * 3)) + grain;
      const int b = static_cast<int>(120 + 70 * std::sin((u + v) * 9)) + grain;
      uint8_t* p = &row[static_cast<size_t>(x) * 3];
      p[0] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
      p[1] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
      p[2] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&cinfo, &rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
  std::printf("%dx%d\n", width, height);
  return 0;
}

int Load(const char* path) {
  const double before = xj::bench::PeakMb();
  const auto start = Clock::now();
  xj::PictureResult result = xj::ReadPictureFile(path);
  const double decodeMs = MsSince(start);
  if (!result.picture) {
    std::fprintf(stderr, "%s: no picture (fault %d)\n", path, static_cast<int>(result.fault));
    return 1;
  }
  const int width = result.picture->width, height = result.picture->height;
  const auto fitStart = Clock::now();
  xj::CropCanvas canvas(154, 189);
  canvas.ShowPicture(std::move(result.picture), false, false);
  const double fitMs = MsSince(fitStart);
  std::printf("decoded %dx%d: read and decode %.0f ms, fit %.0f ms, file to preview %.0f ms; peak %.0f MB (%.0f MB at start)\n",
              width, height, decodeMs, fitMs, MsSince(start), xj::bench::PeakMb(), before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return Write(std::atof(argv[2]), argv[3]);
  if (mode == "load" && argc == 3) return Load(argv[2]);
  std::fprintf(stderr, "usage: big_photo_bench write MEGAPIXELS FILE | load FILE\n");
  return 2;
}
