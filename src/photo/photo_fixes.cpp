#include "photo/photo_fixes.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "photo/photo_check.h"

namespace xj {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The band the photo check allows a measure: a fix aims inside it, and is
// made only outside it, so the check and the fixes never disagree.
struct Band {
  double low = -1e300, high = 1e300;
  bool Holds(double v) const { return v >= low && v <= high; }
};
Band BandOf(std::optional<double> PhotoMeasures::*measure) {
  Band band;
  for (const PhotoRule& rule : PhotoRules()) {
    if (rule.measure != measure) continue;
    band.low = std::max(band.low, rule.low);
    band.high = std::min(band.high, rule.high);
  }
  return band;
}

// What a fix aims at: the light and colour of the calibration portrait's
// well-lit skin (docs/decisions.md), inside every band of the check.
constexpr double kSkinLight = 160, kSkinWarmth = 0.25, kSkinRedness = 0.22;
// A turn beyond this is no tilted head but a face found askew.
constexpr double kLargestTurn = 20;

struct Skin {
  double blue = 0, green = 0, red = 0, grey = 0;
};

// The skin the photo check measures, sampled at most some 40,000 times.
std::optional<Skin> MeasureSkin(const Picture& picture, const Face& face) {
  const SkinArea area = SkinOf(face);
  const auto clampX = [&](double v) { return std::clamp(static_cast<int>(v), 0, picture.width); };
  const auto clampY = [&](double v) { return std::clamp(static_cast<int>(v), 0, picture.height); };
  const int left = clampX(area.left), right = clampX(area.right), top = clampY(area.top), bottom = clampY(area.bottom);
  if (right <= left || bottom <= top) return std::nullopt;
  const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(right - left) * (bottom - top) / 40000)));
  Skin skin;
  long count = 0;
  for (int y = top; y < bottom; y += step)
    for (int x = left; x < right; x += step) {
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
      skin.blue += p[0], skin.green += p[1], skin.red += p[2], ++count;
    }
  skin.blue /= count, skin.green /= count, skin.red /= count;
  skin.grey = 0.114 * skin.blue + 0.587 * skin.green + 0.299 * skin.red;
  if (skin.grey < 1) return std::nullopt;
  return skin;
}

// The face where the turn `m` (a 2 x 3 matrix) takes it: its eyes and nose,
// and the box round its turned corners.
void MoveFace(Face& face, const cv::Mat& m) {
  const auto move = [&](PointF& p) {
    p = {m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2),
         m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2)};
  };
  move(face.leftEye), move(face.rightEye), move(face.nose);
  PointF corners[] = {
      {face.left, face.top}, {face.right, face.top}, {face.left, face.bottom}, {face.right, face.bottom}};
  for (PointF& c : corners) move(c);
  face.left = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  face.right = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  face.top = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
  face.bottom = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
}

}  // namespace

std::string PhotoFixes::Text() const {
  std::string text;
  const auto add = [&](bool made, const char* what) {
    if (!made) return;
    if (!text.empty()) text += "、";
    text += what;
  };
  add(upright, "已校正倾斜");
  add(light, "已校正曝光");
  add(colour, "已校正偏色");
  return text;
}

std::string CheckTextWithFixes(const std::string& verdict, const std::string& fixes) {
  return fixes.empty() || verdict.empty() ? verdict : verdict + "（" + fixes + "）";
}

PhotoFixes PlanFixes(const Picture& picture, const Face& face) {
  PhotoFixes fixes;
  const double degrees = std::atan2(face.rightEye.y - face.leftEye.y, face.rightEye.x - face.leftEye.x) * 180 / kPi;
  if (!BandOf(&PhotoMeasures::tiltDegrees).Holds(std::abs(degrees)) && std::abs(degrees) <= kLargestTurn) {
    fixes.upright = true;
    fixes.turnDegrees = degrees;
    fixes.pivot = {(face.leftEye.x + face.rightEye.x) / 2, (face.leftEye.y + face.rightEye.y) / 2};
  }

  const std::optional<Skin> skin = MeasureSkin(picture, face);
  if (!skin) return fixes;
  const double warmth = ((skin->red + skin->green) / 2 - skin->blue) / skin->grey;
  const double redness = (skin->red - skin->green) / skin->grey;
  const bool grey =
      std::max({skin->blue, skin->green, skin->red}) - std::min({skin->blue, skin->green, skin->red}) < kGreySpread;
  fixes.light = !BandOf(&PhotoMeasures::faceLight).Holds(skin->grey);
  fixes.colour = !grey && (!BandOf(&PhotoMeasures::faceWarmth).Holds(warmth) ||
                           !BandOf(&PhotoMeasures::faceRedness).Holds(redness));
  if (!fixes.light && !fixes.colour) return fixes;
  // The skin's grey, warmth and redness as they should be; each channel
  // then follows from the three (grey = 0.114 B + 0.587 G + 0.299 R).
  const double y = fixes.light ? kSkinLight : skin->grey;
  const double w = fixes.colour ? kSkinWarmth : warmth, r = fixes.colour ? kSkinRedness : redness;
  const double green = y * (1 - 0.356 * r + 0.114 * w);
  const double red = green + r * y, blue = green + r * y / 2 - w * y;
  const double wanted[3] = {blue, green, red}, has[3] = {skin->blue, skin->green, skin->red};
  // A channel nearly empty (a deep cast) is lifted at most this much: more
  // would only show its noise.
  for (int c = 0; c < 3; ++c) fixes.gains[c] = std::clamp(wanted[c] / std::max(has[c], 1.0), 0.3, 4.0);
  return fixes;
}

Picture ApplyFixes(const Picture& picture, const PhotoFixes& fixes, std::vector<Face>& faces, Picture reuse) {
  Picture out = std::move(reuse);
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(picture.pixels.size());
  const cv::Mat from(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.pixels.data()));
  cv::Mat to(out.height, out.width, CV_8UC4, out.pixels.data());
  cv::Mat turn;
  if (fixes.upright) {
    turn = cv::getRotationMatrix2D(cv::Point2f(static_cast<float>(fixes.pivot.x), static_cast<float>(fixes.pivot.y)),
                                   fixes.turnDegrees, 1.0);
    for (Face& face : faces) MoveFace(face, turn);
  }
  cv::Mat gains(1, 256, CV_8UC4);
  for (int v = 0; v < 256; ++v) {
    cv::Vec4b& entry = gains.at<cv::Vec4b>(v);
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<uint8_t>(std::clamp(std::lround(v * fixes.gains[c]), 0L, 255L));
    entry[3] = static_cast<uint8_t>(v);
  }
  const bool mendsLight = fixes.light || fixes.colour;
  // Band by band, each turned and then lit while it is still in the cache:
  // one pass over a picture of 48 MB, where a turn and then the gains
  // would take two.
  const auto mendBand = [&](const cv::Range& rows) {
    cv::Mat band = to.rowRange(rows.start, rows.end);
    if (fixes.upright) {
      cv::Mat bandTurn = turn.clone();
      bandTurn.at<double>(1, 2) -= rows.start;
      // The corners the turn uncovers take the edge's colour, as a
      // backdrop would go on.
      cv::warpAffine(from, band, bandTurn, band.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
      if (mendsLight) cv::LUT(band, gains, band);
    } else if (mendsLight) {
      cv::LUT(from.rowRange(rows.start, rows.end), gains, band);
    } else {
      from.rowRange(rows.start, rows.end).copyTo(band);
    }
  };
  cv::parallel_for_(cv::Range(0, picture.height), mendBand, std::max(1.0, picture.height / 64.0));
  return out;
}

}  // namespace xj
