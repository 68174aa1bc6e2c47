#include "photo/backdrop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "base/seconds_since.h"
#include "photo/face_framing.h"
#include "photo/reused_mat_blocks.h"

namespace xj {
namespace {

constexpr int kModelSide = 256;

// The face's width at the work scale: about what it has in a saved photo
// (180 to 300 pixels at 480x640), so the edge is refined at the
// resolution that is saved.
constexpr double kWorkFaceWidth = 240;
// Without a face the whole picture is looked at, no longer than this.
constexpr int kWorkSideWithoutFace = 720;
// A person far off in a tall picture: the region is reduced further, so
// refining never costs more than this many pixels.
constexpr double kMostWorkPixels = 600000;
// A work pixel whose neighbours' opacities differ.
constexpr uint8_t kMixed = 1;
// How far (in the largest of B, G, R) an edge pixel must be from the old
// background's colour to be laid by its whole opacity.
constexpr int kHaloApart = 32;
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
  ReuseMatBlocks();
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
  if (!MayHoldAPerson(picture)) return matte;
  if (ChooseFace(faces).outcome == FramingOutcome::kSeveralFaces) {
    matte.verdict = MatteVerdict::kSeveralPeople;
    return matte;
  }
  auto start = std::chrono::steady_clock::now();
  const Face* face = StrongestRealFace(faces);
  const cv::Rect region = face ? RegionAround(*face, picture.width, picture.height)
                               : cv::Rect(0, 0, picture.width, picture.height);
  const double scale = std::min(
      {1.0, std::sqrt(kMostWorkPixels / region.area()),
       face ? kWorkFaceWidth / std::max(1.0, face->Width())
            : static_cast<double>(kWorkSideWithoutFace) / std::max(region.width, region.height)});
  const cv::Size work(std::max(1, static_cast<int>(std::lround(region.width * scale))),
                      std::max(1, static_cast<int>(std::lround(region.height * scale))));
  // Averaging areas is fast by a whole factor: first by the largest whole
  // factor (the region cut to a multiple of it, a few pixels at most),
  // then to the work size.
  cv::Mat area = Wrap(picture)(region), reduced, colour;
  if (const int whole = static_cast<int>(1 / scale); whole > 1) {
    cv::Mat shrunk;
    const cv::Size cut(region.width / whole, region.height / whole);
    cv::resize(area(cv::Rect(0, 0, cut.width * whole, cut.height * whole)), shrunk, cut, 0, 0, cv::INTER_AREA);
    area = shrunk;
  }
  cv::resize(area, reduced, work, 0, 0, cv::INTER_AREA);
  cv::cvtColor(reduced, colour, cv::COLOR_BGRA2BGR);
  matte.reduceSeconds = SecondsSince(start);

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
  matte.segmentSeconds = SecondsSince(start);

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
  // Half-laid pixels belong to the outline (hair, a soft edge). Away from
  // it the model's doubt (a helmet held before the body) would be laid as
  // a ghost: there the solid person decides, whole or not at all.
  const cv::Mat reach = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(4 * radius + 1, 4 * radius + 1));
  cv::Mat inside, near;
  cv::erode(solid, inside, reach);
  cv::dilate(solid, near, reach);
  alpha.setTo(255, inside);
  alpha.setTo(0, ~near);
  matte.verdict = Judge(alpha, region, face, picture.width);

