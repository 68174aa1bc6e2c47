// The photo check as the main window's handlers use it, on the GUI thread
// only: one face finder, made when first needed.
#pragma once
#include <string>

#include "photo/pixel_canvas.h"

namespace xj {

// What the 照片检查 column shows for a photo just saved from these pixels,
// `scale` photo pixels per source pixel.
std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale);
// The same for a photo file alone, against the category's size.
std::string CheckPhotoFileAt(const std::string& path, int width, int height);

}  // namespace xj
