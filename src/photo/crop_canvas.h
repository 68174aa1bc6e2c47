// The framing preview: one picture, fitted to the preview's height at the
// top-left corner, dragged with the mouse and enlarged with the zoom
// slider. The preview's pixels are the photo that saving writes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "photo/picture.h"
#include "photo/pixel_canvas.h"
#include "photo/scaled_picture.h"

namespace xj {

inline constexpr Bgr kPreviewBackground{255, 136, 0};  // red 0, green 136, blue 255
inline constexpr int kZoomSliderMin = 1;
inline constexpr int kZoomSliderMax = 200;

// What the preview's pixels show: saving takes only a student's photo,
// never the category's sample drawing or a cleared preview. kSaved is a
// student's saved photo shown as it is on disk; the first change made to
// it (a drag, a zoom, a turn, a framing, another background) makes it a
// new photo.
enum class PreviewContent { kNothing, kSample, kSaved, kPhoto };

class CropCanvas {
 public:
  CropCanvas(int width, int height);

  // What the rest of the program reads of the preview's state.
  bool HasPicture() const { return picture_ != nullptr; }
  const Picture* CurrentPicture() const { return picture_.get(); }
  int PictureWidth() const { return picture_ ? picture_->width : 0; }
  int PictureHeight() const { return picture_ ? picture_->height : 0; }
  double Zoom() const { return zoom_; }
  int32_t OffsetX() const { return offsetX_; }
  int32_t OffsetY() const { return offsetY_; }
  int32_t DrawWidth() const { return drawWidth_; }
  int32_t DrawHeight() const { return drawHeight_; }
  int32_t ZoomFloor() const { return zoomFloor_; }
  bool Dragging() const { return dragging_; }
  const PixelCanvas& Pixels() const { return canvas_; }
  PreviewContent Content() const { return content_; }

  // Shows a picture of the given kind (nullopt: one that could not be
  // decoded, which leaves no picture and the preview cleared). Returns the
  // zoom slider position to write, already within the slider's range, or
  // nullopt to leave it.
  std::optional<int> ShowPicture(std::optional<Picture> picture, bool keepOffset, bool clearFirst,
                                 PreviewContent kind = PreviewContent::kPhoto);
  // Turns the picture `quarters` quarter turns clockwise, pixel for pixel,
  // and fits it again as a new picture is; what saving and framing see
  // from then on is the turned picture. Returns the slider position to
  // write, nullopt when there is no picture.
  std::optional<int> TurnPicture(int quarters);
  // Puts another picture of the same size in the shown one's place (the
  // same photo on another background): zoom, offset and slider stay.
  // Returns the picture it replaced; nullopt, changing nothing, when there
  // is no picture or the sizes differ.
  std::optional<Picture> SwapPicture(Picture picture);
  // Puts the picture shown at `zoom` with its top-left corner at the
  // offset (a framing); the slider's floor stays where fitting put it.
  // Returns the slider position to write.
  int Place(double zoom, int32_t offsetX, int32_t offsetY);
  void Redraw();
  // Whether the picture, where it stands now, fills the whole preview.
  bool CoversPreview() const;
  // The colour where the picture does not reach (底色's, when one is
  // chosen: a band left uncovered is saved in it); repaints.
  void SetBackground(Bgr background);
  // Paints the background; the picture stays for a later drag or zoom.
  void ClearPreview();
  // The preview size follows the photo size; pixels that still fit stay.
  void Resize(int width, int height);
  // Releases the picture (at shut-down).
  void ReleasePicture();

  void PressLeft(int x, int y);
  // True when the preview changed.
  bool MoveMouse(int x, int y);
  void ReleaseLeft();

  // The user moved the zoom slider to `position`: the picture grows or
  // shrinks about the preview's centre, so what the teacher looks at (the
  // face) stays where it is. Returns the position to write back when it is
  // refused (at or below the floor), else nullopt.
  std::optional<int> ZoomSliderMoved(int position);

  // The preview as a BMP file (24 bits, bottom-up, 54-byte headers).
  std::string Snapshot() const { return canvas_.ToBmp(); }

 private:
  void Rescale();
  // The picture is no longer the saved photo as it was shown.
  void Changed();

  PixelCanvas canvas_;
  std::unique_ptr<Picture> picture_;
  std::unique_ptr<ScaledPicture> scaled_;
  PreviewContent pictureKind_ = PreviewContent::kNothing;
  PreviewContent content_ = PreviewContent::kNothing;
  double zoom_ = 0.0;
  int32_t offsetX_ = 0, offsetY_ = 0;
  int32_t drawWidth_ = 0, drawHeight_ = 0;
  int32_t zoomFloor_ = 0;
  bool dragging_ = false;
  // The picture's point (in its own pixels) that zooming keeps at the
  // preview's centre: taken at the first zoom step and kept while only
  // the zoom changes, so steps back and forth end where they began.
  std::optional<std::pair<double, double>> zoomAnchor_;
  int32_t lastX_ = 0, lastY_ = 0;
};

// Double to integer by truncation toward zero, saturating where the value
// does not fit (an empty picture gives an infinite zoom).
int32_t TruncToInt(double value);

}  // namespace xj
