// The photo check as the main window's handlers use it: on the window's
// thread for one photo, on the worker pool for a class's files.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/worker_pool.h"
#include "photo/face_finder.h"
#include "photo/photo_check.h"
#include "photo/pixel_canvas.h"

namespace xj {

// The verdict on a photo about to be saved from these pixels, `scale`
// photo pixels per source pixel; nullopt without the face model. On any
// thread.
std::optional<PhotoVerdict> CheckPhotoToSave(const PixelCanvas& pixels, const PhotoSource& source);
// The same for a photo file alone, against the category's size. On the
// GUI thread.
std::string CheckPhotoFileAt(const std::string& path, int width, int height);

// A class's photo files judged on the worker pool, each worker with a face
// finder of its own, while the window goes on; the GUI thread is told when
// results wait and takes them.
class BackgroundPhotoCheck {
 public:
  BackgroundPhotoCheck() = default;
  ~BackgroundPhotoCheck() { Stop(); }
  BackgroundPhotoCheck(const BackgroundPhotoCheck&) = delete;
  BackgroundPhotoCheck& operator=(const BackgroundPhotoCheck&) = delete;

  // Starts judging `paths`, after stopping any run still going. Without
  // the face model every file's text is empty. `waiting` runs on a worker
  // when results come to a run whose last ones were taken: it posts a
  // message, so a class of thousands posts a handful, not one a photo.
  void Start(std::vector<std::string> paths, int width, int height, std::function<void()> waiting);
  // Files not yet judged stay unjudged; returns when no file is being
  // judged.
  void Stop();
  // The files judged since the last call, by their index in `paths`.
  std::vector<std::pair<size_t, std::string>> TakeJudged();
  // Whether every file has been judged and taken.
  bool Finished() const { return taken_ == paths_.size(); }
  size_t Taken() const { return taken_; }
  size_t Total() const { return paths_.size(); }

 private:
  JobGroup jobs_{TheWorkerPool(), JobPriority::kBackground};
  std::vector<std::string> paths_;
  std::mutex mutex_;
  std::vector<std::pair<size_t, std::string>> judged_;  // under mutex_
  std::function<void()> waiting_;
  size_t taken_ = 0;
};

}  // namespace xj
