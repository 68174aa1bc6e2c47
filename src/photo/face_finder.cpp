#include "photo/face_finder.h"

#include "photo/picture_turn.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <stdexcept>
#include <streambuf>

namespace xj {
namespace {

// Reads the model where it lies, without copying it into a string.
class MemoryBuffer : public std::streambuf {
 public:
  explicit MemoryBuffer(std::span<const uint8_t> bytes) {
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    setg(begin, begin, begin + bytes.size());
  }
};

constexpr double kPi = 3.14159265358979323846;

// Detections scoring down to this are kept and judged; the detector's own
// threshold is 0.
constexpr double kAdjustThreshold = -0.4;
// A real face scores at least the detector's own threshold; what scores
// less and still has plausible landmarks is mostly a badge or a pattern.
constexpr double kMinRealScore = 0.0;

PointF Mean(const dlib::point& a, const dlib::point& b) { return {(a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0}; }

}  // namespace

GreyPicture ReduceToGrey(const Picture& picture, int maxSide) {
  GreyPicture grey;
  const int longer = std::max(picture.width, picture.height);
  const int factor = std::max(1, (longer + maxSide - 1) / std::max(1, maxSide));
  grey.width = picture.width / factor;
  grey.height = picture.height / factor;
  grey.scale = 1.0 / factor;
  grey.pixels.resize(static_cast<size_t>(grey.width) * grey.height);
  std::vector<uint32_t> sums(grey.width);
  const uint32_t area = static_cast<uint32_t>(factor) * factor;
  for (int y = 0; y < grey.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int dy = 0; dy < factor; ++dy) {
      const uint8_t* row = &picture.pixels[static_cast<size_t>(y * factor + dy) * picture.width * 4];
      for (int x = 0; x < grey.width; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * factor * 4;
        uint32_t sum = 0;
        for (int dx = 0; dx < factor; ++dx, p += 4) sum += p[0] * 29u + p[1] * 150u + p[2] * 77u;
        sums[x] += sum;
      }
    }
    uint8_t* out = &grey.pixels[static_cast<size_t>(y) * grey.width];
    for (int x = 0; x < grey.width; ++x) out[x] = static_cast<uint8_t>((sums[x] / area + 128) >> 8);
  }
  return grey;
}

GreyPicture TurnGrey(const GreyPicture& grey, int quarters, int pictureWidth, int pictureHeight) {
  GreyPicture turned;
  const bool across = NormalQuarters(quarters) % 2 == 1;
  turned.width = across ? grey.height : grey.width;
  turned.height = across ? grey.width : grey.height;
  turned.scale = grey.scale;
  turned.pixels.resize(grey.pixels.size());
  TurnPixels(grey.pixels.data(), grey.width, grey.height, 1, turned.pixels.data(), quarters);
  // The part of the picture the copy covers, turned with the picture.
  const double factor = 1 / grey.scale;
  const TurnedPoint a = TurnPoint(grey.originX, grey.originY, pictureWidth, pictureHeight, quarters);
  const TurnedPoint b = TurnPoint(grey.originX + grey.width * factor, grey.originY + grey.height * factor,
                                  pictureWidth, pictureHeight, quarters);
  turned.originX = std::min(a.x, b.x);
  turned.originY = std::min(a.y, b.y);
  return turned;
}

bool LooksLikeRealFace(const Face& face) {
  const double width = face.Width();
  if (width <= 0) return false;
  const double dx = face.rightEye.x - face.leftEye.x;
  const double dy = face.rightEye.y - face.leftEye.y;
  const double eyes = std::hypot(dx, dy);
  // Eye centres lie about 0.4 of the box apart on a frontal face, less on
  // a turned one; a collapsed or sprawling set of points is no face.
  if (eyes < 0.25 * width || eyes > 0.6 * width) return false;
  // Level within 20 degrees: the detector finds faces tilted that much
  // at most, so a steeper eye line is a misplaced set of points.
  if (std::abs(std::atan2(dy, dx)) > 20 * kPi / 180) return false;
  // The nose lies below the eye line by about 0.6 to 1.2 eye distances
  // and between the eyes, along the face's own axes.
  const double ux = dx / eyes, uy = dy / eyes;
  const double mx = (face.leftEye.x + face.rightEye.x) / 2, my = (face.leftEye.y + face.rightEye.y) / 2;
  const double along = ((face.nose.x - mx) * ux + (face.nose.y - my) * uy) / eyes;
  const double down = (-(face.nose.x - mx) * uy + (face.nose.y - my) * ux) / eyes;
  if (down < 0.45 || down > 1.3) return false;
  if (std::abs(along) > 0.35) return false;
  return face.score >= kMinRealScore;
}

namespace {

// The second look, at twice the size, needs only the finer levels of the
// detector's pyramid: from the fifth level on (each 5/6 of the last) it
// sees what the first look already saw.
constexpr unsigned long kSecondLookLevels = 4;

dlib::frontal_face_detector FinerLevelsOnly(const dlib::frontal_face_detector& detector) {
  dlib::frontal_face_detector::image_scanner_type scanner;
  scanner.copy_configuration(detector.get_scanner());
  scanner.set_max_pyramid_levels(kSecondLookLevels);
  std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
  for (unsigned long i = 0; i < detector.num_detectors(); ++i) weights.push_back(detector.get_w(i));
  return dlib::frontal_face_detector(scanner, detector.get_overlap_tester(), weights);
}

}  // namespace

struct FaceFinder::Impl {
  mutable dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  mutable dlib::frontal_face_detector finerLevels = FinerLevelsOnly(detector);
  dlib::shape_predictor predictor;
};

FaceFinder::FaceFinder(std::span<const uint8_t> model) : impl_(std::make_unique<Impl>()) {
  MemoryBuffer buffer(model);
  std::istream in(&buffer);
  try {
    dlib::deserialize(impl_->predictor, in);
  } catch (const dlib::serialization_error& e) {
    throw std::runtime_error(e.what());
  }
  if (impl_->predictor.num_parts() != 5) throw std::runtime_error("not a 5-point landmark model");
}

FaceFinder::~FaceFinder() = default;

namespace {
bool AnyReal(const std::vector<Face>& faces) {
  return std::any_of(faces.begin(), faces.end(), [](const Face& f) { return f.real; });
}
}  // namespace

FaceFinder::Upright FaceFinder::FindUpright(const Picture& picture) const {
  const GreyPicture grey = ReduceToGrey(picture, kDetectSide);
  Upright upright{0, Find(grey)};
  if (AnyReal(upright.faces)) return upright;
  Upright turned;
  int turnsWithFace = 0;
  for (int quarters : {1, 3}) {
    std::vector<Face> faces = Find(TurnGrey(grey, quarters, picture.width, picture.height));
    if (AnyReal(faces)) {
      ++turnsWithFace;
      turned = {quarters, std::move(faces)};
    }
  }
  if (turnsWithFace == 1) return turned;
  if (std::max(picture.width, picture.height) > kDetectSide) upright.faces = FindSmall(picture);
  return upright;
}

std::vector<Face> FaceFinder::Find(const Picture& picture) const {
  std::vector<Face> faces = Find(ReduceToGrey(picture, kDetectSide));
  // A face small in the frame may be below the detector's least size in
  // the reduced copy: look once more at twice the size.
  const bool found = std::any_of(faces.begin(), faces.end(), [](const Face& f) { return f.real; });
  if (!found && std::max(picture.width, picture.height) > kDetectSide) faces = FindSmall(picture);
  return faces;
}

namespace {

dlib::array2d<unsigned char> DlibImage(const GreyPicture& grey) {
  dlib::array2d<unsigned char> image(grey.height, grey.width);
  for (int y = 0; y < grey.height; ++y)
    std::copy_n(&grey.pixels[static_cast<size_t>(y) * grey.width], grey.width, &image[y][0]);
  return image;
}

Face Landmarks(const dlib::shape_predictor& predictor, const dlib::array2d<unsigned char>& image,
               const dlib::rectangle& box, const GreyPicture& grey) {
  const double scale = grey.scale;
  const dlib::full_object_detection shape = predictor(image, box);
  const double back = 1.0 / scale;
  const double ox = grey.originX, oy = grey.originY;
  const auto up = [=](PointF p) { return PointF{ox + (p.x + 0.5) * back, oy + (p.y + 0.5) * back}; };
  // Two corners for each eye, then under the nose.
  PointF a = Mean(shape.part(0), shape.part(1));
  PointF b = Mean(shape.part(2), shape.part(3));
  if (a.x > b.x) std::swap(a, b);
  Face face;
  face.left = ox + box.left() * back;
  face.top = oy + box.top() * back;
  face.right = ox + (box.right() + 1) * back;
  face.bottom = oy + (box.bottom() + 1) * back;
  face.leftEye = up(a);
  face.rightEye = up(b);
  face.nose = up(PointF{static_cast<double>(shape.part(4).x()), static_cast<double>(shape.part(4).y())});
  return face;
}

}  // namespace

std::vector<Face> FaceFinder::Find(const GreyPicture& grey) const { return Detect(grey, false); }

std::vector<Face> FaceFinder::Detect(const GreyPicture& grey, bool finerLevelsOnly) const {
  std::vector<Face> faces;
  if (grey.width < 20 || grey.height < 20) return faces;
  const dlib::array2d<unsigned char> image = DlibImage(grey);
  std::vector<dlib::rect_detection> detections;
  (finerLevelsOnly ? impl_->finerLevels : impl_->detector)(image, detections, kAdjustThreshold);
  std::sort(detections.begin(), detections.end(),
            [](const auto& a, const auto& b) { return a.detection_confidence > b.detection_confidence; });
  for (const auto& detection : detections) {
    Face face = Landmarks(impl_->predictor, image, detection.rect, grey);
    face.score = detection.detection_confidence;
    face.real = LooksLikeRealFace(face);
    faces.push_back(face);
  }
  return faces;
}

std::vector<Face> FaceFinder::FindSmall(const Picture& picture) const {
  // Callers look only when the picture is larger than the first look's
  // copy, so this copy is between one and two times that one's size.
  return Detect(ReduceToGrey(picture, 2 * kDetectSide), true);
}

Face FaceFinder::FaceAt(const GreyPicture& grey, int left, int top, int right, int bottom) const {
  return Landmarks(impl_->predictor, DlibImage(grey), dlib::rectangle(left, top, right - 1, bottom - 1), grey);
}

}  // namespace xj
