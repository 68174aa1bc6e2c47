// 底色: the drop-down list, the segmentation model carried in the
// program's resources, and the shown picture's own pixels and matte, so a
// new colour is laid at once, without finding the person again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "photo/backdrop.h"
#include "shell/auto_framing_win32.h"
#include "shell/preview_pane_win32.h"

namespace xj {

// The person segmenter of the calling worker thread, made the first time
// it asks; nullptr when the model cannot be read. (The window's own is
// Backdrop's, made ahead on a worker.)
const PersonSegmenter* ThreadSegmenter();

class Backdrop {
 public:
  Backdrop(HWND window, AutoFraming& framing) : window_(window), framing_(framing) {}
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;
  // The model's bytes (an RCDATA resource).
  static std::span<const uint8_t> Model();
  // Fills the list and selects the stored choice; a missing or unknown
  // one reads as 原背景.
  void Restore(const std::string& stored);
  std::string ChosenName() const;
  std::optional<Bgr> Colour() const;
  // A picture has just come into the preview and its faces are yet to be
  // found: with a colour chosen and no earlier photo of its size to lay
  // it over, the memory it will be laid in is made meanwhile.
  void Arriving(const PreviewPane& preview);
  // A picture has just come into the preview from outside (a file, a drop,
  // the camera) and been framed: with a colour chosen the person is laid
  // on it; when the model's answer cannot be trusted the picture keeps its
  // background and the verdict line says why. `faces` are those framing
  // found in the picture shown, when it looked.
  void Lay(PreviewPane& preview, const std::vector<Face>* faces = nullptr);
  // Another colour was chosen: the photo shown is laid on it, or given its
  // own background back, and what the picture leaves uncovered takes it.
  void ColourChosen(PreviewPane& preview);
  // A picture was shown that is not laid (a saved photo shown for its
  // student): what was kept of the last one no longer stands for it.
  void Forget() {
    original_.reset();
    matte_.reset();
  }
  // The teacher turned the picture shown: the person is found again in the
  // turned picture, upright as the model knows people.
  void Turned(PreviewPane& preview, int quarters);

 private:
  // The segmenter, once any warming has ended; nullptr when the model
  // cannot be read.
  const PersonSegmenter* Segmenter();
  void MakeSegmenter();
  // Makes the segmenter and runs it once on a thread of its own, so the
  // first photo laid does not wait for its first run.
  void WarmUpSoon();
  // Finds the person in `source` (the picture as it came: the shown one or
  // `original_`) and shows it laid on `colour`, built in `spare`'s pixels.
  void FindAndLay(PreviewPane& preview, const Picture& source, Bgr colour, const std::vector<Face>* faces,
                  Picture spare = {});
  void Say(const char* text);
  // Lays the kept matte on `colour` and says when the clothes would fade
  // into it, with a colour they would not.
  Picture LayAndAdvise(const Picture& source, Bgr colour, Picture spare = {});
  // Takes the last colour advice off the verdict line.
  void TakeAdviceBack();
  HWND window_;
  AutoFraming& framing_;
  std::unique_ptr<PersonSegmenter> segmenter_;
  bool segmenterFailed_ = false;
  std::string advice_;                 // the last colour advice on the verdict line
  JobGroup warming_{TheWorkerPool()};  // after segmenter_: its job uses it
  std::future<Picture> ahead_;
  // The photo the preview shows, as it came, and where the person is in
  // it. Every photo shown comes through Lay or Forget; a sample shown
  // between is no photo (PreviewPane::ShowsPhoto).
  std::optional<Picture> original_;
  std::optional<Matte> matte_;
};

}  // namespace xj
