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

// Whether the picture may hold a person to look for. One far from a
// portrait's shape, a strip a few pixels across, holds none, and measuring
// it would reduce it to nothing or make a working copy hundreds of times
// its size; within 1:8 a side reduced for the work keeps enough pixels.
bool MayHoldAPerson(const Picture& picture);

// The largest picture the loader accepts, counted in pixels; a header
// claiming more is refused before anything is allocated.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;  // 67 megapixels

// Why a picture could not be had.
enum class PictureFault {
  kNone,
  kUnreadable,   // the file could not be read
  kNotAPicture,  // no format the loader knows
  kDamaged,      // broken or truncated
  kTooLarge,     // more pixels than kMaxPicturePixels; the size is in the result
  kUnsupported,  // a picture, but in a format the loader does not read (TIFF, AVIF, raw)
};

// What the first bytes of a file say it is. kUnsupported: a picture
// format the loader does not read. A HEIF container whose brands name
// AV1 only (AVIF) is kUnsupported: the loader reads HEVC pictures.
enum class PictureFormat { kUnknown, kJpeg, kPng, kGif, kBmp, kIcon, kPcx, kHeif, kWebp, kUnsupported };
PictureFormat SniffPicture(std::span<const uint8_t> head);

// A decoded picture, or the fault and, for kTooLarge, the size the file
// claims.
struct PictureResult {
  std::optional<Picture> picture;
  PictureFault fault = PictureFault::kDamaged;
  int64_t claimedWidth = 0;
  int64_t claimedHeight = 0;

  PictureResult(std::nullopt_t) {}
  PictureResult(std::optional<Picture> p)
      : picture(std::move(p)), fault(picture ? PictureFault::kNone : PictureFault::kDamaged) {}
  PictureResult(Picture p) : picture(std::move(p)), fault(PictureFault::kNone) {}
  static PictureResult Fault(PictureFault fault, int64_t width = 0, int64_t height = 0) {
    PictureResult r(std::nullopt);
    r.fault = fault;
    r.claimedWidth = width;
    r.claimedHeight = height;
    return r;
  }
};

// JPEG, PNG, GIF (first frame), BMP, Windows icon and cursor, PCX, HEIC
// or HEIF (HEVC) and WebP, recognised by their content whatever the name.
// A JPEG or WebP with an EXIF orientation and a HEIF picture with its
// rotation or mirror come out upright. A JPEG above kMaxPicturePixels is
// decoded at 1/2, 1/4 or 1/8 of its size, the largest that fits, a WebP
// scaled to fit while it is decoded; a larger HEIF picture is refused.
PictureResult ReadPicture(std::span<const uint8_t> bytes);
PictureResult ReadPictureFile(const std::string& path);

// The same, nullopt for whatever fault.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);
// As DecodePicture, but a JPEG comes at 1/denominator of its size (2, 4
// or 8), scaled by the decoder itself, which is several times faster than
// decoding it whole; other formats come whole.
std::optional<Picture> DecodePictureScaled(std::span<const uint8_t> bytes, int denominator);
std::optional<Picture> LoadPictureFile(const std::string& path);

}  // namespace xj
