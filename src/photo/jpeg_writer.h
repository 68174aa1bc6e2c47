// The saved photo: the preview's pixels as a baseline JPEG.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "photo/pixel_canvas.h"

namespace xj {

// Encodes at `quality` (1 to 100) with the library's defaults, RGB input,
// optimised Huffman tables, no smoothing and baseline-compatible
// quantisation tables; `comment`, when given, goes in a COM marker.
// nullopt when the quality is out of range or the canvas is empty.
std::optional<std::string> EncodeJpeg(const PixelCanvas& pixels, int quality, std::string_view comment = {});

}  // namespace xj
