#include "support/phone_photo.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <vector>

namespace xj::test {
namespace {

// The upright picture's colour at (x, y), as R, G, B.
void Quadrant(int x, int y, int width, int height, uint8_t* rgb) {
  static constexpr uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  const uint8_t* c = kColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
  rgb[0] = c[0];
  rgb[1] = c[1];
  rgb[2] = c[2];
}

// The upright pixel that the stored pixel (x, y) shows, for a stored
// picture of storedWidth x storedHeight. Orientation 3 is turned half way
// round, 6 must be turned a quarter clockwise to be seen upright, 8 a
// quarter anticlockwise.
void UprightOf(int orientation, int x, int y, int storedWidth, int storedHeight, int* ux, int* uy) {
  switch (orientation) {
    case 3: *ux = storedWidth - 1 - x, *uy = storedHeight - 1 - y; return;
    case 6: *ux = storedHeight - 1 - y, *uy = x; return;
    case 8: *ux = y, *uy = storedWidth - 1 - x; return;
    default: *ux = x, *uy = y; return;
  }
}

// An APP1 block holding only the orientation tag, big-endian TIFF.
std::vector<uint8_t> ExifOrientationBlock(int orientation) {
  return {'E', 'x', 'i', 'f', 0, 0,                              // Exif header
          'M', 'M', 0, 42, 0, 0, 0, 8,                           // TIFF header, first IFD at 8
          0, 1,                                                  // one entry
          0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<uint8_t>(orientation), 0, 0,  // SHORT
          0, 0, 0, 0};                                           // no next IFD
}

[[noreturn]] void Abort(j_common_ptr) { std::abort(); }

}  // namespace

std::string PhoneJpeg(const PhonePhoto& photo) {
  const bool swap = photo.orientation >= 5;
  const int storedWidth = swap ? photo.height : photo.width;
  const int storedHeight = swap ? photo.width : photo.height;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  errors.error_exit = Abort;
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = storedWidth;
  cinfo.image_height = storedHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  if (photo.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (photo.orientation != 1) {
    const auto exif = ExifOrientationBlock(photo.orientation);
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  std::vector<uint8_t> row(static_cast<size_t>(storedWidth) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < storedWidth; ++x) {
      int ux, uy;
      UprightOf(photo.orientation, x, y, storedWidth, storedHeight, &ux, &uy);
      Quadrant(ux, uy, photo.width, photo.height, &row[static_cast<size_t>(x) * 3]);
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&cinfo, &rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string LargePng(int width, int height) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Quadrant(x, y, width, height, &row[static_cast<size_t>(x) * 3]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace xj::test
