#include "photo/backdrop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace xj {
namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int kModelSide = 256;

// The face's width at the work scale: about what it has in a saved photo
// (180 to 300 pixels at 480x640), so the edge is refined at the
// resolution that is saved.
constexpr double kWorkFaceWidth = 240;
// Without a face the whole picture is looked at, no longer than this.
constexpr int kWorkSideWithoutFace = 720;
// Shares of the region the person may cover and still be believed.
constexpr double kLeastPerson = 0.03, kMostPerson = 0.92;

cv::Mat Wrap(const Picture& picture) {
  return cv::Mat(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.pixels.data()));
}

const Face* StrongestRealFace(const std::vector<Face>& faces) {
  for (const Face& face : faces)
    if (face.real) return &face;
  return nullptr;
}

// Head and shoulders: well beside and above the face, down to the
// picture's foot so a photo dragged lower still shows the person whole.
cv::Rect RegionAround(const Face& face, int width, int height) {
  const double w = face.Width(), centre = (face.left + face.right) / 2;
  const int left = std::max(0, static_cast<int>(centre - 2.2 * w));
  const int right = std::min(width, static_cast<int>(std::ceil(centre + 2.2 * w)));
  const int top = std::max(0, static_cast<int>(face.top - 1.3 * w));
  return cv::Rect(left, top, right - left, height - top);
}

// Filled: holes inside the person (a dark eye, a pattern the model
// doubts) become person; islands apart from the largest body of person
// (a cup, a poster's face) become background.
cv::Mat KeepOneSolidPerson(const cv::Mat& person) {
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(person, labels, stats, centroids, 8, CV_32S);
  int largest = 0;
  for (int i = 1; i < count; ++i)
    if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = i;
  cv::Mat solid = largest != 0 ? cv::Mat(labels == largest) : cv::Mat::zeros(person.size(), CV_8U);
  // Background not reachable from the region's border is a hole.
  cv::Mat outside;
  cv::copyMakeBorder(solid, outside, 1, 1, 1, 1, cv::BORDER_CONSTANT, 0);
  cv::floodFill(outside, cv::Point(0, 0), 128);
  cv::Mat holes = outside(cv::Rect(1, 1, solid.cols, solid.rows)) == 0;
  return solid | holes;
}

// He, Sun and Tang's guided filter with a grey guide: the mask follows the
// photo's own edges (hair strands stay soft) wherever the photo has them.
cv::Mat GuidedFilter(const cv::Mat& guide, const cv::Mat& source, int radius, double eps) {
  const cv::Size box(2 * radius + 1, 2 * radius + 1);
  cv::Mat meanI, meanP, meanIP, meanII;
  cv::boxFilter(guide, meanI, CV_32F, box);
  cv::boxFilter(source, meanP, CV_32F, box);
  cv::boxFilter(guide.mul(source), meanIP, CV_32F, box);
  cv::boxFilter(guide.mul(guide), meanII, CV_32F, box);
  cv::Mat a = (meanIP - meanI.mul(meanP)) / (meanII - meanI.mul(meanI) + eps);
  cv::Mat b = meanP - a.mul(meanI);
  cv::boxFilter(a, a, CV_32F, box);
  cv::boxFilter(b, b, CV_32F, box);
  return a.mul(guide) + b;
}

MatteVerdict Judge(const cv::Mat& alpha, const cv::Rect& region, const Face* face, int pictureWidth) {
  const double share = cv::countNonZero(alpha >= 128) / static_cast<double>(alpha.total());
  if (share < kLeastPerson) return MatteVerdict::kNoPerson;
  if (share > kMostPerson) return MatteVerdict::kAllPerson;
  if (!face) return MatteVerdict::kPerson;
  // Is the head person where it meets the picture's left or right edge?
  // Then the outline is cut and its edge would be a straight line.
  // The head's upper half, hair included: below it the shoulders may run
  // out of the picture, as they do in a close portrait.
  const double scale = static_cast<double>(alpha.cols) / region.width;
  const double eyes = (face->leftEye.y + face->rightEye.y) / 2;
  const int from = std::clamp(static_cast<int>((face->top - 0.3 * face->Width() - region.y) * scale), 0, alpha.rows - 1);
  const int to = std::clamp(static_cast<int>((eyes - region.y) * scale), from + 1, alpha.rows);
  for (const bool leftSide : {true, false}) {
    if (leftSide ? region.x > 0 : region.x + region.width < pictureWidth) continue;
    const cv::Mat column = alpha(cv::Range(from, to), leftSide ? cv::Range(0, 1) : cv::Range(alpha.cols - 1, alpha.cols));
    if (cv::countNonZero(column >= 128) > (to - from) / 5) return MatteVerdict::kCutAtSides;
  }
  return MatteVerdict::kPerson;
}

}  // namespace

