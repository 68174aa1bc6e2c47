// One save of a 154 x 189 photo as the program does it: encode the
// preview's pixels, write beside the target, measure, move into place.
// Then automatic compression's search: into a window, and the worst case
// of a window that no quality reaches.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/file_io.h"
#include "photo/crop_canvas.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/quality_search.h"

// Each iteration times one whole save, from naming the temporary file to moving it over the
// target, so the median covers encoding, writing, measuring and the move.
int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  xj::Picture photo{480, 640, std::vector<uint8_t>(480 * 640 * 4)};
  // Every byte of the 480 x 640 RGBA picture is set from its index, so the encoder gets varied
  // content rather than one flat colour.
  for (size_t i = 0; i < photo.pixels.size(); ++i) photo.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  xj::CropCanvas canvas(154, 189);
  canvas.ShowPicture(std::move(photo), false, false);
  const std::string target = xj::JoinPath(folder, "bench-photo.jpg");
  std::vector<double> ms;
  int64_t kb = 0;
  for (int i = 0; i < 51; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::string temp = xj::TemporaryNameBeside(target);
    const auto jpeg = xj::EncodeJpeg(canvas.Pixels(), 90);
    if (!jpeg || !xj::WriteNewFile(temp, *jpeg)) return 1;
    // kb keeps the size from the last run; it is printed below and sets both search windows.
    kb = xj::KilobytesFromBytes(xj::FileSizeOnDisk(temp).value_or(xj::kUnknownFileSize));
    if (!xj::InSizeWindow(kb, 1, 1000) || !xj::MoveReplacing(temp, target)) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  xj::RemoveFile(target);
  std::sort(ms.begin(), ms.end());
  // With 51 sorted timings, index 25 is the median.
  std::printf("save of a 154x189 photo (%lld KB at quality 90): median %.2f ms\n", static_cast<long long>(kb),
              ms[ms.size() / 2]);
  // For example, kb = 12 gives the windows 6 to 12 KB and 120 to 240 KB; the second is the case no
  // quality reaches.
  for (const auto& [minimum, maximum] : {std::pair{kb / 2, kb}, std::pair{kb * 10, kb * 20}}) {
    ms.clear();
    int quality = 0;
    for (int i = 0; i < 21; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const auto choice = xj::HighestQualityInWindow(canvas.Pixels(), minimum, maximum);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // A search that finds no quality is reported as quality 0.
      quality = choice ? choice->quality : 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("quality search for %lld to %lld KB: quality %d, median %.1f ms\n", static_cast<long long>(minimum),
                static_cast<long long>(maximum), quality, ms[ms.size() / 2]);
  }
  return 0;
}
