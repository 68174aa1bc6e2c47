// Where a photo's head goes: the framing rule as a small table, the head
// (crown, chin, centre) estimated from a face's landmarks, and the zoom and
// offset that put it there on the preview without leaving empty margins.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/face_finder.h"

namespace xj {

// Shares of the photo's height and width; maxExtraZoom is how much larger
// than the rule the head may grow when that keeps it in place near an
// edge of the picture (beyond that, it moves off its place instead). The school rule: a tenth free
// above the crown, the head (crown to chin) seven tenths of the height, at
// least a tenth free on each side. On a 480 x 640 photo this puts the crown
// 64 px and the eyes about 280 px from the top, inside the 50-110 and
// 200-300 px bands of the graduation photo rule.
struct FramingRule {
  double aboveCrown = 0.10;
  double head = 0.70;
  double sides = 0.10;
  double maxExtraZoom = 1.25;
};
inline constexpr FramingRule kSchoolFraming{};

// Head proportions, in eye distances (centre to centre) along the face's
// own axis; calibrated on annotated faces (see the face tests).
struct HeadProportions {
  double eyesToChin = 1.87;
  double eyesToCrown = 2.0;
  double width = 2.6;  // the head's width, ears included
};
inline constexpr HeadProportions kHead{};

struct HeadEstimate {
  PointF crown, chin;  // along the face's axis through the eyes' midpoint
  PointF eyes;         // midpoint of the eye centres
  double width = 0;
  double CentreX() const { return (crown.x + chin.x) / 2; }
  double Height() const { return chin.y - crown.y; }
};
HeadEstimate EstimateHead(const Face& face, const HeadProportions& proportions = kHead);

// Where the rule puts the eye line, as a share of the photo's height.
double EyeLineShare(const FramingRule& rule = kSchoolFraming, const HeadProportions& proportions = kHead);

enum class FramingOutcome {
  kFramed,     // the head sits where the rule puts it
  kAdjusted,   // zoomed or shifted the least needed to stay inside the picture
  kNoFace,     // left fitted
  kSeveralFaces,  // a group photo: left fitted
};

struct Framing {
  FramingOutcome outcome = FramingOutcome::kNoFace;
  double zoom = 0;      // preview pixels per picture pixel
  int32_t offsetX = 0;  // the scaled picture's top-left corner on the preview
  int32_t offsetY = 0;
  bool zoomRaised = false;  // the head is larger than the rule, to stay in place
  bool shifted = false;     // the head is off its place: an edge is too near
};

// The zoom and offset that put `head` on a preview of canvasWidth x
// canvasHeight by `rule`, within a picture of pictureWidth x pictureHeight:
// the scaled picture always covers the preview.
Framing PlaceHead(const HeadEstimate& head, int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight,
                  const FramingRule& rule = kSchoolFraming);

// The face to frame among those found: the real face the detector is
// surest of, none, or several when another real face comes near its size
// and score (a group photo). Much smaller faces (people in the
// background) and weak ones (badges with a face-like pattern) do not count.
struct FaceChoice {
  FramingOutcome outcome = FramingOutcome::kNoFace;
  Face face;
};
FaceChoice ChooseFace(const std::vector<Face>& faces);
// The one face ChooseFace would frame; nullopt for none or several.
std::optional<Face> TheFace(const std::vector<Face>& faces);

// A face in a picture's pixels moved into the photo's, for the picture
// drawn `zoom` times its size with its top-left corner at (offsetX, offsetY).
Face FaceOnPhoto(Face face, double zoom, double offsetX, double offsetY);

// Everything in one step for a picture on a preview.
Framing FrameFaces(const std::vector<Face>& faces, int pictureWidth, int pictureHeight, int canvasWidth,
                   int canvasHeight, const FramingRule& rule = kSchoolFraming);

// What the teacher is told about a framing; `quarters` says the picture
// was turned that many quarter turns clockwise to find the face.
std::string FramingVerdict(const Framing& framing, int quarters = 0);

// Whether the framing placed a face (framed or adjusted).
inline bool FoundFace(const Framing& framing) {
  return framing.outcome == FramingOutcome::kFramed || framing.outcome == FramingOutcome::kAdjusted;
}

}  // namespace xj
