/*
 * Picks a JPEG quality whose file size falls inside a kilobyte window, and explains in text when
 * none does. SearchQuality encodes from quality 100 downward and stops at the first size inside
 * the window, which is the highest such quality. Otherwise it keeps the largest and smallest sizes
 * seen, and OutOfReachText turns them into a message through SizeAgainstLimit.
 */
#include "photo/quality_search.h"

#include <algorithm>

#include "base/text.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"

namespace xj {

QualitySearch SearchQuality(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb, std::string_view comment) {
  QualitySearch search;
  bool any = false;
  // Each step encodes the whole canvas, so a miss costs 91 encodes.
  for (int quality = 100; quality >= 10; --quality) {
    auto jpeg = EncodeJpeg(pixels, quality, comment);
    // A failed encode is skipped and does not count towards the sizes seen.
    if (!jpeg) continue;
    const uint64_t bytes = jpeg->size();
    if (InSizeWindow(KilobytesFromBytes(bytes), minimumKb, maximumKb)) {
      search.choice = QualityChoice{quality, std::move(*jpeg)};
      return search;
    }
    search.largestBytes = any ? std::max(search.largestBytes, bytes) : bytes;
    search.smallestBytes = any ? std::min(search.smallestBytes, bytes) : bytes;
    any = true;
  }
  return search;
}

std::optional<QualityChoice> HighestQualityInWindow(const PixelCanvas& pixels, int64_t minimumKb, int64_t maximumKb) {
  return SearchQuality(pixels, minimumKb, maximumKb).choice;
}

// When the whole-KB figure equals the limit, tenths are shown instead. Against a maximum of 10,
// 10,250 bytes rounds to 100 tenths but lies beyond 10,240 bytes, so it shows as 10.1KB. A size
// not beyond the limit is described as counting as the limit in whole KB.
std::string SizeAgainstLimit(uint64_t bytes, int64_t limit, bool belowMinimum) {
  const std::string limitText = IntToText(limit) + "KB";
  const std::string relation = belowMinimum ? "小于最小值" : "大于最大值";
  const int64_t kb = KilobytesFromBytes(bytes);
  if (kb != limit) return IntToText(kb) + "KB，" + relation + limitText;
  const uint64_t limitBytes = static_cast<uint64_t>(limit) * 1024, limitTenths = static_cast<uint64_t>(limit) * 10;
  const bool beyond = belowMinimum ? bytes < limitBytes : bytes > limitBytes;
  // Tenths of a KB, halves up; a size beyond the limit never shows as the
  // limit itself: 10,200 bytes beside a minimum of 10 is 9.9 KB, not 10.0.
  uint64_t tenths = (bytes * 20 + 1024) / 2048;
  if (beyond && belowMinimum && tenths >= limitTenths) tenths = limitTenths - 1;
  if (beyond && !belowMinimum && tenths <= limitTenths) tenths = limitTenths + 1;
  const std::string size = IntToText(static_cast<int64_t>(tenths / 10)) + "." +
                           IntToText(static_cast<int64_t>(tenths % 10)) + "KB";
  if (beyond) return size + "，" + relation + limitText;
  return size + "，按整KB计为" + limitText + "，" + (belowMinimum ? "须大于最小值" : "须小于最大值") + limitText;
}

std::string OutOfReachText(const QualitySearch& search, int64_t minimumKb, int64_t maximumKb) {
  if (search.choice) return {};
  // If even the largest file reaches only the minimum, no quality is big enough.
  if (KilobytesFromBytes(search.largestBytes) <= minimumKb)
    return "最高质量也只有" + SizeAgainstLimit(search.largestBytes, minimumKb, true);
  // If even the smallest file reaches the maximum, no quality is small enough.
  if (KilobytesFromBytes(search.smallestBytes) >= maximumKb)
    return "最低质量仍有" + SizeAgainstLimit(search.smallestBytes, maximumKb, false);
  return {};
}

}  // namespace xj
