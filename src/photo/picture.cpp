/*
 * Recognises a picture's format from its leading bytes and hands the bytes to that format's
 * decoder, turning every outcome into a PictureResult whose fault says why no picture came out.
 * SniffPicture checks fixed signatures first. It then reads an ISO media ftyp box's brands to tell
 * HEVC pictures from AV1 and raw ones, and last checks formats it knows but does not read. The
 * optional-returning wrappers drop the fault, and MayHoldAPerson screens a decoded picture's shape
 * before it is measured.
 */
#include "photo/picture.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/file_io.h"
#include "photo/picture_decoders.h"

namespace xj {

namespace decode {

// Each side must fit 16 bits and the area must stay within kMaxPicturePixels; with both sides at
// most 65535 the product fits int64_t. Filling with 255 makes the picture white with X at 255, so
// pixels a decoder never sets stay white.
std::optional<Picture> NewPicture(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * height > kMaxPicturePixels)
    return std::nullopt;
  Picture p{static_cast<int>(width), static_cast<int>(height), {}};
  p.pixels.assign(static_cast<size_t>(width * height) * 4, 255);
  return p;
}

// Tells a size too large apart from one that is zero or negative. The first gives kTooLarge with
// the claimed size; the second gives nullopt and so reads as kDamaged.
PictureResult Refused(int64_t width, int64_t height) {
  if (width > 0 && height > 0 && (width > 65535 || height > 65535 || width * height > kMaxPicturePixels))
    return PictureResult::Fault(PictureFault::kTooLarge, width, height);
  return std::nullopt;
}

}  // namespace decode

namespace {

// The brands of an ISO media file's leading "ftyp" box: the major brand
// and the compatible ones, as far as the head holds them.
std::vector<std::string_view> FtypBrands(std::span<const uint8_t> head) {
  std::vector<std::string_view> brands;
  // Fewer than 12 bytes, or no ftyp at offset 4, gives no brands.
  if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return brands;
  const auto brand = [&](size_t at) { return std::string_view(reinterpret_cast<const char*>(head.data()) + at, 4); };
  brands.push_back(brand(8));
  // The box's own big-endian length at offset 0 bounds the list, clipped to the head. Compatible
  // brands start at 16 because bytes 12 to 15 hold the minor version; a box of length 24 yields
  // the major brand and the brands at 16 and 20.
  const size_t end = std::min<size_t>(decode::Be32(head.data()), head.size());
  for (size_t at = 16; at + 4 <= end; at += 4) brands.push_back(brand(at));
  return brands;
}

}  // namespace

PictureFormat SniffPicture(std::span<const uint8_t> bytes) {
  const auto starts = [&](std::string_view magic, size_t at = 0) {
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
  };
  // The fixed signatures come first, so a file matching one of them never reaches the brand check.
  if (starts("\xFF\xD8")) return PictureFormat::kJpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return PictureFormat::kPng;
  if (starts("GIF87a") || starts("GIF89a")) return PictureFormat::kGif;
  if (starts("BM")) return PictureFormat::kBmp;
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) return PictureFormat::kIcon;
  // PCX has no full signature: a first byte of 0x0A and a third byte of at most 1, in a head of at
  // least 128 bytes, are taken as one.
  if (bytes.size() >= 128 && bytes[0] == 0x0A && bytes[2] <= 1) return PictureFormat::kPcx;
  if (starts("RIFF") && starts("WEBP", 8)) return PictureFormat::kWebp;
  // Both flags gather over every brand, so a file that lists HEVC and AV1 brands together is
  // kUnsupported, not HEIF.
  bool hevc = false, other = false;
  for (std::string_view brand : FtypBrands(bytes)) {
    // HEVC pictures and sequences, and the generic still-image brands
    // that phones list beside them.
    for (std::string_view known : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
      hevc = hevc || brand == known;
    // AV1 pictures, and a camera's raw files in the same container.
    for (std::string_view known : {"avif", "avis", "crx "}) other = other || brand == known;
  }
  // "mif1" alone is generic: an AVIF lists it too.
  if (hevc && !other) return PictureFormat::kHeif;
  if (hevc || other) return PictureFormat::kUnsupported;
  // TIFF and the raw and DNG files built on it, two camera makers'
  // variants of its header, JPEG XL, and a layered editor's files.
  if (starts("II*\0") || starts(std::string_view("MM\0*", 4)) || starts("IIRO") || starts("IIRS") ||
      starts(std::string_view("IIU\0", 4)) || starts("\xFF\x0A") || starts(std::string_view("\0\0\0\x0CJXL ", 8)) ||
      starts("8BPS"))
    return PictureFormat::kUnsupported;
  return PictureFormat::kUnknown;
}

// kUnknown leaves the switch and reports kNotAPicture, while kUnsupported reports a known format
// that is not read.
PictureResult ReadPicture(std::span<const uint8_t> bytes) {
  switch (SniffPicture(bytes)) {
    case PictureFormat::kJpeg: return decode::Jpeg(bytes);
    case PictureFormat::kPng: return decode::Png(bytes);
    case PictureFormat::kGif: return decode::Gif(bytes);
    case PictureFormat::kBmp: return decode::Bmp(bytes);
    case PictureFormat::kIcon: return decode::Icon(bytes);
    case PictureFormat::kPcx: return decode::Pcx(bytes);
    case PictureFormat::kHeif: return decode::Heif(bytes);
    case PictureFormat::kWebp: return decode::Webp(bytes);
    case PictureFormat::kUnsupported: return PictureResult::Fault(PictureFault::kUnsupported);
    case PictureFormat::kUnknown: break;
  }
  return PictureResult::Fault(PictureFault::kNotAPicture);
}

std::optional<Picture> DecodePictureScaled(std::span<const uint8_t> bytes, int denominator) {
  // Only bytes starting as a JPEG take the scaled path, and its fault is dropped; other bytes, or
  // a denominator of 1 or less, decode whole.
  if (denominator > 1 && bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
    return std::move(decode::Jpeg(bytes, static_cast<unsigned>(denominator)).picture);
  return DecodePicture(bytes);
}

PictureResult ReadPictureFile(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  // A file that cannot be read reports kUnreadable before anything is sniffed.
  if (!bytes) return PictureResult::Fault(PictureFault::kUnreadable);
  return ReadPicture(ByteSpan(*bytes));
}

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) { return std::move(ReadPicture(bytes).picture); }

std::optional<Picture> LoadPictureFile(const std::string& path) { return std::move(ReadPictureFile(path).picture); }

bool MayHoldAPerson(const Picture& picture) {
  constexpr int64_t kMostStretch = 8;
  // Needs at least 8 by 8, bytes for every pixel, and neither side more than 8 times the other:
  // 100 by 800 passes, 100 by 801 fails. kMostStretch is int64_t, so the products cannot overflow
  // int.
  return picture.width >= 8 && picture.height >= 8 &&
         picture.pixels.size() >= static_cast<size_t>(picture.width) * picture.height * 4 &&
         picture.width <= kMostStretch * picture.height && picture.height <= kMostStretch * picture.width;
}

}  // namespace xj
