#include "shell/photo_checker_win32.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "base/file_io.h"
#include "photo/photo_check.h"
#include "shell/auto_framing_win32.h"

namespace xj {
namespace {

// A finder is not safe in two threads at once: each thread has its own.
// Nullptr when the model cannot be read.
const FaceFinder* Finder(size_t thread) {
  static std::vector<std::unique_ptr<FaceFinder>> finders;
  static bool failed = false;
  while (!failed && finders.size() <= thread) {
    try {
      finders.push_back(std::make_unique<FaceFinder>(AutoFraming::Model()));
    } catch (const std::exception&) {
      failed = true;
    }
  }
  return failed ? nullptr : finders[thread].get();
}

std::string CheckFile(const std::string& path, int width, int height, const FaceFinder& finder) {
  const std::string bytes = ReadFileBytes(path).value_or("");
  return CheckPhotoFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, width, height, finder).Text();
}

}  // namespace

size_t PhotoCheckThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale) {
  const FaceFinder* finder = Finder(0);
  if (!finder) return {};
  const Picture photo{pixels.Width(), pixels.Height(), pixels.Pixels()};
  return CheckPhoto(photo, pixels.Width(), pixels.Height(), *finder, {scale}).Text();
}

std::vector<std::string> CheckPhotoFilesAt(std::span<const std::string> paths, int width, int height) {
  std::vector<std::string> texts(paths.size());
  const size_t threads = std::min(paths.size(), PhotoCheckThreads());
  // Made here, on the calling thread, before any worker needs one.
  std::vector<const FaceFinder*> finders;
  for (size_t t = 0; t < threads; ++t) {
    finders.push_back(Finder(t));
    if (!finders.back()) return texts;
  }
  std::atomic<size_t> next{0};
  const auto work = [&](size_t thread) {
    for (size_t i; (i = next++) < paths.size();) texts[i] = CheckFile(paths[i], width, height, *finders[thread]);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work, t);
  work(0);
  for (std::thread& helper : helpers) helper.join();
  return texts;
}

}  // namespace xj
