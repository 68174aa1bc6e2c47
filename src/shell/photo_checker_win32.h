// The photo check as the main window's handlers use it: face finders made
// when first needed, one for the window's thread and one for each thread
// that judges a class's files side by side.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "photo/face_finder.h"
#include "photo/pixel_canvas.h"

namespace xj {

// What the 照片检查 column shows for a photo just saved from these pixels,
// `scale` photo pixels per source pixel. On the GUI thread.
std::string CheckSavedPhoto(const PixelCanvas& pixels, double scale);
// The same for a photo file alone, against the category's size. On the
// GUI thread.
std::string CheckPhotoFileAt(const std::string& path, int width, int height);

// A class's photo files judged by worker threads of its own, with face
// finders of its own, while the window goes on; the GUI thread takes the
// results as they come.
class BackgroundPhotoCheck {
 public:
  BackgroundPhotoCheck() = default;
  ~BackgroundPhotoCheck() { Stop(); }
  BackgroundPhotoCheck(const BackgroundPhotoCheck&) = delete;
  BackgroundPhotoCheck& operator=(const BackgroundPhotoCheck&) = delete;

  // Starts judging `paths`, after stopping any run still going. Without
  // the face model every file's text is empty at once.
  void Start(std::vector<std::string> paths, int width, int height);
  // Stops the workers: files not yet judged stay unjudged.
  void Stop();
  // The files judged since the last call, by their index in `paths`.
  std::vector<std::pair<size_t, std::string>> TakeJudged();
  // Whether every file has been judged and taken.
  bool Finished() const { return taken_ == paths_.size(); }
  size_t Taken() const { return taken_; }
  size_t Total() const { return paths_.size(); }

 private:
  void Work(const FaceFinder& finder);

  std::vector<std::unique_ptr<FaceFinder>> finders_;
  bool finderFailed_ = false;
  std::vector<std::thread> workers_;
  std::vector<std::string> paths_;
  int width_ = 0, height_ = 0;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::pair<size_t, std::string>> judged_;  // under mutex_
  size_t taken_ = 0;
};

}  // namespace xj
