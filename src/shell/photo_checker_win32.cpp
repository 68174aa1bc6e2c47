#include "shell/photo_checker_win32.h"

#include <windows.h>

#include <algorithm>

#include "base/file_io.h"
#include "photo/photo_check.h"
#include "shell/auto_framing_win32.h"

namespace xj {
namespace {

// How many files are judged at once.
size_t CheckThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Makes finders until `finders` holds `count`; false when the model
// cannot be read. A finder is not safe in two threads at once: each
// thread has its own.
bool MakeFinders(std::vector<std::unique_ptr<FaceFinder>>& finders, size_t count) {
  try {
    while (finders.size() < count) finders.push_back(std::make_unique<FaceFinder>(AutoFraming::Model()));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The GUI thread's own finder; nullptr when the model cannot be read.
const FaceFinder* GuiFinder() {
  static std::vector<std::unique_ptr<FaceFinder>> finder;
  static const bool made = MakeFinders(finder, 1);
  return made ? finder.front().get() : nullptr;
}

std::string CheckFile(const std::string& path, int width, int height, const FaceFinder& finder) {
  const std::string bytes = ReadFileBytes(path).value_or("");
  return CheckPhotoFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, width, height, finder).Text();
}

}  // namespace

std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale) {
  const FaceFinder* finder = GuiFinder();
  if (!finder) return {};
  const Picture photo{pixels.Width(), pixels.Height(), pixels.Pixels()};
  return CheckPhoto(photo, pixels.Width(), pixels.Height(), *finder, {scale}).Text();
}

std::string CheckPhotoFileAt(const std::string& path, int width, int height) {
  const FaceFinder* finder = GuiFinder();
  return finder ? CheckFile(path, width, height, *finder) : std::string();
}

void BackgroundPhotoCheck::Start(std::vector<std::string> paths, int width, int height) {
  Stop();
  paths_ = std::move(paths);
  width_ = width;
  height_ = height;
  next_ = 0;
  taken_ = 0;
  judged_.clear();
  stopping_ = false;
  const size_t threads = std::min(paths_.size(), CheckThreads());
  if (!finderFailed_ && !MakeFinders(finders_, threads)) finderFailed_ = true;
  if (finderFailed_) {
    for (size_t i = 0; i < paths_.size(); ++i) judged_.emplace_back(i, "");
    return;
  }
  for (size_t t = 0; t < threads; ++t) {
    workers_.emplace_back(&BackgroundPhotoCheck::Work, this, std::cref(*finders_[t]));
  }
}

void BackgroundPhotoCheck::Stop() {
  stopping_ = true;
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void BackgroundPhotoCheck::Work(const FaceFinder& finder) {
  // Below the window's thread, so a click is answered at once.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  for (size_t i; !stopping_ && (i = next_++) < paths_.size();) {
    std::string text = CheckFile(paths_[i], width_, height_, finder);
    const std::lock_guard lock(mutex_);
    judged_.emplace_back(i, std::move(text));
  }
}

std::vector<std::pair<size_t, std::string>> BackgroundPhotoCheck::TakeJudged() {
  std::vector<std::pair<size_t, std::string>> taken;
  {
    const std::lock_guard lock(mutex_);
    taken.swap(judged_);
  }
  taken_ += taken.size();
  if (Finished()) Stop();
  return taken;
}

}  // namespace xj
