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
  // ignored, so the picture is turned once. Planar RGB is what libheif
  // builds a grid in: asking for it spares a whole-picture interleaving
  // pass (about a fifth of a 12-megapixel phone photo's time).
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  options->ignore_transformations = 0;
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_444, options.get()).code !=
      heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, ImageFree> image(decoded);
  const bool alpha = heif_image_has_channel(image.get(), heif_channel_Alpha) != 0;
  struct Plane {
    const uint8_t* data = nullptr;
    int stride = 0, bits = 0;
  };
  Plane planes[4];
  const heif_channel channels[4] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha};
  for (int c = 0; c < (alpha ? 4 : 3); ++c) {
    Plane& plane = planes[c];
    plane.data = heif_image_get_plane_readonly(image.get(), channels[c], &plane.stride);
    plane.bits = heif_image_get_bits_per_pixel_range(image.get(), channels[c]);
    if (!plane.data || heif_image_get_width(image.get(), channels[c]) != width ||
        heif_image_get_height(image.get(), channels[c]) != height || plane.bits < 8 || plane.bits > 16)
      return std::nullopt;
  }
  const bool plain = !alpha && planes[0].bits == 8 && planes[1].bits == 8 && planes[2].bits == 8;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y);
    if (plain) {  // what phones write: one tight pass
      const uint8_t* r = planes[0].data + row * planes[0].stride;
      const uint8_t* g = planes[1].data + row * planes[1].stride;
      const uint8_t* b = planes[2].data + row * planes[2].stride;
      for (int x = 0; x < width; ++x) Put(*picture, x, y, r[x], g[x], b[x]);
      continue;
    }
    // Samples deeper than 8 bits (a 10-bit picture) come in 16.
    const auto sample = [row](const Plane& plane, int x) -> uint8_t {
      if (plane.bits == 8) return plane.data[row * plane.stride + x];
      const auto* wide = reinterpret_cast<const uint16_t*>(plane.data + row * plane.stride);
      return static_cast<uint8_t>(wide[x] >> (plane.bits - 8));
    };
    for (int x = 0; x < width; ++x)
      Put(*picture, x, y, sample(planes[0], x), sample(planes[1], x), sample(planes[2], x),
          alpha ? sample(planes[3], x) : 255);
  }
  return picture;
}

}  // namespace xj::decode