std::optional<Bgr> BackdropColourNamed(std::string_view name) {
  for (const BackdropChoice& choice : kBackdropChoices)
    if (choice.name == name) return choice.colour;
  return std::nullopt;
}

struct PersonSegmenter::Impl {
  mutable cv::dnn::Net net;
};

PersonSegmenter::PersonSegmenter(std::span<const uint8_t> model) : impl_(std::make_unique<Impl>()) {
  try {
    impl_->net = cv::dnn::readNetFromTFLite(reinterpret_cast<const char*>(model.data()), model.size());
  } catch (const cv::Exception& e) {
    throw std::runtime_error(e.what());
  }
  if (impl_->net.empty()) throw std::runtime_error("the segmentation model could not be read");
  impl_->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
  impl_->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
}

PersonSegmenter::~PersonSegmenter() = default;

Matte PersonSegmenter::Find(const Picture& picture, const std::vector<Face>& faces) const {
  Matte matte;
  if (picture.width <= 0 || picture.height <= 0) return matte;
  auto start = std::chrono::steady_clock::now();
  const Face* face = StrongestRealFace(faces);
  const cv::Rect region = face ? RegionAround(*face, picture.width, picture.height)
                               : cv::Rect(0, 0, picture.width, picture.height);
  const double scale =
      std::min(1.0, face ? kWorkFaceWidth / std::max(1.0, face->Width())
                         : static_cast<double>(kWorkSideWithoutFace) / std::max(region.width, region.height));
  const cv::Size work(std::max(1, static_cast<int>(std::lround(region.width * scale))),
                      std::max(1, static_cast<int>(std::lround(region.height * scale))));
  cv::Mat reduced, colour;
  cv::resize(Wrap(picture)(region), reduced, work, 0, 0, cv::INTER_AREA);
  cv::cvtColor(reduced, colour, cv::COLOR_BGRA2BGR);
  matte.reduceSeconds = Since(start);

  start = std::chrono::steady_clock::now();
  // The model wants RGB in 0..1 at 256x256, which it was trained on
  // stretched whatever the picture's shape.
  cv::Mat out;
  try {
    impl_->net.setInput(cv::dnn::blobFromImage(colour, 1.0 / 255, cv::Size(kModelSide, kModelSide), cv::Scalar(), true));
    out = impl_->net.forward();
  } catch (const cv::Exception&) {
    return matte;  // nobody found: the picture keeps its background
  }
  if (out.total() != kModelSide * kModelSide || out.depth() != CV_32F) return matte;
  cv::Mat probability(kModelSide, kModelSide, CV_32F, out.ptr<float>());
  cv::Mat soft;
  cv::resize(probability, soft, work, 0, 0, cv::INTER_LINEAR);
  matte.segmentSeconds = Since(start);

  start = std::chrono::steady_clock::now();
  const cv::Mat solid = KeepOneSolidPerson(soft >= 0.5f);
  // Where filling changed the verdict the solid mask decides; elsewhere the
  // model's own softness stays for the filter to shape.
  cv::Mat source = soft.clone();
  source.setTo(1.0f, solid & (soft < 0.5f));
  source.setTo(0.0f, ~solid & (soft >= 0.5f));
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  grey.convertTo(grey, CV_32F, 1.0 / 255);
  const int radius = std::max(2, static_cast<int>(std::lround(std::min(work.width, work.height) / 60.0)));
  cv::Mat refined = GuidedFilter(grey, source, radius, 1e-3);
  // A narrow band: what the filter leaves at 0.35 or less is background,
  // at 0.75 or more person (fewer faint remains of a busy background).
  refined = (refined - 0.35f) * 2.5f;
  cv::Mat alpha;
  refined.convertTo(alpha, CV_8U, 255);  // saturates to 0..255
  matte.verdict = Judge(alpha, region, face, picture.width);

  // The old background's colour behind the edge band: the photo averaged
  // over what is background nearby, so a tint can be taken out of a
  // half-transparent hair's colour.
  cv::Mat weight;
  alpha.convertTo(weight, CV_32F, -1.0 / 255, 1.0);
  cv::Mat colourF, weighted, spread, wsum;
  colour.convertTo(colourF, CV_32FC3);
  cv::Mat weight3;
  cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
  const cv::Size wide(6 * radius + 1, 6 * radius + 1);
  cv::boxFilter(colourF.mul(weight3), spread, CV_32F, wide);
  cv::boxFilter(weight3, wsum, CV_32F, wide);
  cv::Mat behind;
  cv::divide(spread, cv::max(wsum, 1e-3), behind);
  behind.convertTo(behind, CV_8UC3);

  matte.left = region.x;
  matte.top = region.y;
  matte.width = region.width;
  matte.height = region.height;
  matte.workWidth = work.width;
  matte.workHeight = work.height;
  matte.alpha.assign(alpha.datastart, alpha.dataend);
  matte.behind.assign(behind.datastart, behind.dataend);
  matte.refineSeconds = Since(start);
  return matte;
}

