// 修正: what can be mended in a portrait before the teacher has to ask the
// parent for another. The head is stood upright by its eye line; the light
// and the colour are set by the face's own measures, one gain for each of
// blue, green and red over the whole picture, so the face is never
// reshaped or smoothed. A fix is made only where its measure lies outside
// the band the photo check allows: a good portrait is left as it came.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "photo/face_finder.h"
#include "photo/picture.h"

namespace xj {

struct PhotoFixes {
  double turnDegrees = 0;  // counter-clockwise about `pivot`, to level the eyes
  PointF pivot;
  std::array<double, 3> gains{1, 1, 1};  // blue, green, red
  bool upright = false, light = false, colour = false;
  bool Any() const { return upright || light || colour; }
  // What the verdict line says: 已校正倾斜、已校正曝光、已校正偏色; empty
  // when nothing was fixed.
  std::string Text() const;
};

// The 照片检查 text of a photo made from a mended picture: the check's
// verdict, then what was mended in brackets, as 通过（已校正倾斜）.
std::string CheckTextWithFixes(const std::string& verdict, const std::string& fixes);

// What `face`, found in `picture`, asks to be mended.
PhotoFixes PlanFixes(const Picture& picture, const Face& face);

// A mended copy of the picture; every face in `faces` moves with it. The
// copy is built in `reuse`'s pixel block when it is large enough: a fresh
// block for a 12-megapixel picture costs twice the mending to touch.
Picture ApplyFixes(const Picture& picture, const PhotoFixes& fixes, std::vector<Face>& faces, Picture reuse = {});

}  // namespace xj
