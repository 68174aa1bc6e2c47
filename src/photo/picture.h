// Decoded pictures and the loader that recognises a format by content.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xj {

// A decoded picture: 32-bit pixels in B, G, R, X order (X is 255), rows
// top to bottom, no padding. Transparent parts are already laid over
// white, so drawing is a plain copy.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// The largest picture the loader accepts, counted in pixels; a header
// claiming more is refused before anything is allocated.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;  // 67 megapixels

// JPEG, PNG, GIF (first frame), BMP, Windows icon and cursor, and PCX,
// recognised by their content whatever the name. nullopt for anything
// else and for anything broken or truncated. A JPEG with an EXIF
// orientation comes out upright.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);
// As DecodePicture, but a JPEG comes at 1/denominator of its size (2, 4
// or 8), scaled by the decoder itself, which is several times faster than
// decoding it whole; other formats come whole.
std::optional<Picture> DecodePictureScaled(std::span<const uint8_t> bytes, int denominator);
std::optional<Picture> LoadPictureFile(const std::string& path);

}  // namespace xj
