// WebP (lossy, lossless, with alpha) through libwebp's decoder, turned
// upright by an EXIF orientation as a JPEG is.
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "photo/picture_decoders.h"

namespace xj::decode {
namespace {

// The EXIF chunk of an extended (VP8X) file, found by walking the RIFF
// chunks; empty when there is none.
Bytes ExifChunk(Bytes bytes) {
  if (bytes.size() < 30 || std::memcmp(bytes.data() + 12, "VP8X", 4) != 0) return {};
  // The flags byte says whether EXIF follows at all.
  if ((bytes[20] & 0x08) == 0) return {};
  const size_t end = std::min<size_t>(bytes.size(), size_t{Le32(bytes.data() + 4)} + 8);
  for (size_t at = 12; at + 8 <= end;) {
    const size_t size = Le32(bytes.data() + at + 4);
    if (size > end - at - 8) return {};
    if (std::memcmp(bytes.data() + at, "EXIF", 4) == 0) return bytes.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace

PictureResult Webp(Bytes bytes) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::nullopt;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) return std::nullopt;
  const int64_t storedWidth = config.input.width, storedHeight = config.input.height;
  // A lossless picture is decoded whole before any scaling, at 4 bytes a
  // pixel: 32 bytes declaring 16383 x 16383 took 1.3 GB. Its stored size
  // is held to a bound no screenshot or phone picture reaches.
  constexpr int64_t kMostLosslessPixels = int64_t{1} << 24;
  constexpr int kLossless = 2;  // WebPBitstreamFeatures::format
  if (config.input.format == kLossless && storedWidth * storedHeight > kMostLosslessPixels)
    return PictureResult::Fault(PictureFault::kTooLarge, storedWidth, storedHeight);
  // Too many pixels: the decoder scales a lossy picture while it decodes,
  // so only the smaller picture is ever held.
  int64_t width = storedWidth, height = storedHeight;
  if (width * height > kMaxPicturePixels) {
    const double factor = std::sqrt(static_cast<double>(kMaxPicturePixels) / static_cast<double>(width * height));
    width = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(width) * factor));
    height = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(height) * factor));
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(width);
    config.options.scaled_height = static_cast<int>(height);
  }
  const Bytes exif = ExifChunk(bytes);
  const int orientation = exif.empty() ? 1 : ExifOrientation(exif.data(), exif.size());
  const Upright upright(orientation, static_cast<int>(width), static_cast<int>(height));
  std::optional<Picture> picture = NewPicture(upright.Width(), upright.Height());
  if (!picture) return Refused(storedWidth, storedHeight);

  // Upright pictures decode straight into the result, others into a
  // buffer of their own first.
  std::vector<uint8_t> stored;
  uint8_t* target = picture->pixels.data();
  if (orientation != 1) {
    stored.resize(picture->pixels.size());
    target = stored.data();
  }
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = target;
  config.output.u.RGBA.stride = static_cast<int>(width) * 4;
  config.output.u.RGBA.size = picture->pixels.size();
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::nullopt;
  if (config.input.has_alpha) {
    for (size_t i = 0; i < picture->pixels.size(); i += 4) {
      uint8_t* px = target + i;
      const unsigned a = px[3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((px[c] * a + 255 * (255 - a) + 127) / 255);
      px[3] = 255;
    }
  }
  if (orientation != 1)
    for (int y = 0; y < height; ++y) upright.PlaceRow(&stored[static_cast<size_t>(y) * width * 4], y, *picture);
  return picture;
}

}  // namespace xj::decode
