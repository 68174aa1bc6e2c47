/*
 * Holds one picture, a copy scaled to the current zoom, and the offset at which that copy is drawn
 * onto a pixel canvas; each change redraws at once. ShowPicture fits the picture's height to the
 * canvas and sets a zoom floor for the slider. Dragging moves the offset, and slider zooms keep
 * the picture point under the canvas centre fixed. Any user change turns a shown saved photo back
 * into a plain photo.
 */
#include "photo/crop_canvas.h"

#include "photo/picture_turn.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xj {

// Truncates toward zero; NaN gives 0 and values out of range saturate to the int32 limits rather
// than overflowing the cast.
int32_t TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

CropCanvas::CropCanvas(int width, int height) : canvas_(width, height, kPreviewBackground) {}

std::optional<int> CropCanvas::ShowPicture(std::optional<Picture> picture, bool keepOffset, bool clearFirst,
                                           PreviewContent kind) {
  scaled_.reset();
  picture_ = picture ? std::make_unique<Picture>(std::move(*picture)) : nullptr;
  pictureKind_ = picture_ ? kind : PreviewContent::kNothing;
  // What could not be shown leaves nothing behind that might pass for it.
  if (!picture_) clearFirst = true;
  std::optional<int> sliderPosition;
  if (picture_) {
    // Slider position is zoom * 200, so fitting a 1280-high picture to a 640-high canvas gives
    // zoom 0.5 and position 100, clamped to the slider's range; that position becomes the floor
    // ZoomSliderMoved refuses to go below.
    zoom_ = static_cast<double>(canvas_.Height()) / picture_->height;
    sliderPosition = std::clamp(TruncToInt((zoom_ - 1) * 200 + 200), kZoomSliderMin, kZoomSliderMax);
    zoomFloor_ = *sliderPosition;
  }
  if (!keepOffset) offsetX_ = offsetY_ = 0;
  zoomAnchor_.reset();
  if (clearFirst) ClearPreview();
  Redraw();
  return sliderPosition;
}

void CropCanvas::Changed() {
  if (pictureKind_ == PreviewContent::kSaved) pictureKind_ = PreviewContent::kPhoto;
}

std::optional<int> CropCanvas::TurnPicture(int quarters) {
  if (!picture_) return std::nullopt;
  Changed();
  Picture turned = xj::TurnPicture(*picture_, quarters);
  return ShowPicture(std::move(turned), false, true, pictureKind_);
}

std::optional<Picture> CropCanvas::SwapPicture(Picture picture) {
  // Only a picture of the same size is taken; the old one is handed back to the caller.
  if (!picture_ || picture.width != picture_->width || picture.height != picture_->height) return std::nullopt;
  std::swap(*picture_, picture);
  Changed();
  // Rescale rebuilds only on a size change, and the size has not changed, so the stale scaled copy
  // must be dropped here.
  scaled_.reset();
  Redraw();
  return picture;
}

int CropCanvas::Place(double zoom, int32_t offsetX, int32_t offsetY) {
  Changed();
  zoomAnchor_.reset();
  zoom_ = zoom;
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  Redraw();
  return std::clamp(TruncToInt(zoom_ * 200), kZoomSliderMin, kZoomSliderMax);
}

void CropCanvas::Rescale() {
  drawWidth_ = picture_ ? TruncToInt(picture_->width * zoom_) : 0;
  drawHeight_ = picture_ ? TruncToInt(picture_->height * zoom_) : 0;
  if (!picture_) {
    scaled_.reset();
    return;
  }
  if (!scaled_ || scaled_->Width() != drawWidth_ || scaled_->Height() != drawHeight_)
    scaled_ = std::make_unique<ScaledPicture>(*picture_, drawWidth_, drawHeight_);
}

void CropCanvas::Redraw() {
  Rescale();
  if (scaled_) {
    // Where the picture does not reach, the photo is the background: what
    // an earlier paint left there would be saved as part of it.
    canvas_.Clear();
    scaled_->DrawOn(canvas_, offsetX_, offsetY_);
    content_ = pictureKind_;
  }
}

bool CropCanvas::CoversPreview() const {
  if (!scaled_) return false;
  // Widened to 64 bits so a large offset plus the scaled width cannot overflow.
  const int64_t right = int64_t{offsetX_} + scaled_->Width(), bottom = int64_t{offsetY_} + scaled_->Height();
  return offsetX_ <= 0 && offsetY_ <= 0 && right >= canvas_.Width() && bottom >= canvas_.Height();
}

void CropCanvas::ClearPreview() {
  canvas_.Clear();
  content_ = PreviewContent::kNothing;
}

void CropCanvas::Resize(int width, int height) {
  canvas_.Resize(width, height);
  zoomAnchor_.reset();
}

void CropCanvas::SetBackground(Bgr background) {
  canvas_.SetBackground(background);
  if (scaled_) {
    Redraw();
  } else if (content_ == PreviewContent::kNothing) {
    canvas_.Clear();
  }
}

void CropCanvas::ReleasePicture() {
  scaled_.reset();
  picture_.reset();
  pictureKind_ = PreviewContent::kNothing;
}

void CropCanvas::PressLeft(int x, int y) {
  dragging_ = true;
  lastX_ = x;
  lastY_ = y;
}

bool CropCanvas::MoveMouse(int x, int y) {
  if (!dragging_) return false;
  // A press without movement is not an edit and keeps the zoom anchor.
  if (x != lastX_ || y != lastY_) {
    Changed();
    zoomAnchor_.reset();
  }
  offsetX_ += x - lastX_;
  offsetY_ += y - lastY_;
  Redraw();
  lastX_ = x;
  lastY_ = y;
  return true;
}

void CropCanvas::ReleaseLeft() { dragging_ = false; }

std::optional<int> CropCanvas::ZoomSliderMoved(int position) {
  std::optional<int> refused;
  // The fitted position itself is also refused; the floor is returned so the caller can move the
  // slider back.
  if (position > zoomFloor_) {
    const double zoom = (position - 200) / 200.0 + 1;
    if (zoom != zoom_ && picture_) {
      Changed();
      const double centreX = canvas_.Width() / 2.0, centreY = canvas_.Height() / 2.0;
      // The anchor is the picture point under the canvas centre, kept across successive slider
      // moves so rounding does not drift: centre 320, offset -80, zoom 0.5 gives anchor 800, and
      // zoom 1 then gives offset 320 - 800 = -480.
      if (!zoomAnchor_ && zoom_ > 0 && std::isfinite(zoom_))
        zoomAnchor_.emplace((centreX - offsetX_) / zoom_, (centreY - offsetY_) / zoom_);
      if (zoomAnchor_) {
        offsetX_ = TruncToInt(std::round(centreX - zoomAnchor_->first * zoom));
        offsetY_ = TruncToInt(std::round(centreY - zoomAnchor_->second * zoom));
      }
    }
    zoom_ = zoom;
  } else {
    refused = zoomFloor_;
  }
  Redraw();
  return refused;
}

}  // namespace xj
