/*
 * Runs the photo check either on the calling thread for one photo or for a file, or as one
 * worker-pool job per file for a whole list. Each job takes the face finder of its own thread,
 * judges the file's bytes, and appends its index and text to a shared list under the mutex. The
 * result that lands in an empty list calls the waiting callback. TakeJudged swaps the list out,
 * adds to the taken count, and stops the group once every path has been taken. Start calls Stop
 * before it replaces the paths, so no job of an earlier run reads the new list.
 */
#include "shell/photo_checker_win32.h"

#include <windows.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/gui_thread_win32.h"
#include "photo/photo_check.h"
#include "shell/auto_framing_win32.h"

namespace xj {
namespace {

std::string CheckFile(const std::string& path, int width, int height, const FaceFinder& finder) {
  // A file that cannot be read is judged as empty bytes rather than skipped, so every path still
  // gets a text.
  const std::string bytes = ReadFileBytes(path).value_or("");
  return CheckPhotoFile(ByteSpan(bytes), width, height, finder).Text();
}

}  // namespace

std::optional<PhotoVerdict> CheckPhotoToSave(const PixelCanvas& pixels, const PhotoSource& source) {
  const FaceFinder* finder = ThreadFaceFinder();
  if (!finder) return std::nullopt;
  const Picture photo{pixels.Width(), pixels.Height(), pixels.Pixels()};
  return CheckPhoto(photo, pixels.Width(), pixels.Height(), *finder, source);
}

std::string CheckPhotoFileAt(const std::string& path, int width, int height) {
  const FaceFinder* finder = ThreadFaceFinder();
  return finder ? CheckFile(path, width, height, *finder) : std::string();
}

void BackgroundPhotoCheck::Start(std::vector<std::string> paths, int width, int height, std::function<void()> waiting) {
  Stop();
  paths_ = std::move(paths);
  taken_ = 0;
  judged_.clear();
  waiting_ = std::move(waiting);
  for (size_t i = 0; i < paths_.size(); ++i) {
    // Only the result that finds the list empty calls waiting_. After each TakeJudged, that allows
    // one notification however many files finish before the next take.
    const auto judge = [this, i](std::string text) {
      bool first;
      {
        const std::lock_guard lock(mutex_);
        first = judged_.empty();
        judged_.emplace_back(i, std::move(text));
      }
      if (first) waiting_();
    };
    jobs_.Post(
        [this, i, width, height, judge] {
          BelowWindowThread();
          const FaceFinder* finder = ThreadFaceFinder();
          // A worker without a face finder reports an empty text for its file.
          judge(finder ? CheckFile(paths_[i], width, height, *finder) : std::string());
        },
        // A file the check could not judge (one too large for memory) is
        // left unjudged, and the rest go on.
        [judge](const std::string&) { judge(std::string()); });
  }
}

void BackgroundPhotoCheck::Stop() {
  jobs_.Cancel();
  jobs_.Wait();
}

std::vector<std::pair<size_t, std::string>> BackgroundPhotoCheck::TakeJudged() {
  std::vector<std::pair<size_t, std::string>> taken;
  {
    const std::lock_guard lock(mutex_);
    taken.swap(judged_);
  }
  // Once taken_ reaches the number of paths, Finished holds and the group is stopped from here.
  taken_ += taken.size();
  if (Finished()) Stop();
  return taken;
}

}  // namespace xj
