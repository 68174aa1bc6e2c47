#include "photo/photo_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "photo/face_framing.h"
#include "photo/jpeg_segments.h"

namespace xj {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// The published rules for registration and exam photos, as shares:
// 480 x 640 with the crown 50-110 px from the top (0.078-0.172), the eye
// line 200-300 px (0.31-0.47) and the face 180-300 px wide; the ID card's
// 358 x 441 with the face 207 +- 14 px wide; the registration's head
// about two thirds of the height. Each band is widened by what our own
// estimate may be off on a photo of 154 x 189: the eyes by about 0.05 eye
// distances (0.01 of the height), the crown and chin, which are not seen
// but placed from the eyes, by about 0.15 eye distances (0.03). The
// program's own framing (crown 0.10, head 0.70, eyes 0.46) sits inside
// every band.
constexpr double kBusySpread = 22, kSpecksShare = 0.03;
constexpr double kWarmthLow = 0.08, kWarmthHigh = 0.50, kRednessLow = 0.05, kRednessHigh = 0.60;

const PhotoRule kRules[] = {
    {PhotoFault::kNoFace, nullptr, 0, 0},
    {PhotoFault::kSeveralFaces, nullptr, 0, 0},
    // Face 300 px of 640 at most is a head of about 0.80 of the height
    // (the head is some 1.5 face widths tall); 0.82 with the chin's error.
    {PhotoFault::kHeadTooLarge, &PhotoMeasures::headHeight, -kInf, 0.82},
    // Two thirds asked; the exam rule's smallest face (180 px) is a head
    // of 0.52; 0.55 leaves room for the estimate and refuses a head that
    // is visibly small.
    {PhotoFault::kHeadTooSmall, &PhotoMeasures::headHeight, 0.55, kInf},
    // Crown 0.078-0.172 of the height, widened by the crown's error.
    {PhotoFault::kHeadTooHigh, &PhotoMeasures::crown, 0.045, kInf},
    // Eye line 0.31-0.47, widened by the eyes' error and a little more:
    // the framing puts it at 0.46, too near the edge to keep 0.47.
    {PhotoFault::kHeadTooHigh, &PhotoMeasures::eyeLine, 0.29, kInf},
    {PhotoFault::kHeadTooLow, &PhotoMeasures::crown, -kInf, 0.205},
    {PhotoFault::kHeadTooLow, &PhotoMeasures::eyeLine, -kInf, 0.50},
    // The face's centre within 5 % of the width of the middle.
    {PhotoFault::kHeadOffCentre, &PhotoMeasures::centreOffset, -kInf, 0.05},
    // Head upright: the eye line within 5 degrees of level.
    {PhotoFault::kHeadTilted, &PhotoMeasures::tiltDegrees, -kInf, 5.0},
    // Calibrated (docs/architecture.md): a studio's mottled backdrop
    // measured a median of 1.0-1.6 grey levels a pixel and no strong edge;
    // a brick wall behind the same head 4.0 and 37 % of the band on an edge.
    {PhotoFault::kBusyBackground, &PhotoMeasures::backgroundTexture, -kInf, 2.5},
    {PhotoFault::kBusyBackground, &PhotoMeasures::backgroundEdges, -kInf, 0.05},
    // Out of focus a room or a workshop has few edges left, but its light
    // still varies: a plain backdrop's grey spread 3.5-10.9 (shading and
    // the flag's edge near a small head), a brick wall 37, the workshop
    // blurred by 12 px 48 with its texture down to 1.5.
    {PhotoFault::kBusyBackground, &PhotoMeasures::backgroundSpread, -kInf, kBusySpread},
    // What 底色 left of the old background, or a blob in a plain one:
    // judged in a plain band only. The backdrop measured 0-0.4 % of its
    // band far from its colour, 2 % with a small head, where the flag
    // reaches the band.
    {PhotoFault::kBackgroundSpecks, &PhotoMeasures::backgroundSpecks, -kInf, kSpecksShare},
    // A light backdrop is asked for; the studio's light grey measured
    // 189-195, the same darkened to 0.35 67.
    {PhotoFault::kDarkBackground, &PhotoMeasures::backgroundLight, 150, kInf},
    // Calibrated on sharp portraits (0.53-0.91) and the same blurred by
    // 2.5 px (0.10-0.13); a thumbnail blown up 1.4-1.7 times still
    // measured 0.59-0.62, so a photo alone does not tell it.
    {PhotoFault::kBlurred, &PhotoMeasures::sharpness, 0.30, kInf},
    // Skin well lit measured 151-176 in grey, darkened to 0.35 61, lit
    // 1.6 times 239 with over half of it at full white.
    {PhotoFault::kDark, &PhotoMeasures::faceLight, 85, kInf},
    {PhotoFault::kOverexposed, &PhotoMeasures::faceLight, -kInf, 225},
    {PhotoFault::kOverexposed, &PhotoMeasures::faceClipped, -kInf, 0.15},
    // Skin is warm in daylight and under a flash whatever its tone: its
    // (R+G)/2 - B and R - G over its grey measured 0.23 and 0.22 on the
    // astronaut, 0.46 and 0.54 on the warm old print of the admiral; a
    // lamp's yellow (blue x 0.62) 0.59 and 0.30, a shade's blue -0.08 and
    // -0.03.
    {PhotoFault::kColourCast, &PhotoMeasures::faceWarmth, kWarmthLow, kWarmthHigh},
    {PhotoFault::kColourCast, &PhotoMeasures::faceRedness, kRednessLow, kRednessHigh},
    // A greyscale photo measured 0.0, the portrait 31, the same darkened
    // to 0.35 still 11.
    {PhotoFault::kBlackAndWhite, &PhotoMeasures::colourfulness, kGreySpread, kInf},
    // The source was blown up by more than 1.25 times.
    {PhotoFault::kLowResolution, &PhotoMeasures::upscale, -kInf, 1.25},
    {PhotoFault::kWrongSize, nullptr, 0, 0},
};

// Grey in 0-255, rows top to bottom.
struct Grey {
  int width = 0, height = 0;
  std::vector<float> v;
  float At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
};

// The photo in grey, reduced by whole-pixel blocks so its height is at
// most kMeasureSide: texture and sharpness are then measured at the scale
// of the categories' photos whatever the custom size.
constexpr int kMeasureSide = 250;
Grey MeasureGrey(const Picture& photo, int& factor) {
  factor = std::max(1, (photo.height + kMeasureSide - 1) / kMeasureSide);
  Grey grey;
  grey.width = photo.width / factor;
  grey.height = photo.height / factor;
  grey.v.assign(static_cast<size_t>(grey.width) * grey.height, 0);
  const float area = static_cast<float>(factor * factor);
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x) {
      float sum = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const uint8_t* p = &photo.pixels[(static_cast<size_t>(y * factor + dy) * photo.width + x * factor) * 4];
        for (int dx = 0; dx < factor; ++dx, p += 4) sum += 0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2];
      }
      grey.v[static_cast<size_t>(y) * grey.width + x] = sum / area;
    }
  return grey;
}

