// 自动取景: the check box, the line under the preview that tells how a
// picture was framed, and the face finder, built from the landmark model
// carried in the program's resources the first time it is needed.
#pragma once
#include <windows.h>

#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "shell/preview_pane_win32.h"

namespace xj {

// The face finder of the calling thread, made the first time the thread
// asks: a finder is not safe in two threads at once, and making one reads
// the model. nullptr when the model cannot be read.
const FaceFinder* ThreadFaceFinder();

class AutoFraming {
 public:
  explicit AutoFraming(HWND window) : window_(window) {}

  // The landmark model's bytes (an RCDATA resource).
  static std::span<const uint8_t> Model();

  bool Enabled() const;
  // 修正: the picture is mended (PhotoFixes) before it is framed; only
  // with 自动取景, whose face it mends by.
  bool Mending() const;
  // The box was clicked (or restored), or 底色 chosen: the verdict line
  // shows only while the box is checked or a colour is chosen.
  void Toggled(bool backdropChosen);
  // When the box is checked, frames the picture the preview just showed by
  // its face, mended first when 修正 is checked, and says how; else leaves
  // everything as it is. With `mayTurn`
  // a picture with no upright face is turned when exactly one quarter turn
  // shows one. Returns the framing (outcome kNoFace when unchecked).
  Framing Apply(PreviewPane& preview, bool mayTurn = true);
  // What the last Apply mended, in words; empty when nothing.
  const std::string& Mended() const { return mended_; }
  // A picture arrived and is about to be framed: when 修正 may mend it and
  // no block is kept to mend it into, one is made while its faces are found.
  void Arriving(const PreviewPane& preview);
  // Empties the verdict line (another student, another picture).
  void ClearVerdict();
  // A picture arrived without Apply (the camera's, a saved photo): what
  // the last Apply found and mended is not of it.
  void Forget();
  // Adds to the verdict line (what 底色 could not do), or takes a text
  // added so back out.
  void AddToVerdict(const std::string& text);
  void TakeFromVerdict(const std::string& text);
  // The faces the last Apply found in the picture it left shown.
  const std::vector<Face>& LastFaces() const { return lastFaces_; }

 private:
  // Mends the picture shown by its one face; what was mended, in words.
  std::string Mend(PreviewPane& preview);

  // The block the next mend is built in, taken from either of the two below.
  Picture TakeSpare();

  HWND window_;
  std::vector<Face> lastFaces_;
  std::string mended_;
  Picture spare_;               // the last mended picture as it came
  std::future<Picture> ahead_;  // made by Arriving
};

}  // namespace xj
