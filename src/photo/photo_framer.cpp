/*
 * Turns one photo file into framed preview pixels in stages, each timed into the result. The file
 * is first decoded at a reduced scale. Faces are then found and stood upright, and framed by the
 * rule. When the framing would enlarge, the file is decoded again more sharply. Then come the
 * optional mending and the optional backdrop, and last the canvas draw. Faces travel with the
 * picture at every stage, so the returned face lies in the final photo's pixels. Each early return
 * leaves `pixels` empty.
 */
#include "photo/photo_framer.h"

#include <algorithm>
#include <chrono>

#include "base/seconds_since.h"
#include "photo/crop_canvas.h"
#include "photo/jpeg_segments.h"
#include "photo/photo_fixes.h"
#include "photo/picture_turn.h"

namespace xj {
namespace {

// The JPEG decoder's largest reduction (8, 4, 2 or 1) that still leaves
// `side` pixels on the longer side.
int Denominator(std::span<const uint8_t> bytes, int side) {
  // With no readable frame size, the decode stays full size (1). With a 4000-pixel longer side and
  // a side of, say, 1000: 4000/8 = 500 is too small, and 4000/4 = 1000 passes, so the answer is 4.
  const auto size = JpegFrameSize(bytes);
  if (!size) return 1;
  const int longer = std::max(size->first, size->second);
  for (int d : {8, 4, 2})
    if (longer / d >= side) return d;
  return 1;
}

}  // namespace

FramedPhoto FramePhoto(std::span<const uint8_t> bytes, const FaceFinder& finder, int width, int height,
                       const FramingRule& rule, const std::optional<BackdropRequest>& backdrop, bool mend) {
  FramedPhoto result;
  auto start = std::chrono::steady_clock::now();
  // Detection needs little; a reduced decode is several times faster.
  int denominator = Denominator(bytes, FaceFinder::kDetectSide);
  std::optional<Picture> picture = DecodePictureScaled(bytes, denominator);
  result.decodeSeconds = SecondsSince(start);
  if (!picture) return result;
  result.readable = true;

  start = std::chrono::steady_clock::now();
  const FaceFinder::Upright found = finder.FindUpright(*picture);
  result.quarters = found.quarters;
  // The framing below is measured against the turned picture's width and height, so the turn has
  // to come first.
  if (found.quarters != 0) picture = TurnPicture(*picture, found.quarters);
  result.framing = FrameFaces(found.faces, picture->width, picture->height, width, height, rule);
  std::vector<Face> faces = found.faces;
  result.detectSeconds = SecondsSince(start);
  // Only a framed or adjusted outcome goes on. Any other returns with its outcome and decode time,
  // but no pixels.
  if (result.framing.outcome != FramingOutcome::kFramed && result.framing.outcome != FramingOutcome::kAdjusted)
    return result;

  // The photo would be enlarged from the reduced decode: decode again at
  // the least reduction that needs no enlarging, and scale the framing.
  if (result.framing.zoom > 1 && denominator > 1) {
    // `finer` halves from the current reduction and never goes below 1.
    int finer = denominator;
    while (finer > 1 && result.framing.zoom * denominator / finer > 1) finer /= 2;
    start = std::chrono::steady_clock::now();
    std::optional<Picture> sharper = DecodePictureScaled(bytes, finer);
    if (sharper && found.quarters != 0) sharper = TurnPicture(*sharper, found.quarters);
    result.decodeSeconds += SecondsSince(start);
    if (sharper) {
      // `grown` is how much larger the sharper decode is: from 8 to 2 it is 4, and the faces are
      // carried onto it by that factor.
      const double grown = static_cast<double>(denominator) / finer;
      for (Face& face : faces) face = FaceOnPhoto(face, grown, 0, 0);
      // The same framing needs less zoom on the larger picture: a zoom of 2 at reduction 8,
      // decoded again at 2, becomes 2 × 2 / 8 = 0.5.
      result.framing.zoom = result.framing.zoom * finer / denominator;
      // The reduced picture's size is rounded up by the decoder: keep the
      // whole preview covered.
      result.framing.zoom = std::max({result.framing.zoom, static_cast<double>(width) / sharper->width,
                                      static_cast<double>(height) / sharper->height});
      picture = std::move(sharper);
    }
  }

  if (mend) {
    // The fixes are planned from the face ChooseFace picks, on the sharpest picture kept so far.
    const PhotoFixes fixes = PlanFixes(*picture, ChooseFace(faces).face);
    if (fixes.Any()) {
      picture = ApplyFixes(*picture, fixes, faces);
      result.mended = fixes.Text();
      // A turn moves the faces, as ApplyFixes moves them too, so the framing is worked out again.
      // Gains alone leave it as it was.
      if (fixes.upright) result.framing = FrameFaces(faces, picture->width, picture->height, width, height, rule);
    }
  }
  if (backdrop) {
    start = std::chrono::steady_clock::now();
    const Matte matte = backdrop->segmenter.Find(*picture, faces);
    result.backdrop = matte.verdict;
    // A matte that did not find the person ends the photo here, with the verdict in `backdrop` and
    // no pixels.
    if (matte.verdict != MatteVerdict::kPerson) return result;
    picture = LayOnColour(*picture, matte, backdrop->colour);
    result.backdropSeconds = SecondsSince(start);
  }
  start = std::chrono::steady_clock::now();
  CropCanvas canvas(width, height);
  canvas.ShowPicture(std::move(picture), false, false);
  canvas.Place(result.framing.zoom, result.framing.offsetX, result.framing.offsetY);
  result.pixels = canvas.Pixels();
  // The face is placed with the same zoom and offset as the canvas, so it lines up with the drawn
  // pixels.
  if (const auto face = TheFace(faces))
    result.face = FaceOnPhoto(*face, result.framing.zoom, result.framing.offsetX, result.framing.offsetY);
  result.scaleSeconds = SecondsSince(start);
  return result;
}

}  // namespace xj