// The detector finds faces from about 80 px wide; a photo's face is some
// 0.3 (a small head) to 0.5 of its height, so it looks at a copy this tall.
constexpr int kDetectHeight = 320;
GreyPicture DetectGrey(const Grey& grey, double measureScale) {
  GreyPicture out;
  const double up = static_cast<double>(kDetectHeight) / grey.height;
  out.height = kDetectHeight;
  out.width = std::max(1, static_cast<int>(std::lround(grey.width * up)));
  out.scale = up * measureScale;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const double sy = std::clamp((y + 0.5) / up - 0.5, 0.0, grey.height - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, grey.height - 1);
    const double fy = sy - y0;
    for (int x = 0; x < out.width; ++x) {
      const double sx = std::clamp((x + 0.5) / up - 0.5, 0.0, grey.width - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, grey.width - 1);
      const double fx = sx - x0;
      const double v = (1 - fy) * ((1 - fx) * grey.At(x0, y0) + fx * grey.At(x1, y0)) +
                       fy * ((1 - fx) * grey.At(x0, y1) + fx * grey.At(x1, y1));
      out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

struct Box {
  int left, top, right, bottom;  // right and bottom excluded
};

Box Clip(const Grey& g, double left, double top, double right, double bottom, int margin) {
  const auto to = [](double v, int low, int high) { return std::clamp(static_cast<int>(std::lround(v)), low, high); };
  return {to(left, margin, g.width - margin), to(top, margin, g.height - margin), to(right, margin, g.width - margin),
          to(bottom, margin, g.height - margin)};
}

// Sobel magnitude, |gx| + |gy| over 8, in grey levels a pixel.
float Gradient(const Grey& g, int x, int y) {
  const float gx = (g.At(x + 1, y - 1) + 2 * g.At(x + 1, y) + g.At(x + 1, y + 1)) -
                   (g.At(x - 1, y - 1) + 2 * g.At(x - 1, y) + g.At(x - 1, y + 1));
  const float gy = (g.At(x - 1, y + 1) + 2 * g.At(x, y + 1) + g.At(x + 1, y + 1)) -
                   (g.At(x - 1, y - 1) + 2 * g.At(x, y - 1) + g.At(x + 1, y - 1));
  return (std::abs(gx) + std::abs(gy)) / 8;
}

// A strong edge: a step of this many grey levels a pixel, as a flag's
// stripe or a door frame makes; a plain backdrop's shading and JPEG's
// noise stay far below.
constexpr float kStrongEdge = 12;

// The colour of the measuring copy's pixel (x, y): its block's first
// photo pixel, B, G, R. Colour needs no more than that.
const uint8_t* ColourAt(const Picture& photo, int factor, int x, int y) {
  return &photo.pixels[(static_cast<size_t>(y) * factor * photo.width + static_cast<size_t>(x) * factor) * 4];
}

// Two colours this far apart (the sum over B, G, R) are not one backdrop's
// shading: a red blob, a blue streak, a chair's leg.
constexpr int kSpeckDistance = 60;

struct BandSums {
  std::vector<float> gradients;
  std::vector<uint8_t> colours;  // B, G, R of each pixel
  double light = 0, light2 = 0;
  long edges = 0, count = 0;
  void Add(const Picture& photo, int factor, const Grey& g, const Box& b) {
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) {
        const float m = Gradient(g, x, y);
        gradients.push_back(m);
        edges += m >= kStrongEdge;
        const double v = g.At(x, y);
        light += v, light2 += v * v;
        const uint8_t* c = ColourAt(photo, factor, x, y);
        colours.insert(colours.end(), c, c + 3);
        ++count;
      }
  }
  double Spread() const {
    const double mean = light / count;
    return std::sqrt(std::max(0.0, light2 / count - mean * mean));
  }
  // The share of pixels far from the band's median colour.
  double Specks() const {
    if (count == 0) return 0;
    int histogram[3][256] = {};
    for (size_t i = 0; i < colours.size(); i += 3)
      for (int c = 0; c < 3; ++c) ++histogram[c][colours[i + c]];
    int median[3];
    for (int c = 0; c < 3; ++c) {
      long seen = 0;
      median[c] = 0;
      while ((seen += histogram[c][median[c]]) <= count / 2) ++median[c];
    }
    long far = 0;
    for (size_t i = 0; i < colours.size(); i += 3)
      far += std::abs(colours[i] - median[0]) + std::abs(colours[i + 1] - median[1]) +
                 std::abs(colours[i + 2] - median[2]) >
             kSpeckDistance;
    return static_cast<double>(far) / count;
  }
  // The median: the edge of the hair, which the band cannot keep out
  // wholly, moves it little.
  double Texture() {
    auto middle = gradients.begin() + static_cast<std::ptrdiff_t>(gradients.size() / 2);
    std::nth_element(gradients.begin(), middle, gradients.end());
    return *middle;
  }
};

}  // namespace