  // The old background's colour behind the edge band: the photo averaged
  // over what is background nearby, so a tint can be taken out of a
  // half-transparent hair's colour. It changes slowly: half the work
  // scale is enough.
  cv::Mat half, halfAlpha, weight, colourF;
  cv::resize(colour, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
  cv::resize(alpha, halfAlpha, half.size(), 0, 0, cv::INTER_AREA);
  halfAlpha.convertTo(weight, CV_32F, -1.0 / 255, 1.0);
  half.convertTo(colourF, CV_32FC3);
  cv::Mat weight3, spread, wsum, behind;
  cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
  const cv::Size wide(3 * radius + 1, 3 * radius + 1);
  cv::boxFilter(colourF.mul(weight3), spread, CV_32F, wide);
  cv::boxFilter(weight3, wsum, CV_32F, wide);
  cv::divide(spread, cv::max(wsum, 1e-3), behind);
  behind.convertTo(behind, CV_8UC3);
  cv::resize(behind, behind, work, 0, 0, cv::INTER_LINEAR);

  // Where the opacity is the same all round a work pixel, every picture
  // pixel it covers has it without interpolating.
  cv::Mat least, most;
  cv::erode(alpha, least, cv::Mat());
  cv::dilate(alpha, most, cv::Mat());
  cv::Mat settled(alpha.size(), CV_8U, cv::Scalar(kMixed));
  settled.setTo(255, least == 255);
  settled.setTo(0, most == 0);

  matte.left = region.x;
  matte.top = region.y;
  matte.width = region.width;
  matte.height = region.height;
  matte.workWidth = work.width;
  matte.workHeight = work.height;
  matte.alpha.assign(alpha.datastart, alpha.dataend);
  matte.settled.assign(settled.datastart, settled.dataend);
  matte.behind.assign(behind.datastart, behind.dataend);
  matte.refineSeconds = SecondsSince(start);
  return matte;
}

void PersonSegmenter::WarmUp() const {
  // A face 240 pixels wide, as the work scale wants it, in a region large
  // enough to be reduced to kMostWorkPixels: every later region fits the
  // blocks this one leaves.
  Picture plain{1100, 1000, std::vector<uint8_t>(1100 * 1000 * 4, 160)};
  Face face;
  face.left = 430;
  face.right = 670;
  face.top = 400;
  face.bottom = 640;
  face.leftEye = {500, 480};
  face.rightEye = {600, 480};
  face.real = true;
  Find(plain, {face});
}

namespace {

// The matte's opacity at the picture's pixels, interpolated from the work
// scale as a bilinear resize would, one row at a time.
class OpacitySampler {
 public:
  explicit OpacitySampler(const Matte& m) : m_(m) {
    const double sx = static_cast<double>(m.workWidth) / m.width;
    for (int x = 0; x < m.width; ++x) {
      const double fx = std::max(0.0, (x + 0.5) * sx - 0.5);
      const int x0 = std::min(static_cast<int>(fx), m.workWidth - 1);
      x0_.push_back(x0);
      x1_.push_back(std::min(x0 + 1, m.workWidth - 1));
      wx_.push_back(static_cast<int>((fx - x0) * 256));
    }
  }
  // The opacity of row y for columns [0, width): 0 outside the region.
  void Row(int y, int width, uint8_t* out) const {
    std::fill_n(out, width, 0);
    if (y < m_.top || y >= m_.top + m_.height) return;
    const double fy = std::max(0.0, (y - m_.top + 0.5) * m_.workHeight / m_.height - 0.5);
    const int y0 = std::min(static_cast<int>(fy), m_.workHeight - 1), y1 = std::min(y0 + 1, m_.workHeight - 1);
    const int wy = static_cast<int>((fy - y0) * 256);
    const uint8_t* settled = m_.settled.data() + static_cast<size_t>(y0) * m_.workWidth;
    const uint8_t* top = m_.alpha.data() + static_cast<size_t>(y0) * m_.workWidth;
    const uint8_t* bottom = m_.alpha.data() + static_cast<size_t>(y1) * m_.workWidth;
    uint8_t* row = out + m_.left;
    for (int x = 0; x < m_.width; ++x) {
      const int x0 = x0_[x];
      if (settled[x0] != kMixed) {
        row[x] = settled[x0];
        continue;
      }
      const int x1 = x1_[x], wx = wx_[x];
      const int upper = top[x0] * (256 - wx) + top[x1] * wx, lower = bottom[x0] * (256 - wx) + bottom[x1] * wx;
      row[x] = static_cast<uint8_t>((upper * (256 - wy) + lower * wy + (1 << 15)) >> 16);
    }
  }
  // The work pixel a picture pixel falls in.
  int WorkColumn(int x) const { return x0_[x - m_.left]; }
  int WorkRow(int y) const {
    return std::clamp(static_cast<int>((y - m_.top) * static_cast<double>(m_.workHeight) / m_.height), 0,
                      m_.workHeight - 1);
  }

