// 底色: the person found by a segmentation model and laid on a plain
// colour, as registries want it. The model runs once per picture, on the
// head-and-shoulders region at about the scale the saved photo has; the
// matte it leaves is laid on any colour without running it again.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "photo/face_finder.h"
#include "photo/picture.h"
#include "photo/pixel_canvas.h"

namespace xj {

// The choices of the drop-down list, in its order; the first keeps the
// picture's own background. A colour a school needs is one more row.
struct BackdropChoice {
  std::string_view name;
  std::optional<Bgr> colour;
};
inline constexpr BackdropChoice kBackdropChoices[] = {
    {"原背景", std::nullopt},
    {"淡蓝", Bgr{255, 197, 100}},
    {"蓝", Bgr{206, 139, 98}},
    {"白", Bgr{255, 255, 255}},
    {"红", Bgr{50, 69, 215}},
};
// The colour a stored or chosen name stands for; nullopt for 原背景 and
// for any name not in the table.
std::optional<Bgr> BackdropColourNamed(std::string_view name);

// Why a picture keeps its own background.
enum class MatteVerdict {
  kPerson,      // found: the background can be replaced
  kNoPerson,    // the model sees (almost) nobody
  kAllPerson,   // the model takes (almost) the whole region for the person
  kCutAtSides,  // the head runs into the picture's left or right edge
  // Two people or more: the outline of one would cut the other off along
  // the region's straight edge, or leave half of them as a ghost.
  kSeveralPeople,
};

// The person's outline in one picture.
struct Matte {
  MatteVerdict verdict = MatteVerdict::kNoPerson;
  // The region looked at, in the picture's pixels; outside it is
  // background.
  int left = 0, top = 0, width = 0, height = 0;
  // Opacity over the region at the work scale, 0 (background) to 255; for
  // each work pixel its opacity when all its neighbours share it, else 1;
  // and the background's own colour estimated there (B, G, R), which the
  // edge band's pixels are cleaned of.
  int workWidth = 0, workHeight = 0;
  std::vector<uint8_t> alpha;
  std::vector<uint8_t> settled;
  std::vector<uint8_t> behind;
  // Where the time went, in seconds.
  double reduceSeconds = 0, segmentSeconds = 0, refineSeconds = 0;
};

class PersonSegmenter {
 public:
  // `model` is the selfie-segmentation model (TFLite, 256x256 input).
  // Throws std::runtime_error when it cannot be read.
  explicit PersonSegmenter(std::span<const uint8_t> model);
  ~PersonSegmenter();
  PersonSegmenter(const PersonSegmenter&) = delete;
  PersonSegmenter& operator=(const PersonSegmenter&) = delete;

  // The person around the strongest real face of `faces` (found in this
  // picture's coordinates), or in the whole picture when there is none.
  // Not safe to call from two threads at once: give each thread its own.
  Matte Find(const Picture& picture, const std::vector<Face>& faces) const;
  // Runs the model once on a made-up portrait at the largest work size,
  // so the first photo finds the network's buffers and the refinement's
  // blocks made. Not at the same time as Find.
  void WarmUp() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// When the clothes would fade into `chosen`: the choice of the list the
// clothes stand out from best, to suggest instead; nullopt when they stand
// out from `chosen` itself. The clothes are the person's solid pixels in
// the lower half of the region looked at, below the face.
std::optional<BackdropChoice> BetterBackdropFor(const Picture& picture, const Matte& matte, Bgr chosen);

// The matte's opacity over a whole picture of width x height, one byte a
// pixel, rows top to bottom: 0 outside the region looked at.
std::vector<uint8_t> OpacityOver(const Matte& matte, int width, int height);

// The picture with everything the matte calls background in `colour`,
// the edge band blended and cleaned of the old background's tint. Only
// for a matte whose verdict is kPerson and that was found in `picture`.
// The result is built in `reuse`'s pixel block when it is large enough: a
// fresh block for a 12-megapixel picture costs more to touch than laying
// the colour.
Picture LayOnColour(const Picture& picture, const Matte& matte, Bgr colour, Picture reuse = {});
// A block for a picture of `bytes`, its pages faulted in on a thread of
// its own: for the first photo, which has no earlier one to be laid over,
// made while its faces are found. Not a job of the worker pool: the window
// waits for it within a second, and a class's photo check could have the
// pool's workers for minutes.
std::future<Picture> PictureMemoryAhead(size_t bytes);

}  // namespace xj
