// The batch intake's run over 50 photos of 12 megapixels (4000 x 3000
// JPEGs, a face in each): matching, then worker threads (as many as
// cores) that decode, find the face, frame, encode and save each photo
// the way the program does (temporary file, judged, moved into place).
// Prints the wall time, the time per photo split by step, and the peak
// memory. The photos are made once from the Grace Hopper portrait of the
// face fixtures and kept in FOLDER/photos; with "noface" they are made from
// the rocket picture, in which no face is found (upright or turned), and
// kept in FOLDER/photos_noface. Given the segmentation model instead, each
// photo is laid on 淡蓝 as 底色 does it. With "program" last, the run is
// the program's own: each file one job on the worker pool through
// RunBatchItem, which also checks each saved photo (no split by step).
//
//   batch_bench FIXTURE_FOLDER MODEL_FILE WORK_FOLDER [THREADS] [noface | SEGMENTATION_MODEL] [program]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "base/worker_pool.h"
#include "photo/face_finder.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_framer.h"
#include "photo/photo_rules.h"
#include "roster/batch_intake.h"
#include "roster/batch_item.h"
#include "roster/photo_store.h"

#include "process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kPhotos = 50, kWidth = 4000, kHeight = 3000;

std::string IdOf(int i) {
  char id[19];
  std::snprintf(id, sizeof id, "1101052009%08d", 1000 + i);
  return id;
}

