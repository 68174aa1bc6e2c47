#include "shell/photo_checker_win32.h"

#include <memory>

#include "base/file_io.h"
#include "photo/photo_check.h"
#include "shell/auto_framing_win32.h"

namespace xj {
namespace {

const FaceFinder* Finder() {
  static std::unique_ptr<FaceFinder> finder;
  static bool failed = false;
  if (!finder && !failed) {
    try {
      finder = std::make_unique<FaceFinder>(AutoFraming::Model());
    } catch (const std::exception&) {
      failed = true;
    }
  }
  return finder.get();
}

}  // namespace

std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale) {
  const FaceFinder* finder = Finder();
  if (!finder) return {};
  const Picture photo{pixels.Width(), pixels.Height(), pixels.Pixels()};
  return CheckPhoto(photo, pixels.Width(), pixels.Height(), *finder, {scale}).Text();
}

std::string CheckPhotoFileAt(const std::string& path, int width, int height) {
  const FaceFinder* finder = Finder();
  if (!finder) return {};
  const std::string bytes = ReadFileBytes(path).value_or("");
  return CheckPhotoFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, width, height, *finder)
      .Text();
}

}  // namespace xj
