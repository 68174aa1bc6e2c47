// The photo check of one saved photo: a 154 x 189 JPEG of the test
// portrait judged from its file (decode, faces, measures), median and
// worst of RUNS (200 unless given).
// Usage: photo_check_bench MODEL PHOTO.jpg [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "photo/photo_check.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string model = xj::ReadFileBytes(argv[1]).value_or("");
  const std::string photo = xj::ReadFileBytes(argv[2]).value_or("");
  const int runs = argc > 3 ? std::stoi(argv[3]) : 200;
  const xj::FaceFinder finder({reinterpret_cast<const uint8_t*>(model.data()), model.size()});
  const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(photo.data()), photo.size()};
  std::vector<double> ms;
  std::string text;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    text = xj::CheckPhotoFile(bytes, 154, 189, finder).Text();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.2f ms, worst %.2f ms over %d runs\n", text.c_str(), ms[ms.size() / 2], ms.back(), runs);
}
