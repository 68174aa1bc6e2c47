/*
 * Turns detected faces into a placement on the preview. ChooseFace picks the one face to frame,
 * EstimateHead extends its eye line to a crown, chin and width, and PlaceHead derives a zoom and
 * offset from the rule that keep the scaled picture covering the preview. FrameFaces chains these
 * three, and FramingVerdict turns the resulting Framing, plus any quarter turn, into the message
 * shown to the teacher. No state is shared.
 */
#include "photo/face_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xj {

HeadEstimate EstimateHead(const Face& face, const HeadProportions& proportions) {
  HeadEstimate head;
  const double dx = face.rightEye.x - face.leftEye.x, dy = face.rightEye.y - face.leftEye.y;
  // The floor keeps coincident eye centres from dividing by zero in the axis below.
  const double eyes = std::max(1e-6, std::hypot(dx, dy));
  // Down the face: the eye line turned a quarter clockwise (y grows down).
  const double nx = -dy / eyes, ny = dx / eyes;
  head.eyes = {(face.leftEye.x + face.rightEye.x) / 2, (face.leftEye.y + face.rightEye.y) / 2};
  // With the default proportions, eyes at (100,100) and (140,100) give eyes = 40 and an axis of
  // (0,1), so the chin is at y = 174.8, the crown at y = 20 and the width is 104.
  head.chin = {head.eyes.x + nx * proportions.eyesToChin * eyes, head.eyes.y + ny * proportions.eyesToChin * eyes};
  head.crown = {head.eyes.x - nx * proportions.eyesToCrown * eyes,
                head.eyes.y - ny * proportions.eyesToCrown * eyes};
  head.width = proportions.width * eyes;
  return head;
}

double EyeLineShare(const FramingRule& rule, const HeadProportions& proportions) {
  // With the defaults this is 0.10 + 0.70 × 2.0 / 3.87, which is about 0.462.
  return rule.aboveCrown +
         rule.head * proportions.eyesToCrown / (proportions.eyesToCrown + proportions.eyesToChin);
}

Framing PlaceHead(const HeadEstimate& head, int pictureWidth, int pictureHeight, int canvasWidth, int canvasHeight,
                  const FramingRule& rule) {
  Framing framing;
  // Any empty size or a non-positive head height returns the default Framing, whose outcome is
  // kNoFace.
  if (pictureWidth <= 0 || pictureHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0 || head.Height() <= 0) return framing;
  framing.outcome = FramingOutcome::kFramed;
  // Continuing the example above, a 154.8 px head on a 640 px tall preview gives 0.7 × 640 /
  // 154.8, about 2.894.
  double zoom = rule.head * canvasHeight / head.Height();
  // A wide head narrows to the side margins.
  const double widest = (1 - 2 * rule.sides) * canvasWidth;
  // On a 480 px wide preview, widest is 384, and 104 × 2.894 ≈ 301 fits, so the zoom stays.
  if (head.width * zoom > widest) zoom = widest / head.width;
  // The point that stays in place: the head's centre on the eye line.
  const double anchorX = head.CentreX(), anchorY = head.eyes.y;
  const double targetX = canvasWidth / 2.0;
  // The crown lands at aboveCrown of the height, and the eyes sit below it by the scaled
  // crown-to-eye distance.
  const double targetY = rule.aboveCrown * canvasHeight + (head.eyes.y - head.crown.y) * zoom;
  // The least zoom at which the scaled picture covers the preview with
  // the anchor in place: each edge of the picture must reach past the
  // preview's edge.
  double inPlace = std::max(static_cast<double>(canvasWidth) / pictureWidth,
                            static_cast<double>(canvasHeight) / pictureHeight);
  const auto atLeast = [&inPlace](double need, double room) {
    // need / room is the zoom at which the anchor's distance to one picture edge, once scaled,
    // reaches the target's distance to the matching preview edge; no room means no zoom will do.
    inPlace = std::max(inPlace, room > 0 ? need / room : std::numeric_limits<double>::infinity());
  };
  atLeast(targetX, anchorX);
  atLeast(canvasWidth - targetX, pictureWidth - anchorX);
  atLeast(targetY, anchorY);
  atLeast(canvasHeight - targetY, pictureHeight - anchorY);
  const double cover = std::max(static_cast<double>(canvasWidth) / pictureWidth,
                                static_cast<double>(canvasHeight) / pictureHeight);
  // The raised zoom is taken only within maxExtraZoom of the rule's zoom. Otherwise the plain
  // covering zoom is used, and the clamps below move the head off its place.
  if (inPlace > zoom && inPlace <= zoom * rule.maxExtraZoom) {
    zoom = inPlace;
    framing.zoomRaised = true;
  } else if (cover > zoom) {
    zoom = cover;
    framing.zoomRaised = true;
  }
  // The drawn size is truncated the way the preview truncates it: a hair
  // more zoom keeps the last row and column covered.
  zoom *= 1 + 1e-9;
  // The 2e9 cap keeps the cast within int32.
  const auto drawn = [zoom](int length) { return static_cast<int32_t>(std::min(2e9, length * zoom)); };
  const int32_t drawWidth = drawn(pictureWidth), drawHeight = drawn(pictureHeight);
  const double wantX = targetX - anchorX * zoom, wantY = targetY - anchorY * zoom;
  const int32_t x = static_cast<int32_t>(std::lround(std::clamp(wantX, -2e9, 2e9)));
  const int32_t y = static_cast<int32_t>(std::lround(std::clamp(wantY, -2e9, 2e9)));
  // Clamping between canvasWidth − drawWidth and 0 keeps the picture's edges at or beyond the
  // preview's.
  framing.offsetX = std::clamp(x, std::min(0, canvasWidth - drawWidth), 0);
  framing.offsetY = std::clamp(y, std::min(0, canvasHeight - drawHeight), 0);
  // A pixel of rounding is no shift worth telling.
  framing.shifted = std::abs(framing.offsetX - wantX) > 1.5 || std::abs(framing.offsetY - wantY) > 1.5;
  framing.zoom = zoom;
  if (framing.zoomRaised || framing.shifted) framing.outcome = FramingOutcome::kAdjusted;
  return framing;
}