std::string_view PhotoFaultText(PhotoFault fault) {
  switch (fault) {
    case PhotoFault::kNoFace: return "未检出人脸";
    case PhotoFault::kSeveralFaces: return "多张人脸";
    case PhotoFault::kHeadTooLarge: return "头部偏大";
    case PhotoFault::kHeadTooSmall: return "头部偏小";
    case PhotoFault::kHeadTooHigh: return "头部偏上";
    case PhotoFault::kHeadTooLow: return "头部偏下";
    case PhotoFault::kHeadOffCentre: return "头部不居中";
    case PhotoFault::kHeadTilted: return "头部倾斜";
    case PhotoFault::kBusyBackground: return "背景不纯";
    case PhotoFault::kBackgroundSpecks: return "背景有杂色";
    case PhotoFault::kDarkBackground: return "背景偏暗";
    case PhotoFault::kBlurred: return "模糊";
    case PhotoFault::kDark: return "偏暗";
    case PhotoFault::kOverexposed: return "过曝";
    case PhotoFault::kColourCast: return "偏色";
    case PhotoFault::kBlackAndWhite: return "黑白照片";
    case PhotoFault::kLowResolution: return "分辨率不足";
    case PhotoFault::kWrongSize: return "尺寸不符";
    case PhotoFault::kUnreadable: return "无法读取";
  }
  return {};
}

