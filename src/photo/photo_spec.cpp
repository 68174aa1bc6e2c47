/*
 * Maps stored category codes to categories, gives the fixed categories their sizes and builds the
 * compression slider's label.
 */
#include "photo/photo_spec.h"

namespace xj {

CategorySize FixedCategorySize(SchoolCategory category) {
  // Every category but k中职, k自定尺寸 included, gets 154 by 189 with sample A.
  return category == SchoolCategory::k中职 ? CategorySize{120, 160, SamplePhoto::kPortraitB}
                                           : CategorySize{154, 189, SamplePhoto::kPortraitA};
}

std::optional<SchoolCategory> StoredCategory(std::string_view text) {
  if (text == "0") return SchoolCategory::k中小学;
  if (text == "1") return SchoolCategory::k中职;
  if (text == "2") return SchoolCategory::k自定尺寸;
  return std::nullopt;
}

std::string CompressionLabel(std::string_view positionText) { return "压缩比：" + std::string(positionText) + "%"; }

}  // namespace xj