FaceChoice ChooseFace(const std::vector<Face>& faces) {
  FaceChoice choice;
  const Face* surest = nullptr;
  for (const Face& face : faces)
    if (face.real && (!surest || face.score > surest->score)) surest = &face;
  if (!surest) return choice;
  choice.outcome = FramingOutcome::kFramed;
  choice.face = *surest;
  for (const Face& face : faces) {
    if (&face == surest || !face.real) continue;
    const double size = face.Width() / surest->Width();
    // For a surest face 100 px wide with score 1.0, a real face 70 px wide scoring 0.6 makes the
    // photo a group photo, while a 50 px face or one scoring 0.4 is ignored.
    if (size >= 0.6 && size <= 1 / 0.6 && face.score >= 0.5 * surest->score)
      choice.outcome = FramingOutcome::kSeveralFaces;
  }
  return choice;
}

std::optional<Face> TheFace(const std::vector<Face>& faces) {
  const FaceChoice choice = ChooseFace(faces);
  if (choice.outcome != FramingOutcome::kFramed) return std::nullopt;
  return choice.face;
}

Face FaceOnPhoto(Face face, double zoom, double offsetX, double offsetY) {
  // Each x becomes x × zoom + offsetX, which is the preview's own mapping of picture pixels.
  for (double* x : {&face.left, &face.right, &face.leftEye.x, &face.rightEye.x, &face.nose.x}) *x = *x * zoom + offsetX;
  for (double* y : {&face.top, &face.bottom, &face.leftEye.y, &face.rightEye.y, &face.nose.y}) *y = *y * zoom + offsetY;
  return face;
}

Framing FrameFaces(const std::vector<Face>& faces, int pictureWidth, int pictureHeight, int canvasWidth,
                   int canvasHeight, const FramingRule& rule) {
  const FaceChoice choice = ChooseFace(faces);
  if (choice.outcome != FramingOutcome::kFramed) {
    Framing framing;
    framing.outcome = choice.outcome;
    return framing;
  }
  return PlaceHead(EstimateHead(choice.face), pictureWidth, pictureHeight, canvasWidth, canvasHeight, rule);
}

std::string FramingVerdict(const Framing& framing, int quarters) {
  // Negative turns count too: −1 normalises to 3. The recursive call, with quarters at 0, appends
  // the outcome message to the turn prefix.
  if (quarters % 4 != 0) {
    const char* turn = (quarters % 4 + 4) % 4 == 1 ? "照片是横着的，已向右旋转90°，" : "照片是横着的，已向左旋转90°，";
    return turn + FramingVerdict(framing);
  }
  switch (framing.outcome) {
    case FramingOutcome::kFramed: return "已按人脸取景";
    case FramingOutcome::kAdjusted:
      return framing.shifted ? "人脸离照片边缘太近，已尽量取景" : "人脸离照片边缘较近，已略放大取景";
    case FramingOutcome::kNoFace: return "未找到人脸，照片按原样显示";
    case FramingOutcome::kSeveralFaces: return "照片中有多张人脸，照片按原样显示";
  }
  // Reached only for a value outside the listed outcomes, giving an empty message.
  return {};
}

}  // namespace xj
