// 底色 on a 12-megapixel phone photo, the way the preview takes one: the
// JPEG decoded, the face found (自动取景), the picture shown and placed;
// then, with a colour, the person found and laid on it and the preview
// redrawn. Prints the time without and the time added by 底色, split into
// its steps, a drag step on each picture, what 修正 adds at most (its
// plan, and a turn with a gain a channel, the most it ever does), and the
// peak memory. The photo
// is the room portrait of the backdrop fixtures enlarged to 3024 x 4032.
//
//   backdrop_bench FIXTURE_FOLDER FACE_MODEL SEGMENTATION_MODEL
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "base/file_io.h"
#include "photo/backdrop.h"
#include "photo/crop_canvas.h"
#include "photo/face_finder.h"
#include "photo/face_framing.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_fixes.h"
#include "photo/picture.h"
#include "process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int kWidth = 3024, kHeight = 4032, kRuns = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::optional<std::string> PhonePortrait(const std::string& fixtures) {
  const auto small = xj::LoadPictureFile(xj::JoinPath(fixtures, "backdrop/on_room.jpg"));
  if (!small) return std::nullopt;
  xj::PixelCanvas canvas(kWidth, kHeight, xj::Bgr{0, 0, 0});
  std::vector<uint8_t> block(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      std::copy_n(&small->pixels[(static_cast<size_t>(y * small->height / kHeight) * small->width +
                                  x * small->width / kWidth) * 4],
                  4, &block[(static_cast<size_t>(y) * kWidth + x) * 4]);
  canvas.Paste(block.data(), kWidth, kHeight, static_cast<size_t>(kWidth) * 4, 0, 0);
  return xj::EncodeJpeg(canvas, 92);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: backdrop_bench FIXTURE_FOLDER FACE_MODEL SEGMENTATION_MODEL\n");
    return 2;
  }
  const auto faceModel = xj::ReadFileBytes(argv[2]);
  const auto segmentationModel = xj::ReadFileBytes(argv[3]);
  const auto jpeg = PhonePortrait(argv[1]);
  if (!faceModel || !segmentationModel || !jpeg) {
    std::fprintf(stderr, "cannot read the models or the fixture\n");
    return 1;
  }
  const auto bytes = [](const std::string& s) { return std::span{reinterpret_cast<const uint8_t*>(s.data()), s.size()}; };
  const xj::FaceFinder finder(bytes(*faceModel));
  const xj::PersonSegmenter segmenter(bytes(*segmentationModel));
  // As the program does when it starts with a colour set.
  segmenter.WarmUp();
  const xj::Bgr lightBlue = *xj::BackdropColourNamed("淡蓝");

  std::vector<double> decode, frame, reduce, segment, refine, lay, redraw, dragPlain, dragLaid, plan, mend;
  xj::MatteVerdict verdict = xj::MatteVerdict::kNoPerson;
  // As the program does, the previous photo's own pixels are laid over
  // for the next one.
  std::optional<xj::Picture> previous;
  // 修正 too builds in the last photo's block, or for the first photo in
  // one made while its faces are found.
  xj::Picture mendSpare;
  double firstAdded = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto at = Clock::now();
    std::optional<xj::Picture> picture = xj::DecodePicture(bytes(*jpeg));
    decode.push_back(Ms(at));
    if (!picture) return 1;

    // The first photo's memory is made while its faces are found.
    std::future<xj::Picture> ahead, mendAhead;
    if (!previous) ahead = xj::PictureMemoryAhead(picture->pixels.size());
    if (run == 0) mendAhead = xj::PictureMemoryAhead(picture->pixels.size());
    at = Clock::now();
    xj::CropCanvas canvas(480, 640);
    const xj::FaceFinder::Upright found = finder.FindUpright(*picture);
    canvas.ShowPicture(*picture, false, false);
    const xj::Framing framing = xj::FrameFaces(found.faces, picture->width, picture->height, 480, 640);
    canvas.Place(framing.zoom, framing.offsetX, framing.offsetY);
    frame.push_back(Ms(at));

    const auto dragStep = [&] {
      canvas.PressLeft(100, 100);
      const auto step = Clock::now();
      canvas.MoveMouse(103, 102);
      const double ms = Ms(step);
      canvas.MoveMouse(100, 100);
      canvas.ReleaseLeft();
      return ms;
    };
    dragPlain.push_back(dragStep());

    if (const xj::FaceChoice choice = xj::ChooseFace(found.faces); choice.outcome == xj::FramingOutcome::kFramed) {
      at = Clock::now();
      xj::PhotoFixes fixes = xj::PlanFixes(*picture, choice.face);
      plan.push_back(Ms(at));
      fixes.upright = fixes.colour = true;
      fixes.turnDegrees = 8;
      fixes.pivot = choice.face.nose;
      fixes.gains = {1.2, 1.0, 0.9};
      std::vector<xj::Face> faces = found.faces;
      at = Clock::now();
      xj::Picture mended =
          xj::ApplyFixes(*picture, fixes, faces, mendAhead.valid() ? mendAhead.get() : std::move(mendSpare));
      mend.push_back(Ms(at));
      mendSpare = std::move(mended);
    }

    const xj::Matte matte = segmenter.Find(*picture, found.faces);
    verdict = matte.verdict;
    reduce.push_back(matte.reduceSeconds * 1000);
    segment.push_back(matte.segmentSeconds * 1000);
    refine.push_back(matte.refineSeconds * 1000);
    at = Clock::now();
    xj::Picture laid =
        xj::LayOnColour(*picture, matte, lightBlue, ahead.valid() ? ahead.get() : std::move(*previous));
    lay.push_back(Ms(at));
    at = Clock::now();
    previous = canvas.SwapPicture(std::move(laid));
    redraw.push_back(Ms(at));
    if (run == 0) firstAdded = reduce[0] + segment[0] + refine[0] + lay[0] + redraw[0];
    dragLaid.push_back(dragStep());
  }
  const double added = Median(reduce) + Median(segment) + Median(refine) + Median(lay) + Median(redraw);
  std::printf("12 MP portrait (%dx%d) to a 480x640 preview, median of %d runs; person %s\n", kWidth, kHeight, kRuns,
              verdict == xj::MatteVerdict::kPerson ? "found" : "NOT found");
  std::printf("without 底色: decode %.0f ms + faces, show, place %.0f ms = %.0f ms\n", Median(decode), Median(frame),
              Median(decode) + Median(frame));
  std::printf("added by 底色: %.0f ms = reduce %.0f + segment %.0f + refine %.0f + composite %.0f + redraw %.0f\n",
              added, Median(reduce), Median(segment), Median(refine), Median(lay), Median(redraw));
  std::printf("added by 底色 to the first photo: %.0f ms\n", firstAdded);
  std::printf("drag step: %.2f ms on the photo, %.2f ms laid on the colour\n", Median(dragPlain), Median(dragLaid));
  if (mend.size() > 1)
    std::printf(
        "修正 at most: plan %.1f ms + turn and gains %.0f ms in the last photo's block (the first photo, "
        "in a block made while its faces were found: %.0f ms)\n",
        Median(plan), Median({mend.begin() + 1, mend.end()}), mend.front());
  std::printf("peak memory %.0f MB\n", xj::bench::PeakMb());
  return verdict == xj::MatteVerdict::kPerson ? 0 : 1;
}
