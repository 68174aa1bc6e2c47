/*
 * Passes each way a picture arrives to the preview, the framing and the backdrop in a fixed order.
 * Framing's verdict is cleared first, then the preview changes. Framing applies before the
 * backdrop is laid, so the backdrop can use the faces framing found. Restore sets the two
 * checkboxes and the colour from the stored settings.
 */
#include "shell/photo_in_hand_win32.h"

#include "base/ui_win32.h"
#include "shell/control_ids.h"

namespace xj {

void PhotoInHand::Restore(bool autoFraming, bool mending, const std::string& colourName) {
  SetChecked(GetDlgItem(window_, 自动取景选择框), autoFraming);
  SetChecked(GetDlgItem(window_, 修正选择框), mending);
  backdrop_.Restore(colourName);
  // With no colour chosen, the preview falls back to its default background. Framing is told
  // whether a colour is set.
  preview_.SetBackground(Colour().value_or(kPreviewBackground));
  framing_.Toggled(Colour().has_value());
}

PictureResult PhotoInHand::ArriveFromFile(const std::string& path, bool keepOffset, bool asItIs) {
  framing_.ClearVerdict();
  lastFraming_ = {};
  PictureResult shown = preview_.ShowFile(path, keepOffset, false);
  // A file the preview could not load stops here, with the verdict cleared and lastFraming_ left
  // at its default.
  if (shown.fault != PictureFault::kNone) return shown;
  if (!asItIs) backdrop_.Arriving(preview_);
  framing_.Arriving(preview_);
  lastFraming_ = framing_.Apply(preview_);
  if (asItIs) {
    backdrop_.Forget();
  } else {
    // The backdrop gets framing's faces only while auto framing is on; otherwise it is laid with
    // none.
    backdrop_.Lay(preview_, framing_.Enabled() ? &framing_.LastFaces() : nullptr);
  }
  return shown;
}

PictureResult PhotoInHand::ShowSaved(const std::string& path) {
  framing_.ClearVerdict();
  framing_.Forget();
  backdrop_.Forget();
  return preview_.ShowFile(path, false, true, PreviewContent::kSaved);
}

void PhotoInHand::ArriveFromCamera() {
  framing_.ClearVerdict();
  framing_.Forget();
  backdrop_.Lay(preview_);
}

void PhotoInHand::Turned(int quarters) {
  framing_.Apply(preview_, false);
  backdrop_.Turned(preview_, quarters);
}

void PhotoInHand::ColourChosen() {
  framing_.Toggled(Colour().has_value());
  backdrop_.ColourChosen(preview_);
}

void PhotoInHand::AutoFramingToggled() { framing_.Toggled(Colour().has_value()); }

std::optional<Face> PhotoInHand::FaceInPhoto() const {
  const auto face = TheFace(framing_.LastFaces());
  if (!face) return std::nullopt;
  const CropCanvas& state = preview_.State();
  // The face framing found is carried through the canvas's current zoom and offset, so it follows
  // the picture's current position.
  return FaceOnPhoto(*face, state.Zoom(), state.OffsetX(), state.OffsetY());
}

}  // namespace xj
