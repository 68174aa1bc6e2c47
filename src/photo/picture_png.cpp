// PNG through libpng's simplified reader, which keeps its own error
// handling inside and answers failure with 0.
#include <png.h>

#include "photo/picture_decoders.h"

namespace xj::decode {

PictureResult Png(Bytes bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  auto picture = NewPicture(image.width, image.height);
  if (!picture) {
    png_image_free(&image);
    return Refused(image.width, image.height);
  }
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Lay what is transparent over white.
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const uint8_t* px = &picture->pixels[(static_cast<size_t>(y) * picture->width + x) * 4];
      if (px[3] != 255) Put(*picture, x, y, px[2], px[1], px[0], px[3]);
    }
  return picture;
}

}  // namespace xj::decode
