/*
 * Holds the table of picture file extensions, looks an extension up in it, and gives a browser
 * type for the formats browsers show.
 */
#include "photo/picture_formats.h"

#include <string>

#include "base/text.h"

namespace xj {
namespace {

using F = PictureFormat;
// The order here is the listing order, and no extension appears twice, so the lookup's first match
// is the only one.
constexpr PictureName kNames[] = {
    {"jpg", F::kJpeg, true, true},   {"jpeg", F::kJpeg, true, false}, {"jfif", F::kJpeg, true, false},
    {"jpe", F::kJpeg, false, false}, {"png", F::kPng, true, true},    {"gif", F::kGif, false, true},
    {"bmp", F::kBmp, true, false},   {"ico", F::kIcon, false, false}, {"cur", F::kIcon, false, false},
    {"pcx", F::kPcx, false, false},  {"heic", F::kHeif, true, true},  {"heif", F::kHeif, true, false},
    {"webp", F::kWebp, true, true},
};

}  // namespace

std::span<const PictureName> PictureNames() { return kNames; }

const PictureName* PictureNameFor(std::string_view extension) {
  // Only the argument is folded, as the table is already lower case; an extension with its dot
  // still on finds nothing.
  const std::string lower = AsciiLower(extension);
  for (const PictureName& name : kNames)
    if (lower == name.extension) return &name;
  return nullptr;
}

std::string_view MimeTypeOf(PictureFormat format) {
  switch (format) {
    case F::kJpeg: return "image/jpeg";
    case F::kPng: return "image/png";
    case F::kGif: return "image/gif";
    case F::kBmp: return "image/bmp";
    // Icon, PCX, HEIF, WebP and the remaining formats give an empty view.
    default: return {};
  }
}

}  // namespace xj
