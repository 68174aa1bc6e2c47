// The photo categories.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace xj {

enum class SchoolCategory { k中小学 = 0, k中职 = 1, k自定尺寸 = 2 };

enum class SamplePhoto { kPortraitA, kPortraitB };

struct CategorySize {
  int width;
  int height;
  SamplePhoto sample;
};

// The fixed size of category 0 or 1.
CategorySize FixedCategorySize(SchoolCategory category);

// The category a stored 类别码 names; nullopt for anything but "0", "1", "2".
std::optional<SchoolCategory> StoredCategory(std::string_view text);

// "压缩比：" + text + "%".
std::string CompressionLabel(std::string_view positionText);

}  // namespace xj