// The portrait (or the rocket) enlarged four times (nearest pixel) on a
// plain wall, moved a little from photo to photo.
bool MakePhotos(const std::string& fixtures, const std::string& folder, const char* source) {
  const auto portrait = xj::LoadPictureFile(xj::JoinPath(fixtures, source));
  if (!portrait) return false;
  xj::EnsureDirectory(folder);
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = xj::JoinPath(folder, IdOf(i) + ".jpg");
    if (xj::FileSizeOnDisk(path)) continue;
    xj::PixelCanvas canvas(kWidth, kHeight, xj::Bgr{180, 190, 200});
    const int scale = 4, w = portrait->width * scale, h = portrait->height * scale;
    std::vector<uint8_t> block(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        std::copy_n(&portrait->pixels[(static_cast<size_t>(y / scale) * portrait->width + x / scale) * 4], 4,
                    &block[(static_cast<size_t>(y) * w + x) * 4]);
    canvas.Paste(block.data(), w, h, static_cast<size_t>(w) * 4, 900 + (i % 5) * 60, kHeight - h + (i % 3) * 40);
    const auto jpeg = xj::EncodeJpeg(canvas, 90);
    if (!jpeg || !xj::WriteNewFile(path, *jpeg)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: batch_bench FIXTURE_FOLDER MODEL_FILE WORK_FOLDER [THREADS] [noface | SEGMENTATION_MODEL]\n");
    return 2;
  }
  const bool program = std::string(argv[argc - 1]) == "program";
  if (program) --argc;
  const std::string fixtures = argv[1], work = argv[3];
  const bool noFace = argc > 5 && std::string(argv[5]) == "noface";
  const std::string photos = xj::JoinPath(work, noFace ? "photos_noface" : "photos"), run = xj::JoinPath(work, "run");
  const unsigned threads = argc > 4 && std::stoi(argv[4]) > 0 ? std::stoi(argv[4])
                                                              : std::max(1u, std::thread::hardware_concurrency());
  const auto model = xj::ReadFileBytes(argv[2]);
  const auto segmentation = argc > 5 && !noFace ? xj::ReadFileBytes(argv[5]) : std::nullopt;
  if (argc > 5 && !noFace && !segmentation) {
    std::fprintf(stderr, "cannot read the segmentation model\n");
    return 1;
  }
  if (!model || !MakePhotos(fixtures, photos, noFace ? "rocket.jpg" : "hopper.jpg")) {
    std::fprintf(stderr, "cannot read the model or make the photos\n");
    return 1;
  }
  xj::EnsureDirectory(run);
  xj::EnsureDirectory(xj::JoinPath(run, "images"));
  for (int i = 0; i < kPhotos; ++i) xj::RemoveFile(xj::PhotoPath(run, false, "", IdOf(i)));

  std::vector<xj::RosterEntry> roster;
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos; ++i) {
    roster.push_back({i, std::to_string(i + 1), "学生" + std::to_string(i + 1), IdOf(i)});
    files.push_back(IdOf(i) + ".jpg");
  }

  const auto start = Clock::now();
  std::vector<xj::BatchItem> items = xj::MatchFiles(files, roster);
  xj::BatchQueue queue(items);
  std::mutex mutex;
  double read = 0, decode = 0, detect = 0, scale = 0, backdrop = 0, encode = 0;
  std::atomic<int> saved{0};
  if (program) {
    xj::WorkerPool pool(threads);
    xj::JobGroup jobs(pool);
    const std::span<const uint8_t> face{reinterpret_cast<const uint8_t*>(model->data()), model->size()};
    for (int index; (index = queue.Take()) >= 0;)
      jobs.Post([&, index] {
        thread_local std::optional<xj::FaceFinder> finder;
        thread_local std::optional<xj::PersonSegmenter> segmenter;
        if (!finder) finder.emplace(face);
        xj::BatchRun batch{run, photos, {}, true, &*finder, std::nullopt, [](const std::string&) { return false; }};
        batch.photo.width = 154, batch.photo.height = 189, batch.photo.minimumKb = 10, batch.photo.maximumKb = 60;
        batch.photo.quality = 100;
        if (segmentation) {
          if (!segmenter)
            segmenter.emplace(std::span{reinterpret_cast<const uint8_t*>(segmentation->data()), segmentation->size()});
          batch.backdrop.emplace(xj::BackdropRequest{*segmenter, *xj::BackdropColourNamed("淡蓝")});
        }
        const xj::BatchOutcome outcome = xj::RunBatchItem(items[index], roster[items[index].student], batch);
        saved += outcome.state == xj::BatchState::kPassed;
      });
    jobs.Wait();
    std::printf("%d photos of %dx%d as 批量导入 runs them, %zu workers: %.2f s wall, %d saved and checked\n", kPhotos,
                kWidth, kHeight, pool.Workers(), Seconds(start), saved.load());
    std::printf("peak memory %.0f MB\n", xj::bench::PeakMb());
    return saved == (noFace ? 0 : kPhotos) ? 0 : 1;
  }
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      const xj::FaceFinder finder({reinterpret_cast<const uint8_t*>(model->data()), model->size()});
      std::optional<xj::PersonSegmenter> segmenter;
      std::optional<xj::BackdropRequest> lightBlue;
      if (segmentation) {
        segmenter.emplace(std::span{reinterpret_cast<const uint8_t*>(segmentation->data()), segmentation->size()});
        lightBlue.emplace(xj::BackdropRequest{*segmenter, *xj::BackdropColourNamed("淡蓝")});
      }
      for (;;) {
        int index;
        {
          std::lock_guard lock(mutex);
          index = queue.Take();
        }
        if (index < 0) return;
        const xj::RosterEntry& student = roster[items[index].student];
        auto at = Clock::now();
        const auto bytes = xj::ReadFileBytes(xj::JoinPath(photos, items[index].file));
        const double readSeconds = Seconds(at);
        if (!bytes) continue;
        xj::FramedPhoto framed =
            xj::FramePhoto({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, finder, 154, 189,
                           xj::kSchoolFraming, lightBlue);
        at = Clock::now();
        bool kept = false;
        if (framed.pixels) {
          // As the program saves: temporary file, judged, moved into place.
          const std::string target = xj::PhotoPath(run, false, student.name, student.id);
          const std::string temp = xj::TemporaryNameBeside(target);
          const auto jpeg = xj::EncodeJpeg(*framed.pixels, 100);
          const bool written = jpeg && xj::WriteNewFile(temp, *jpeg);
          const int64_t kb = xj::KilobytesFromBytes(xj::FileSizeOnDisk(temp).value_or(xj::kUnknownFileSize));
          kept = written && xj::InSizeWindow(kb, 10, 60) && xj::MoveReplacing(temp, target);
          if (!kept) xj::RemoveFile(temp);
        }
        const double encodeSeconds = Seconds(at);
        std::lock_guard lock(mutex);
        read += readSeconds;
        decode += framed.decodeSeconds;
        detect += framed.detectSeconds;
        scale += framed.scaleSeconds;
        backdrop += framed.backdropSeconds;
        encode += encodeSeconds;
        saved += kept;
        queue.Finished();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double wall = Seconds(start);
  std::printf("%d photos of %dx%d, %u threads: %.2f s wall, %d saved and judged\n", kPhotos, kWidth, kHeight, threads,
              wall, saved.load());
  std::printf("per photo (thread time): read %.0f ms, decode %.0f ms, detect+frame %.0f ms, 底色 %.0f ms, "
              "scale %.0f ms, encode+save %.0f ms\n",
              read * 1000 / kPhotos, decode * 1000 / kPhotos, detect * 1000 / kPhotos, backdrop * 1000 / kPhotos,
              scale * 1000 / kPhotos, encode * 1000 / kPhotos);
  std::printf("peak memory %.0f MB\n", xj::bench::PeakMb());

  // Where a photo's search for its face goes, look by look, on the first
  // photo decoded as the run decodes it (1/4): the first look, each quarter
  // turn, and the second look for a small face with the finer pyramid
  // levels the program uses and with all of them.
  {
    const xj::FaceFinder finder({reinterpret_cast<const uint8_t*>(model->data()), model->size()});
    const auto bytes = xj::ReadFileBytes(xj::JoinPath(photos, files[0]));
    const auto picture = bytes ? xj::DecodePictureScaled({reinterpret_cast<const uint8_t*>(bytes->data()),
                                                          bytes->size()}, 4)
                               : std::nullopt;
    if (picture) {
      constexpr int kRuns = 5;
      const auto time = [&](auto&& look) {
        const auto at = Clock::now();
        for (int i = 0; i < kRuns; ++i) look();
        return Seconds(at) * 1000 / kRuns;
      };
      const xj::GreyPicture first = xj::ReduceToGrey(*picture, xj::FaceFinder::kDetectSide);
      const xj::GreyPicture second = xj::ReduceToGrey(*picture, 2 * xj::FaceFinder::kDetectSide);
      std::printf("one look (ms), on %dx%d: first %dx%d %.0f, turned %.0f, second %dx%d all levels %.0f, "
                  "whole search %.0f\n",
                  picture->width, picture->height, first.width, first.height,
                  time([&] { finder.Find(first); }),
                  time([&] { finder.Find(xj::TurnGrey(first, 1, picture->width, picture->height)); }), second.width,
                  second.height, time([&] { finder.Find(second); }), time([&] { finder.FindUpright(*picture); }));
    }
  }
  return saved == (noFace ? 0 : kPhotos) ? 0 : 1;
}
