// HEIC and HEIF stills (HEVC, the tiled grids phones write among them)
// through libheif and libde265.
#include <libheif/heif.h>

#include <memory>

#include "photo/picture_decoders.h"

namespace xj::decode {
namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

}  // namespace

PictureResult Heif(Bytes bytes) {
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) return std::nullopt;
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
      heif_error_Ok)
    return std::nullopt;
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return std::nullopt;
  std::unique_ptr<heif_image_handle, HandleFree> handle(raw);
  // The size after the picture's own rotation: what is shown. HEVC has no
  // reduced decoding, so a picture above the cap is refused before any
  // pixel is decoded.
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  std::optional<Picture> picture = NewPicture(width, height);
  if (!picture) return Refused(width, height);

  // The library applies the rotation and mirror properties itself; an
  // EXIF orientation inside the file describes the same turn and is
  // ignored, so the picture is turned once.
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  options->ignore_transformations = 0;
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
          .code != heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, ImageFree> image(decoded);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!plane || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height ||
      heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
    return std::nullopt;
  const int step = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = plane + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += step) Put(*picture, x, y, in[0], in[1], in[2], alpha ? in[3] : 255);
  }
  return picture;
}

}  // namespace xj::decode
