// One photo file framed by its face onto a preview of the photo's size,
// as the batch run does it: the picture decoded no larger than needed
// (the JPEG decoder's own scaling), faces found on a reduced copy, the
// head placed by the framing rule, and the preview's pixels drawn exactly
// as the main window's preview would draw them.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "photo/backdrop.h"
#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "photo/pixel_canvas.h"

namespace xj {

struct FramedPhoto {
  bool readable = false;  // false: not a picture the loader reads
  Framing framing;        // its outcome says whether there is a photo
  std::optional<PixelCanvas> pixels;  // when framed or adjusted
  std::optional<Face> face;           // the framed face, in the photo's pixels
  int quarters = 0;       // clockwise quarter turns that stood the face upright
  // With a backdrop asked for: kPerson when the person was laid on it;
  // otherwise why not, and no pixels.
  MatteVerdict backdrop = MatteVerdict::kPerson;
  std::string mended;  // what 修正 mended, in words (PhotoFixes::Text)
  // Where the time went, in seconds.
  double decodeSeconds = 0, detectSeconds = 0, scaleSeconds = 0, backdropSeconds = 0;
};

// 底色 for a batch: the person laid on `colour` before the photo is drawn.
struct BackdropRequest {
  const PersonSegmenter& segmenter;
  Bgr colour;
};

// `mend`: 修正, the picture mended by its face before it is framed.
FramedPhoto FramePhoto(std::span<const uint8_t> bytes, const FaceFinder& finder, int width, int height,
                       const FramingRule& rule = kSchoolFraming,
                       const std::optional<BackdropRequest>& backdrop = std::nullopt, bool mend = false);

}  // namespace xj
