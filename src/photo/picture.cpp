#include "photo/picture.h"

#include <cstring>

#include "base/file_io.h"
#include "photo/picture_decoders.h"

namespace xj {

namespace decode {

std::optional<Picture> NewPicture(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * height > kMaxPicturePixels)
    return std::nullopt;
  Picture p{static_cast<int>(width), static_cast<int>(height), {}};
  p.pixels.assign(static_cast<size_t>(width * height) * 4, 255);
  return p;
}

PictureResult Refused(int64_t width, int64_t height) {
  if (width > 0 && height > 0 && (width > 65535 || height > 65535 || width * height > kMaxPicturePixels))
    return PictureResult::Fault(PictureFault::kTooLarge, width, height);
  return std::nullopt;
}

}  // namespace decode

PictureResult ReadPicture(std::span<const uint8_t> bytes) {
  const auto starts = [&](std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  };
  if (starts("\xFF\xD8")) return decode::Jpeg(bytes);
  if (starts("\x89PNG\r\n\x1A\n")) return decode::Png(bytes);
  if (starts("GIF87a") || starts("GIF89a")) return decode::Gif(bytes);
  if (starts("BM")) return decode::Bmp(bytes);
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) return decode::Icon(bytes);
  if (bytes.size() >= 128 && bytes[0] == 0x0A && bytes[2] <= 1) return decode::Pcx(bytes);
  return PictureResult::Fault(PictureFault::kNotAPicture);
}

std::optional<Picture> DecodePictureScaled(std::span<const uint8_t> bytes, int denominator) {
  if (denominator > 1 && bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
    return std::move(decode::Jpeg(bytes, static_cast<unsigned>(denominator)).picture);
  return DecodePicture(bytes);
}

PictureResult ReadPictureFile(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return PictureResult::Fault(PictureFault::kUnreadable);
  return ReadPicture({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) { return std::move(ReadPicture(bytes).picture); }

std::optional<Picture> LoadPictureFile(const std::string& path) { return std::move(ReadPictureFile(path).picture); }

}  // namespace xj