std::vector<uint8_t> OpacityOver(const Matte& matte, int width, int height) {
  std::vector<uint8_t> opacity(static_cast<size_t>(width) * height, 0);
  if (matte.alpha.empty() || matte.width <= 0 || matte.height <= 0) return opacity;
  const cv::Mat work(matte.workHeight, matte.workWidth, CV_8U, const_cast<uint8_t*>(matte.alpha.data()));
  cv::Mat whole(height, width, CV_8U, opacity.data());
  cv::resize(work, whole(cv::Rect(matte.left, matte.top, matte.width, matte.height)),
             cv::Size(matte.width, matte.height), 0, 0, cv::INTER_LINEAR);
  return opacity;
}

Picture LayOnColour(const Picture& picture, const Matte& matte, Bgr colour) {
  Picture laid;
  laid.width = picture.width;
  laid.height = picture.height;
  laid.pixels.resize(picture.pixels.size());
  const std::vector<uint8_t> opacity = OpacityOver(matte, picture.width, picture.height);
  const double toWorkX = matte.width > 0 ? static_cast<double>(matte.workWidth) / matte.width : 0;
  const double toWorkY = matte.height > 0 ? static_cast<double>(matte.workHeight) / matte.height : 0;
  const uint8_t target[3] = {colour.b, colour.g, colour.r};
  cv::parallel_for_(cv::Range(0, picture.height), [&](const cv::Range& rows) {
    for (int y = rows.start; y < rows.end; ++y) {
      const size_t rowAt = static_cast<size_t>(y) * picture.width;
      const uint8_t* a = opacity.data() + rowAt;
      const uint8_t* in = picture.pixels.data() + rowAt * 4;
      uint8_t* out = laid.pixels.data() + rowAt * 4;
      const int workY = std::clamp(static_cast<int>((y - matte.top) * toWorkY), 0, std::max(0, matte.workHeight - 1));
      const uint8_t* behindRow = matte.behind.data() + static_cast<size_t>(workY) * matte.workWidth * 3;
      for (int x = 0; x < picture.width; ++x, in += 4, out += 4) {
        const int share = a[x];
        if (share == 255) {
          std::copy_n(in, 4, out);
          continue;
        }
        out[3] = 255;
        if (share == 0) {
          std::copy_n(target, 3, out);
          continue;
        }
        // The pixel is share * person + (1 - share) * old background: the
        // person's part is kept and the old background's swapped for the
        // colour.
        const int workX = std::min(matte.workWidth - 1, static_cast<int>((x - matte.left) * toWorkX));
        const uint8_t* old = behindRow + workX * 3;
        for (int c = 0; c < 3; ++c) {
          const int person = std::clamp((in[c] * 255 - (255 - share) * old[c]) / share, 0, 255);
          out[c] = static_cast<uint8_t>((person * share + target[c] * (255 - share) + 127) / 255);
        }
      }
    }
  });
  return laid;
}

}  // namespace xj