std::span<const PhotoRule> PhotoRules() { return kRules; }

namespace {
constexpr std::string_view kPassedText = "通过";
}

std::string PhotoVerdict::Text() const {
  if (faults.empty()) return std::string(kPassedText);
  std::string text;
  for (PhotoFault fault : faults) {
    if (!text.empty()) text += "、";
    text += PhotoFaultText(fault);
  }
  return text;
}

bool HasFindings(std::string_view checkText) { return !checkText.empty() && !checkText.starts_with(kPassedText); }

SkinArea SkinOf(const Face& face) {
  const double ed = std::hypot(face.rightEye.x - face.leftEye.x, face.rightEye.y - face.leftEye.y);
  const double eyeY = (face.leftEye.y + face.rightEye.y) / 2;
  return {face.leftEye.x + 0.1 * ed, eyeY + 0.2 * ed, face.rightEye.x - 0.1 * ed, eyeY + 1.2 * ed};
}

namespace {

double Colourfulness(const Picture& photo, const Grey& grey, int factor) {
  double sum = 0;
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x) {
      const uint8_t* c = ColourAt(photo, factor, x, y);
      sum += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    }
  return sum / std::max(1, grey.width * grey.height);
}

// Whether a face found on the photo is the one `known` describes: its
// middle within a quarter of its width, and much its size. A file changed
// by another program after its note was written fails this.
bool SameFace(const Face& found, const Face& known) {
  const double width = found.Width();
  const double dx = (found.left + found.right - known.left - known.right) / 2;
  const double dy = (found.top + found.bottom - known.top - known.bottom) / 2;
  const double ratio = known.Width() / std::max(width, 1.0);
  return std::hypot(dx, dy) <= 0.25 * width && ratio >= 0.75 && ratio <= 1.33;
}