 private:
  const Matte& m_;
  std::vector<int> x0_, x1_, wx_;
};

bool Empty(const Matte& m) { return m.alpha.empty() || m.width <= 0 || m.height <= 0; }

}  // namespace

namespace {

// A clothes pixel this near a colour fades into it once laid: the
// distance in luma and chroma, luma counted half, since a shade of the
// same colour still blends where another colour would not.
constexpr double kNearColour = 30;
// This share of the clothes along the outline that near makes the
// shoulders' outline go.
constexpr double kFadingShare = 0.25;

double Distance(Bgr a, Bgr b) {
  const auto ycc = [](Bgr c) {
    return std::array<double, 3>{0.299 * c.r + 0.587 * c.g + 0.114 * c.b, -0.169 * c.r - 0.331 * c.g + 0.5 * c.b,
                                 0.5 * c.r - 0.419 * c.g - 0.081 * c.b};
  };
  const auto p = ycc(a), q = ycc(b);
  return std::hypot((p[0] - q[0]) / 2, p[1] - q[1], p[2] - q[2]);
}

// The share of the clothes' pixels near `colour`.
double ShareNear(const std::vector<Bgr>& clothes, Bgr colour) {
  if (clothes.empty()) return 0;
  size_t near = 0;
  for (const Bgr& c : clothes)
    if (Distance(c, colour) < kNearColour) ++near;
  return static_cast<double>(near) / static_cast<double>(clothes.size());
}

}  // namespace

std::optional<BackdropChoice> BetterBackdropFor(const Picture& picture, const Matte& matte, Bgr chosen) {
  if (matte.verdict != MatteVerdict::kPerson || Empty(matte)) return std::nullopt;
  // The person's solid pixels in the lower half of the region that lie
  // next to the background: where the clothes meet the new colour.
  const auto alpha = [&](int wx, int wy) {
    wx = std::clamp(wx, 0, matte.workWidth - 1), wy = std::clamp(wy, 0, matte.workHeight - 1);
    return matte.alpha[static_cast<size_t>(wy) * matte.workWidth + wx];
  };
  // Solid this far in (the edge itself holds some of the old background),
  // and background within this reach.
  constexpr int kInside = 2, kReach = 5;
  const auto least = [&](int wx, int wy, int d) {
    return std::min({alpha(wx - d, wy), alpha(wx + d, wy), alpha(wx, wy - d), alpha(wx, wy + d)});
  };
  std::vector<Bgr> clothes;
  for (int wy = matte.workHeight / 2; wy < matte.workHeight; ++wy)
    for (int wx = 0; wx < matte.workWidth; ++wx) {
      if (alpha(wx, wy) < 230 || least(wx, wy, kInside) < 230 || least(wx, wy, kReach) >= 25) continue;
      const int x = matte.left + (2 * wx + 1) * matte.width / (2 * matte.workWidth);
      const int y = matte.top + (2 * wy + 1) * matte.height / (2 * matte.workHeight);
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
      clothes.push_back({p[0], p[1], p[2]});
    }
  if (ShareNear(clothes, chosen) < kFadingShare) return std::nullopt;
  std::optional<BackdropChoice> best;
  double bestShare = kFadingShare;
  for (const BackdropChoice& choice : kBackdropChoices) {
    if (!choice.colour) continue;
    const double share = ShareNear(clothes, *choice.colour);
    if (share < bestShare) {
      bestShare = share;
      best = choice;
    }
  }
  return best;
}

std::vector<uint8_t> OpacityOver(const Matte& matte, int width, int height) {
  std::vector<uint8_t> opacity(static_cast<size_t>(width) * height, 0);
  if (Empty(matte)) return opacity;
  const OpacitySampler sampler(matte);
  for (int y = 0; y < height; ++y) sampler.Row(y, width, opacity.data() + static_cast<size_t>(y) * width);
  return opacity;
}

Picture LayOnColour(const Picture& picture, const Matte& matte, Bgr colour, Picture reuse) {
  Picture laid = std::move(reuse);
  laid.width = picture.width;
  laid.height = picture.height;
  laid.pixels.resize(picture.pixels.size());
  const uint8_t target[4] = {colour.b, colour.g, colour.r, 255};
  if (Empty(matte)) {  // nobody: all of it is background
    for (size_t at = 0; at < laid.pixels.size(); at += 4) std::copy_n(target, 4, &laid.pixels[at]);
    return laid;
  }
  const OpacitySampler sampler(matte);
  cv::parallel_for_(cv::Range(0, picture.height), [&](const cv::Range& rows) {
    std::vector<uint8_t> opacity(picture.width);
    for (int y = rows.start; y < rows.end; ++y) {
      sampler.Row(y, picture.width, opacity.data());
      const size_t rowAt = static_cast<size_t>(y) * picture.width * 4;
      const uint8_t* in = picture.pixels.data() + rowAt;
      uint8_t* out = laid.pixels.data() + rowAt;
      const uint8_t* behindRow = matte.behind.data() + static_cast<size_t>(sampler.WorkRow(y)) * matte.workWidth * 3;
      for (int x = 0; x < picture.width; ++x, in += 4, out += 4) {
        const int share = opacity[x];
        if (share == 255) {
          std::copy_n(in, 4, out);
        } else if (share == 0) {
          std::copy_n(target, 4, out);
        } else {
          // The pixel is share * person + (1 - share) * old background:
          // the person's part is kept and the old background's swapped for
          // the colour.
          const uint8_t* old = behindRow + sampler.WorkColumn(x) * 3;
          // A pixel of the band in the old background's own colour is
          // background the outline took in (the white wall round the hair
          // of an overexposed photo): laid by its opacity it would ring the
          // person in that colour, so it counts as person only as far as it
          // differs from it.
          const int apart = std::max({std::abs(in[0] - old[0]), std::abs(in[1] - old[1]), std::abs(in[2] - old[2])});
          const int kept = apart >= kHaloApart ? share : share * apart / kHaloApart;
          if (kept == 0) {
            std::copy_n(target, 4, out);
            continue;
          }
          for (int c = 0; c < 3; ++c) {
            const int person = std::clamp((in[c] * 255 - (255 - kept) * old[c]) / kept, 0, 255);
            out[c] = static_cast<uint8_t>((person * kept + target[c] * (255 - kept) + 127) / 255);
          }
          out[3] = 255;
        }
      }
    }
  });
  return laid;
}

std::future<Picture> PictureMemoryAhead(size_t bytes) {
  return std::async(std::launch::async, [bytes] {
    Picture memory;
    memory.pixels.resize(bytes);
    return memory;
  });
}

}  // namespace xj
