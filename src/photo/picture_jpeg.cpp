// JPEG through libjpeg-turbo, turned upright by its EXIF orientation.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstring>

#include "photo/picture_decoders.h"

namespace xj::decode {
namespace {

// libjpeg's own error handler ends the process; this one returns here.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void Escape(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }
void Silent(j_common_ptr) {}

// The orientation tag (1 to 8) of an APP1 "Exif" block; 1 when absent or
// malformed.
int ExifOrientation(const uint8_t* data, size_t size) {
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = data + 6;
  const size_t length = size - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  const auto u16 = [&](size_t at) -> uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const size_t ifd = u32(4);
  if (ifd + 2 > length) return 1;
  const size_t entries = u16(ifd);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    if (entry + 12 > length) return 1;
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
      const uint32_t value = u16(entry + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
  }
  return 1;
}

// The picture as it was taken: orientation 2 to 8 mirror and/or rotate.
Picture Upright(const Picture& in, int orientation) {
  const bool swap = orientation >= 5;
  Picture out{swap ? in.height : in.width, swap ? in.width : in.height, std::vector<uint8_t>(in.pixels.size())};
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      int ox = x, oy = y;
      switch (orientation) {
        case 2: ox = in.width - 1 - x; break;
        case 3:
          ox = in.width - 1 - x;
          oy = in.height - 1 - y;
          break;
        case 4: oy = in.height - 1 - y; break;
        case 5:
          ox = y;
          oy = x;
          break;
        case 6:
          ox = in.height - 1 - y;
          oy = x;
          break;
        case 7:
          ox = in.height - 1 - y;
          oy = in.width - 1 - x;
          break;
        case 8:
          ox = y;
          oy = in.width - 1 - x;
          break;
      }
      std::memcpy(&out.pixels[(static_cast<size_t>(oy) * out.width + ox) * 4],
                  &in.pixels[(static_cast<size_t>(y) * in.width + x) * 4], 4);
    }
  }
  return out;
}

}  // namespace

std::optional<Picture> Jpeg(Bytes bytes, int scaleDenominator) {
  jpeg_decompress_struct cinfo{};
  ErrorTrap trap{};
  cinfo.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Escape;
  trap.manager.output_message = Silent;
  std::optional<Picture> picture;
  std::vector<uint8_t> cmykRow;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scaleDenominator);
  jpeg_calc_output_dimensions(&cinfo);
  picture = NewPicture(cinfo.output_width, cinfo.output_height);
  if (!picture) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != static_cast<JDIMENSION>(picture->width) ||
      cinfo.output_height != static_cast<JDIMENSION>(picture->height))
    Escape(reinterpret_cast<j_common_ptr>(&cinfo));
  cmykRow.resize(cmyk ? static_cast<size_t>(picture->width) * 4 : 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = &picture->pixels[static_cast<size_t>(cinfo.output_scanline) * picture->width * 4];
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) {
      // Stored inverted, as the usual writers of CMYK JPEGs do.
      for (int x = 0; x < picture->width; ++x) {
        const uint8_t* c = &cmykRow[x * 4];
        row[x * 4 + 2] = static_cast<uint8_t>(c[0] * c[3] / 255);
        row[x * 4 + 1] = static_cast<uint8_t>(c[1] * c[3] / 255);
        row[x * 4] = static_cast<uint8_t>(c[2] * c[3] / 255);
        row[x * 4 + 3] = 255;
      }
    }
  }
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && orientation == 1) orientation = ExifOrientation(m->data, m->data_length);
  jpeg_finish_decompress(&cinfo);
  // A truncated or damaged file decodes "successfully" with warnings.
  const bool damaged = cinfo.err->num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  if (damaged) return std::nullopt;
  if (orientation != 1) return Upright(*picture, orientation);
  return picture;
}

}  // namespace xj::decode
