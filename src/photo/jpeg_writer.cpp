/*
 * Converts a canvas of B, G, R, X pixels into a JPEG held in memory, using libjpeg. Any libjpeg
 * error jumps back into EncodeJpeg through ErrorTrap, which frees the compressor and the output
 * buffer and returns nullopt. Each row is repacked into R, G, B order before it is written.
 */
#include "photo/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace xj {
namespace {

// libjpeg's own error handler ends the process; this one returns here.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Casting err back to ErrorTrap works because cinfo.err points at manager, and manager is the
// struct's first member.
[[noreturn]] void Escape(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }

}  // namespace

std::optional<std::string> EncodeJpeg(const PixelCanvas& pixels, int quality, std::string_view comment) {
  if (quality < 1 || quality > 100 || pixels.Width() <= 0 || pixels.Height() <= 0) return std::nullopt;
  jpeg_compress_struct cinfo{};
  ErrorTrap trap{};
  cinfo.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Escape;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row(static_cast<size_t>(pixels.Width()) * 3);
  // setjmp returns nonzero only when Escape jumps here, so this branch frees whatever output
  // buffer had been allocated before the error.
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return std::nullopt;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(pixels.Width());
  cinfo.image_height = static_cast<JDIMENSION>(pixels.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  cinfo.optimize_coding = TRUE;
  cinfo.smoothing_factor = 0;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // A marker holds at most 65,533 bytes.
  if (!comment.empty())
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(std::min<size_t>(comment.size(), 65533)));
  const uint8_t* bgrx = pixels.Pixels().data();
  while (cinfo.next_scanline < cinfo.image_height) {
    // Source rows are 4 bytes a pixel, so with width 100, scanline 2 starts at byte 800.
    const uint8_t* src = bgrx + static_cast<size_t>(cinfo.next_scanline) * pixels.Width() * 4;
    for (int x = 0; x < pixels.Width(); ++x) {
      row[x * 3] = src[x * 4 + 2];
      row[x * 3 + 1] = src[x * 4 + 1];
      row[x * 3 + 2] = src[x * 4];
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The JPEG is copied out because buffer is freed right after.
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return jpeg;
}

}  // namespace xj
