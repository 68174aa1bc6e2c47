// The photo categories and the rules that place the preview.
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

// The preview is centred at x = 520 of the main window, top edge at 8.
inline constexpr int kPreviewCentreX = 520;
inline constexpr int kPreviewTop = 8;
int PreviewLeftFor(int width);

// The space the layout leaves the preview, centred as above: a photo
// larger than it is shown scaled down to fit, so it covers no control
// (the framing verdict's line starts right under it, at 208).
inline constexpr int kPreviewSpaceWidth = 272;
inline constexpr int kPreviewSpaceHeight = 200;
struct DisplaySize {
  int width;
  int height;
};
// The preview window's size for a photo of this size: the photo's own
// when it fits, else scaled down keeping its shape (at least 1 x 1).
DisplaySize PreviewDisplaySize(int photoWidth, int photoHeight);

// The category a stored 类别码 names; nullopt for anything but "0", "1", "2".
std::optional<SchoolCategory> StoredCategory(std::string_view text);

// "压缩比：" + text + "%".
std::string CompressionLabel(std::string_view positionText);

}  // namespace xj