void MeasureHead(const Picture& photo, const Grey& grey, int factor, const Face& face, PhotoMeasures& m) {
  const double w = photo.width, h = photo.height;
  const HeadEstimate head = EstimateHead(face);
  const double dx = face.rightEye.x - face.leftEye.x, dy = face.rightEye.y - face.leftEye.y;
  const double eyes = std::hypot(dx, dy);
  m.headHeight = std::hypot(head.chin.x - head.crown.x, head.chin.y - head.crown.y) / h;
  m.crown = head.crown.y / h;
  m.eyeLine = head.eyes.y / h;
  m.centreOffset = std::abs(head.CentreX() - w / 2) / w;
  m.tiltDegrees = std::abs(std::atan2(dy, dx)) * 180 / kPi;

  // From here on in the measuring copy's pixels.
  const double f = factor;
  const double ed = eyes / f, cx = head.CentreX() / f, crown = head.crown.y / f, eyeY = head.eyes.y / f;
  // Hair stands out past the ears and above the crown, which is placed
  // from the eyes: a full bob reaches some 1.8 eye distances from the
  // middle and a quarter above.
  // On a narrow photo (120 x 160) that leaves nothing beside the head, and
  // the background is not judged: an outer strip taken anyway held the
  // hair, which measured as busy as a brick wall.
  const double halfHead = head.width / f / 2 + 0.6 * ed;
  // The background band: above the crown (less a little hair) across the
  // whole width, and beside the head from the crown down to the eyes;
  // lower down, shoulders and long hair are no background.
  BandSums band;
  band.Add(photo, factor, grey, Clip(grey, 0, 0, grey.width, crown - 0.45 * ed, 2));
  band.Add(photo, factor, grey, Clip(grey, 0, crown, cx - halfHead, eyeY, 2));
  band.Add(photo, factor, grey, Clip(grey, cx + halfHead, crown, grey.width, eyeY, 2));
  // Too little to judge (a head filling the photo): the size rules speak.
  if (band.count >= 0.01 * grey.width * grey.height && band.count >= 50) {
    m.backgroundTexture = band.Texture();
    m.backgroundEdges = static_cast<double>(band.edges) / band.count;
    m.backgroundLight = band.light / band.count;
    m.backgroundSpread = band.Spread();
    // Specks are looked for in a plain background; a busy one is that.
    if (*m.backgroundSpread <= kBusySpread) m.backgroundSpecks = band.Specks();
  }

  // The face: eyes, nose and mouth, where focus shows.
  const double lx = face.leftEye.x / f, rx = face.rightEye.x / f;
  const Box region = Clip(grey, lx - 0.5 * ed, eyeY - 0.4 * ed, rx + 0.5 * ed, eyeY + 1.4 * ed, 1);
  double sum = 0, sum2 = 0, lap = 0, lap2 = 0;
  long n = 0;
  for (int y = region.top; y < region.bottom; ++y)
    for (int x = region.left; x < region.right; ++x) {
      const double v = grey.At(x, y);
      const double l = 4 * v - grey.At(x - 1, y) - grey.At(x + 1, y) - grey.At(x, y - 1) - grey.At(x, y + 1);
      sum += v, sum2 += v * v, lap += l, lap2 += l * l, ++n;
    }
  if (n >= 25) {
    const double spread = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
    const double lapSpread = std::sqrt(std::max(0.0, lap2 / n - (lap / n) * (lap / n)));
    // Relative to the face's own contrast, so that a dark face is not
    // taken for a blurred one.
    m.sharpness = lapSpread / std::max(spread, 4.0);
  }
  // Skin: between the eyes down to the mouth.
  const SkinArea area = SkinOf(face);
  const Box skin = Clip(grey, area.left / f, area.top / f, area.right / f, area.bottom / f, 0);
  double light = 0, blue = 0, green = 0, red = 0;
  long clipped = 0, count = 0;
  for (int y = skin.top; y < skin.bottom; ++y)
    for (int x = skin.left; x < skin.right; ++x) {
      const double v = grey.At(x, y);
      light += v, clipped += v >= 250, ++count;
      const uint8_t* c = ColourAt(photo, factor, x, y);
      blue += c[0], green += c[1], red += c[2];
    }
  if (count > 0) {
    m.faceLight = light / count;
    m.faceClipped = static_cast<double>(clipped) / count;
    const double lit = std::max(light, 1.0);
    m.faceWarmth = ((red + green) / 2 - blue) / lit;
    m.faceRedness = (red - green) / lit;
  }
}

}  // namespace

