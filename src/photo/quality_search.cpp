#include "photo/quality_search.h"

#include <algorithm>

#include "base/text.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"

namespace xj {

QualitySearch SearchQuality(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb, std::string_view comment) {
  QualitySearch search;
  bool any = false;
  for (int quality = 100; quality >= 10; --quality) {
    auto jpeg = EncodeJpeg(pixels, quality, comment);
    if (!jpeg) continue;
    const int64_t kb = KilobytesFromBytes(jpeg->size());
    if (InSizeWindow(kb, minimumKb, maximumKb)) {
      search.choice = QualityChoice{quality, std::move(*jpeg)};
      return search;
    }
    search.largestKb = any ? std::max(search.largestKb, kb) : kb;
    search.smallestKb = any ? std::min(search.smallestKb, kb) : kb;
    any = true;
  }
  return search;
}

std::optional<QualityChoice> HighestQualityInWindow(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb) {
  return SearchQuality(pixels, minimumKb, maximumKb).choice;
}

std::string OutOfReachText(const QualitySearch& search, int64_t minimumKb, int64_t maximumKb) {
  if (search.choice) return {};
  if (search.largestKb <= minimumKb)
    return "最高质量也只有" + IntToText(search.largestKb) + "KB，小于最小值" + IntToText(minimumKb) + "KB";
  if (search.smallestKb >= maximumKb)
    return "最低质量仍有" + IntToText(search.smallestKb) + "KB，大于最大值" + IntToText(maximumKb) + "KB";
  return {};
}

}  // namespace xj
