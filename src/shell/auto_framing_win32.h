// 自动取景: the check box, the line under the preview that tells how a
// picture was framed, and the face finder, built from the landmark model
// carried in the program's resources the first time it is needed.
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>
#include <span>

#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "shell/preview_pane_win32.h"

namespace xj {

class AutoFraming {
 public:
  explicit AutoFraming(HWND window) : window_(window) {}

  // The landmark model's bytes (an RCDATA resource).
  static std::span<const uint8_t> Model();

  bool Enabled() const;
  // The box was clicked (or restored): the verdict line shows only while
  // it is checked.
  void Toggled();
  // When the box is checked, frames the picture the preview just showed by
  // its face and says how; else leaves everything as it is. With `mayTurn`
  // a picture with no upright face is turned when exactly one quarter turn
  // shows one. Returns the framing (outcome kNoFace when unchecked).
  Framing Apply(PreviewPane& preview, bool mayTurn = true);
  // Empties the verdict line (another student, another picture).
  void ClearVerdict();

 private:
  const FaceFinder* Finder();

  HWND window_;
  std::unique_ptr<FaceFinder> finder_;
  bool finderFailed_ = false;
};

}  // namespace xj