PhotoVerdict CheckPhoto(const Picture& photo, int expectedWidth, int expectedHeight, const FaceFinder& finder,
                        const PhotoSource& source) {
  PhotoVerdict verdict;
  PhotoMeasures& m = verdict.measures;
  m.wrongSize = photo.width != expectedWidth || photo.height != expectedHeight;
  if (source.scale > 0) m.upscale = source.scale;
  if (MayHoldAPerson(photo)) {
    int factor = 1;
    const Grey grey = MeasureGrey(photo, factor);
    const FaceChoice choice = ChooseFace(finder.Find(DetectGrey(grey, 1.0 / factor)));
    m.realFaces = choice.outcome == FramingOutcome::kNoFace ? 0 : choice.outcome == FramingOutcome::kSeveralFaces ? 2 : 1;
    if (m.realFaces == 1) {
      verdict.face = source.face && SameFace(choice.face, *source.face) ? *source.face : choice.face;
      MeasureHead(photo, grey, factor, *verdict.face, m);
    }
    m.colourfulness = Colourfulness(photo, grey, factor);
    if (*m.colourfulness < kGreySpread) m.faceWarmth.reset(), m.faceRedness.reset();
  }
  for (const PhotoRule& rule : kRules) {
    bool fails = false;
    if (rule.measure) {
      const std::optional<double>& value = m.*rule.measure;
      fails = value && (*value < rule.low || *value > rule.high);
    } else if (rule.fault == PhotoFault::kNoFace) {
      fails = m.realFaces == 0;
    } else if (rule.fault == PhotoFault::kSeveralFaces) {
      fails = m.realFaces > 1;
    } else if (rule.fault == PhotoFault::kWrongSize) {
      fails = m.wrongSize;
    }
    if (fails && (verdict.faults.empty() || verdict.faults.back() != rule.fault)) verdict.faults.push_back(rule.fault);
  }
  return verdict;
}

namespace {

// The note is one comment of lines, each headed by its tag.
constexpr std::string_view kNoteTag = "照片检查：", kFaceTag = "人脸：";
constexpr PhotoFault kSourceFaults[] = {PhotoFault::kBlurred, PhotoFault::kLowResolution};

// The face's box, eyes and nose, in the photo's pixels, a tenth of a pixel
// being finer than any detector.
std::string FaceLine(const Face& face) {
  char text[160];
  std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f", face.left, face.top, face.right,
                face.bottom, face.leftEye.x, face.leftEye.y, face.rightEye.x, face.rightEye.y, face.nose.x,
                face.nose.y);
  return std::string(kFaceTag) + text;
}

std::optional<Face> ParseFaceLine(std::string_view line) {
  Face face;
  const std::string numbers(line.substr(kFaceTag.size()));
  if (std::sscanf(numbers.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &face.left, &face.top, &face.right,
                  &face.bottom, &face.leftEye.x, &face.leftEye.y, &face.rightEye.x, &face.rightEye.y, &face.nose.x,
                  &face.nose.y) != 10)
    return std::nullopt;
  face.real = true;
  return face;
}

struct Note {
  std::vector<PhotoFault> faults;
  std::optional<Face> face;
};

// What a photo's note says: the JPEG's COM markers before its scan.
Note ReadNote(std::span<const uint8_t> bytes) {
  Note note;
  ForEachJpegSegment(bytes, [&](const JpegSegment& segment) {
    if (segment.marker != 0xFE) return true;
    std::string_view body(reinterpret_cast<const char*>(segment.body.data()), segment.body.size());
    while (!body.empty()) {
      const size_t end = std::min(body.find('\n'), body.size());
      const std::string_view line = body.substr(0, end);
      body.remove_prefix(std::min(end + 1, body.size()));
      if (line.starts_with(kNoteTag)) {
        for (PhotoFault fault : kSourceFaults)
          if (line.find(PhotoFaultText(fault), kNoteTag.size()) != std::string_view::npos) note.faults.push_back(fault);
      } else if (line.starts_with(kFaceTag)) {
        note.face = ParseFaceLine(line);
      }
    }
    return true;
  });
  return note;
}

}  // namespace

