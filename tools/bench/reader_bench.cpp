// The workbook reader alone on one file: median of 21 reads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/file_io.h"
#include "roster/workbook/workbook.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: reader_bench WORKBOOK.xls\n");
    return 2;
  }
  // The file is read once, outside the timing, so only parsing is measured.
  const auto bytes = xj::ReadFileBytes(argv[1]);
  if (!bytes) return 1;
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  std::vector<double> times;
  size_t rows = 0;
  // 21 runs make times[10] the exact median of the sorted times. The clock stops before the result
  // is checked, and any failed read ends the program with 1.
  for (int run = 0; run < 21; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto sheet = xj::ReadRosterSheet(file);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!sheet) return 1;
    rows = sheet->rows.size();
  }
  std::sort(times.begin(), times.end());
  // rows comes from the last run. Every run parses the same bytes.
  std::printf("read %zu rows from %zu bytes: median %.1f ms (min %.1f, max %.1f)\n", rows, bytes->size(), times[10],
              times.front(), times.back());
  return 0;
}
