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
  // This must stay the first member, because Escape casts the error manager pointer that libjpeg
  // holds back to the whole ErrorTrap.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// This jumps back to the setjmp in Jpeg with value 1, so any libjpeg error abandons the decode
// there.
[[noreturn]] void Escape(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }
// Replacing only the output step drops the message text, while libjpeg still counts warnings in
// num_warnings, which Jpeg checks at the end.
void Silent(j_common_ptr) {}

}  // namespace

// This reads the orientation tag from a TIFF block, with or without the leading Exif header.
// Anything missing, short or malformed gives 1, meaning no turn.
int ExifOrientation(const uint8_t* data, size_t size) {
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
    data += 6;
    size -= 6;
  }
  if (size < 8) return 1;
  const uint8_t* tiff = data;
  const size_t length = size;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  // This returns uint32_t so that u32 can shift a half left by 16 as an unsigned value.
  const auto u16 = [&](size_t at) -> uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const size_t ifd = u32(4);
  // The entry count at the first IFD must lie inside the data before it is read.
  if (ifd + 2 > length) return 1;
  const size_t entries = u16(ifd);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    if (entry + 12 > length) return 1;
    // The tag is 0x0112 of type 3 (SHORT), with its value in the first two bytes of the value
    // field. For example, little-endian 12 01 03 00 01 00 00 00 06 00 00 00 gives 6.
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
      const uint32_t value = u16(entry + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
  }
  return 1;
}

// This writes one decoded row of 4-byte pixels to where it lands in the upright picture. For
// orientations 5 to 8, out.width is height_. Worked case for 6: with width_ 4 and height_ 3, the
// row-0 pixel x = 0 goes to ox = 2, oy = 0.
void Upright::PlaceRow(const uint8_t* row, int y, Picture& out) const {
  if (orientation_ == 1) {
    std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width * 4], row, static_cast<size_t>(width_) * 4);
    return;
  }
  for (int x = 0; x < width_; ++x) {
    int ox = x, oy = y;
    switch (orientation_) {
      case 2: ox = width_ - 1 - x; break;
      case 3:
        ox = width_ - 1 - x;
        oy = height_ - 1 - y;
        break;
      case 4: oy = height_ - 1 - y; break;
      case 5:
        ox = y;
        oy = x;
        break;
      case 6:
        ox = height_ - 1 - y;
        oy = x;
        break;
      case 7:
        ox = height_ - 1 - y;
        oy = width_ - 1 - x;
        break;
      case 8:
        ox = y;
        oy = width_ - 1 - x;
        break;
    }
    std::memcpy(&out.pixels[(static_cast<size_t>(oy) * out.width + ox) * 4], row + static_cast<size_t>(x) * 4, 4);
  }
}

PictureResult Jpeg(Bytes bytes, unsigned minDenominator) {
  jpeg_decompress_struct cinfo{};
  ErrorTrap trap{};
  cinfo.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Escape;
  trap.manager.output_message = Silent;
  std::optional<Picture> picture;
  std::vector<uint8_t> row;
  // Any libjpeg error after this point returns here, and the decompressor is destroyed before
  // failing.
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // APP1 markers are kept in full so that their EXIF is still at hand after the header is read.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // CMYK and YCCK come out as CMYK and are converted by hand below. Every other colour space comes
  // out directly as B, G, R, X bytes.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  // A phone's high-resolution photo is larger than any preview needs:
  // libjpeg scales it down while decoding, which also saves the time.
  for (unsigned denom = minDenominator; denom <= 8; denom *= 2) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    jpeg_calc_output_dimensions(&cinfo);
    if (int64_t{cinfo.output_width} * cinfo.output_height <= kMaxPicturePixels) break;
  }
  int orientation = 1;
  // An APP1 that is not EXIF reads as 1, so the search moves on to the next marker.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m && orientation == 1; m = m->next)
    if (m->marker == JPEG_APP0 + 1) orientation = ExifOrientation(m->data, m->data_length);
  const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
  const Upright upright(orientation, static_cast<int>(width), static_cast<int>(height));
  picture = NewPicture(upright.Width(), upright.Height());
  if (!picture) {
    jpeg_destroy_decompress(&cinfo);
    // The refusal reports the file's full size, not the scaled size.
    return Refused(cinfo.image_width, cinfo.image_height);
  }
  jpeg_start_decompress(&cinfo);
  // The sizes computed before the picture was allocated must still hold, or the pixel writes would
  // miss it. A mismatch takes the error path.
  if (cinfo.output_width != width || cinfo.output_height != height) Escape(reinterpret_cast<j_common_ptr>(&cinfo));
  row.resize(static_cast<size_t>(width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    // Upright rows decode straight into the picture.
    uint8_t* target = orientation == 1 && !cmyk ? &picture->pixels[static_cast<size_t>(y) * width * 4] : row.data();
    JSAMPROW rows = target;
    jpeg_read_scanlines(&cinfo, &rows, 1);
    if (cmyk) {
      // Stored inverted, as the usual writers of CMYK JPEGs do.
      for (JDIMENSION x = 0; x < width; ++x) {
        uint8_t* c = &row[x * 4];
        const uint8_t k = c[3];
        // Because the inks are inverted, each channel times K over 255 gives the colour directly.
        // For example, C = 255 and K = 128 give red 128.
        const uint8_t r = static_cast<uint8_t>(c[0] * k / 255), g = static_cast<uint8_t>(c[1] * k / 255),
                      b = static_cast<uint8_t>(c[2] * k / 255);
        c[0] = b;
        c[1] = g;
        c[2] = r;
        c[3] = 255;
      }
    }
    // Rows decoded into the scratch buffer reach the picture through PlaceRow.
    if (target == row.data()) upright.PlaceRow(row.data(), y, *picture);
  }
  jpeg_finish_decompress(&cinfo);
  // A truncated or damaged file decodes "successfully" with warnings.
  const bool damaged = cinfo.err->num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  if (damaged) return std::nullopt;
  return picture;
}

}  // namespace xj::decode
