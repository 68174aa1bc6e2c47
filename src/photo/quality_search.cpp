#include "photo/quality_search.h"

#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"

namespace xj {

std::optional<QualityChoice> HighestQualityInWindow(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb) {
  for (int quality = 100; quality >= 10; --quality) {
    auto jpeg = EncodeJpeg(pixels, quality);
    if (jpeg && InSizeWindow(KilobytesFromBytes(jpeg->size()), minimumKb, maximumKb))
      return QualityChoice{quality, std::move(*jpeg)};
  }
  return std::nullopt;
}

}  // namespace xj
