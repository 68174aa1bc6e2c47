// The photo check as the main window's handlers use it, called on the GUI
// thread: face finders made when first needed, one for each thread that
// judges files side by side.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "photo/pixel_canvas.h"

namespace xj {

// What the 照片检查 column shows for a photo just saved from these pixels,
// `scale` photo pixels per source pixel.
std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale);
// The same for photo files alone, against the category's size, judged on
// every core at once; the texts come back in the order of `paths`.
std::vector<std::string> CheckPhotoFilesAt(std::span<const std::string> paths, int width, int height);
// How many files CheckPhotoFilesAt judges at once.
size_t PhotoCheckThreads();

}  // namespace xj