std::string SourceNote(const PhotoVerdict& atSave) {
  std::string faults;
  for (PhotoFault fault : atSave.faults) {
    if (std::find(std::begin(kSourceFaults), std::end(kSourceFaults), fault) == std::end(kSourceFaults)) continue;
    faults += faults.empty() ? std::string(kNoteTag) : "、";
    faults += PhotoFaultText(fault);
  }
  const std::string face = atSave.face ? FaceLine(*atSave.face) : std::string();
  return faults + (faults.empty() || face.empty() ? "" : "\n") + face;
}

PhotoVerdict CheckPhotoFile(std::span<const uint8_t> bytes, int expectedWidth, int expectedHeight,
                            const FaceFinder& finder) {
  // The registry takes JPEGs only: a PNG copied under the student's name
  // is as unreadable to it as a text file. A truncated JPEG decodes with
  // warnings; the loader calls that damaged.
  const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  const PictureResult read = jpeg ? ReadPicture(bytes) : PictureResult(std::nullopt);
  if (!read.picture) {
    PhotoVerdict verdict;
    verdict.faults.push_back(PhotoFault::kUnreadable);
    return verdict;
  }
  const Note note = ReadNote(bytes);
  PhotoVerdict verdict = CheckPhoto(*read.picture, expectedWidth, expectedHeight, finder, {.face = note.face});
  const std::vector<PhotoFault>& noted = note.faults;
  if (noted.empty()) return verdict;
  // In table order, each once.
  std::vector<PhotoFault> faults;
  for (const PhotoRule& rule : kRules) {
    const bool has = std::find(verdict.faults.begin(), verdict.faults.end(), rule.fault) != verdict.faults.end() ||
                     std::find(noted.begin(), noted.end(), rule.fault) != noted.end();
    if (has && std::find(faults.begin(), faults.end(), rule.fault) == faults.end()) faults.push_back(rule.fault);
  }
  // 无法读取 has no row; it never comes with a note.
  verdict.faults = std::move(faults);
  return verdict;
}

std::string DescribeMeasures(const PhotoMeasures& m) {
  std::string text = "faces " + std::to_string(m.realFaces);
  const struct {
    const char* name;
    std::optional<double> PhotoMeasures::*value;
  } fields[] = {{"head", &PhotoMeasures::headHeight},
                {"crown", &PhotoMeasures::crown},
                {"eyes", &PhotoMeasures::eyeLine},
                {"off", &PhotoMeasures::centreOffset},
                {"tilt", &PhotoMeasures::tiltDegrees},
                {"bgtex", &PhotoMeasures::backgroundTexture},
                {"bgedge", &PhotoMeasures::backgroundEdges},
                {"bglight", &PhotoMeasures::backgroundLight},
                {"sharp", &PhotoMeasures::sharpness},
                {"light", &PhotoMeasures::faceLight},
                {"clip", &PhotoMeasures::faceClipped},
                {"up", &PhotoMeasures::upscale},
                {"bgspread", &PhotoMeasures::backgroundSpread},
                {"specks", &PhotoMeasures::backgroundSpecks},
                {"warm", &PhotoMeasures::faceWarmth},
                {"red", &PhotoMeasures::faceRedness},
                {"colour", &PhotoMeasures::colourfulness}};
  for (const auto& field : fields) {
    const std::optional<double>& v = m.*field.value;
    if (!v) continue;
    char number[32];
    std::snprintf(number, sizeof number, " %s %.3f", field.name, *v);
    text += number;
  }
  return text;
}

}  // namespace xj
