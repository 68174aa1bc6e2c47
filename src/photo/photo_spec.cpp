#include "photo/photo_spec.h"

#include <algorithm>
#include <cstdint>

#include "photo/crop_canvas.h"

namespace xj {

CategorySize FixedCategorySize(SchoolCategory category) {
  return category == SchoolCategory::k中职 ? CategorySize{120, 160, SamplePhoto::kPortraitB}
                                           : CategorySize{154, 189, SamplePhoto::kPortraitA};
}

int PreviewLeftFor(int width) { return TruncToInt(kPreviewCentreX - width / 2.0); }

DisplaySize PreviewDisplaySize(int photoWidth, int photoHeight) {
  if (photoWidth <= kPreviewSpaceWidth && photoHeight <= kPreviewSpaceHeight) return {photoWidth, photoHeight};
  // Whole pixels, rounded down, so the window never grows past the space.
  const int64_t byWidth = int64_t{kPreviewSpaceWidth} * photoHeight;  // height at the full width, times photoWidth
  if (byWidth <= int64_t{kPreviewSpaceHeight} * photoWidth)
    return {kPreviewSpaceWidth, std::max(1, static_cast<int>(byWidth / photoWidth))};
  return {std::max(1, static_cast<int>(int64_t{kPreviewSpaceHeight} * photoWidth / photoHeight)), kPreviewSpaceHeight};
}

std::optional<SchoolCategory> StoredCategory(std::string_view text) {
  if (text == "0") return SchoolCategory::k中小学;
  if (text == "1") return SchoolCategory::k中职;
  if (text == "2") return SchoolCategory::k自定尺寸;
  return std::nullopt;
}

std::string CompressionLabel(std::string_view positionText) { return "压缩比：" + std::string(positionText) + "%"; }

}  // namespace xj
