// The photo in hand: the picture the preview shows for the current
// student and what was made of it, framed by its face (自动取景) and laid
// on a colour (底色). Every way a picture comes (a file or a drop, the
// camera, a turn from the preview's menu, another colour chosen) goes
// through one call here, so the steps run in one order everywhere.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "photo/face_framing.h"
#include "photo/picture.h"
#include "shell/auto_framing_win32.h"
#include "shell/backdrop_win32.h"
#include "shell/preview_pane_win32.h"

namespace xj {

class PhotoInHand {
 public:
  PhotoInHand(HWND window, PreviewPane& preview)
      : window_(window), preview_(preview), framing_(window), backdrop_(window, framing_) {}

  // The choices as the settings file stored them.
  void Restore(bool autoFraming, bool mending, const std::string& colourName);
  bool AutoFramingOn() const { return framing_.Enabled(); }
  bool MendingOn() const { return framing_.Mending(); }
  // 底色, when one is chosen, and its name as stored.
  std::optional<Bgr> Colour() const { return backdrop_.Colour(); }
  std::string ColourName() const { return backdrop_.ChosenName(); }

  // A picture file for the student: shown, framed by its face, and laid
  // on the colour; `asItIs` (only-rename, which copies the file unchanged)
  // shows it unchanged. The loader's verdict.
  PictureResult ArriveFromFile(const std::string& path, bool keepOffset, bool asItIs);
  // The student's saved photo, shown as it is, for looking: saved again
  // unchanged it writes nothing.
  PictureResult ShowSaved(const std::string& path);
  // The camera's grab, just shown: laid on the colour.
  void ArriveFromCamera();
  // The teacher turned the picture from the preview's menu: framed again,
  // never turned back, and the person found again.
  void Turned(int quarters);
  void ColourChosen();
  void AutoFramingToggled();
  // Another student: what was said of the last one's picture goes.
  void StudentChanged() { framing_.ClearVerdict(); }
  // What 修正 mended in the picture shown, in words; empty when nothing.
  const std::string& Mended() const { return framing_.Mended(); }
  // The one face framing found in the picture shown, in the photo's
  // pixels where the picture stands now; nullopt when framing found none
  // or several, or did not look.
  std::optional<Face> FaceInPhoto() const;
  // How the last file was framed (outcome kNoFace when it was not).
  const Framing& LastFraming() const { return lastFraming_; }

 private:
  HWND window_;
  PreviewPane& preview_;
  AutoFraming framing_;
  Backdrop backdrop_;
  Framing lastFraming_;
};

}  // namespace xj
