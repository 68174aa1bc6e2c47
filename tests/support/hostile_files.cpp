#include "support/hostile_files.h"

#include <zlib.h>

#include <cstdint>

#include "support/fixture.h"
#include "support/phone_photo.h"

namespace xj::test {
namespace {

// A PNG's signature and header chunk alone: a size claimed, nothing behind it.
std::string PngClaiming(uint32_t width, uint32_t height) {
  std::string chunk = "IHDR";
  for (uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) chunk += static_cast<char>(v >> shift);
  chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
  png += chunk;
  for (int shift : {24, 16, 8, 0}) png += static_cast<char>(crc >> shift);
  return png;
}

// A WebP of 16383 x 16383 in a few bytes: a lossless one's header, or a
// lossy key frame's, with nothing of the picture behind it.
std::string WebpClaiming16383(bool lossless) {
  const std::string chunk = lossless ? std::string("VP8L\x0c\x00\x00\x00\x2f\xfe\xbf\xff\x0f\x00\x00\x00", 16)
                                     : std::string("VP8 \x0a\x00\x00\x00\x10\x02\x00\x9d\x01\x2a\xff\x3f\xff\x3f", 18);
  return "RIFF" + std::string(1, static_cast<char>(4 + chunk.size())) + std::string(3, '\0') + "WEBP" + chunk;
}

}  // namespace

std::vector<HostileFile> HostileFiles() {
  const std::string heic = FixtureBytes("pictures", "portrait_grid_rotated.heic");
  return {
      {"strip_8x2000.jpg", PhoneJpeg({8, 2000, 1, false})},
      {"strip_8x2001.jpg", PhoneJpeg({8, 2001, 1, false})},
      {"strip_65500x8.jpg", PhoneJpeg({65500, 8, 1, false})},
      {"strip_65535x1.png", LargePng(65535, 1)},
      {"strip_1x65535.png", LargePng(1, 65535)},
      {"claims_60000x60000.png", PngClaiming(60000, 60000)},
      {"lossless_16383.webp", WebpClaiming16383(true)},
      {"lossy_16383.webp", WebpClaiming16383(false)},
      {"cut.heic", heic.substr(0, heic.size() / 3)},
  };
}

}  // namespace xj::test
