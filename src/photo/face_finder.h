// Finding faces in a picture: the HOG frontal face detector on a reduced
// grey copy, the 5-point landmarks (eye corners, under the nose) on each
// face it reports, and the checks that tell a real face from a badge, a
// patch or a pattern the detector half-likes.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "photo/picture.h"

namespace xj {

struct PointF {
  double x = 0, y = 0;
};

struct Face {
  // In the coordinates of the picture handed to Find.
  double left = 0, top = 0, right = 0, bottom = 0;
  double score = 0;     // the detector's; 0 is its own threshold
  PointF leftEye;       // centre of the eye on the picture's left
  PointF rightEye;
  PointF nose;          // under the nose
  bool real = false;    // passed the checks below
  double Width() const { return right - left; }
};

// Grey copy of a picture scaled down by whole-pixel box averaging so its
// longer side is at most `maxSide` (the picture's own size when it is
// already that small). Rows top to bottom, one byte a pixel.
struct GreyPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  double scale = 1;  // reduced size / picture size
  // Where the copy's top-left corner lies in the picture, in its pixels
  // (not 0 for a turned copy, whose dropped remainder moved).
  double originX = 0, originY = 0;
};
GreyPicture ReduceToGrey(const Picture& picture, int maxSide);
// The reduced copy of a picture of pictureWidth x pictureHeight, turned
// `quarters` quarter turns clockwise: the copy of the turned picture,
// without turning the whole picture.
GreyPicture TurnGrey(const GreyPicture& grey, int quarters, int pictureWidth, int pictureHeight);

// Whether the landmarks of a detection look like an upright face a little
// turned or tilted at most: eyes apart by a sensible share of the box,
// level within a few degrees, the nose below and between them. The
// detector's score decides only together with these.
bool LooksLikeRealFace(const Face& face);

class FaceFinder {
 public:
  // `model` is the 5-point landmark model as the dlib tools serialise it.
  // Throws std::runtime_error when it cannot be read.
  explicit FaceFinder(std::span<const uint8_t> model);
  ~FaceFinder();
  FaceFinder(const FaceFinder&) = delete;
  FaceFinder& operator=(const FaceFinder&) = delete;

  // Longer side of the copy the detector looks at first; faces smaller
  // than about an eighth of it are not found there, so when no real face
  // is, it looks again at twice the size.
  static constexpr int kDetectSide = 640;

  // Every detection with a score above a little below the detector's own
  // threshold, strongest first, each with its landmarks and verdict.
  // Not safe to call from two threads at once: give each thread its own.
  std::vector<Face> Find(const Picture& picture) const;
  std::vector<Face> Find(const GreyPicture& grey) const;

  // As Find, and when no real face stands upright, the picture turned a
  // quarter each way is looked at too (a photo taken sideways whose file
  // does not say so): a turn is taken only when exactly one of the two
  // shows a real face. `quarters` is then the clockwise turn (1 or 3) and
  // the faces are in the turned picture's coordinates.
  struct Upright {
    int quarters = 0;
    std::vector<Face> faces;
  };
  Upright FindUpright(const Picture& picture) const;
  // The landmarks inside a box given in the grey copy's own pixels (a face
  // marked by hand), in the picture's coordinates like Find; score 0.
  Face FaceAt(const GreyPicture& grey, int left, int top, int right, int bottom) const;

 private:
  // The second look, for a face small in the frame.
  std::vector<Face> FindSmall(const Picture& picture) const;
  std::vector<Face> Detect(const GreyPicture& grey, bool finerLevelsOnly) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xj
