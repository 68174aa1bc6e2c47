// Time from starting the program to its main window being shown, in a
// fresh run directory each time (first start: settings file created).
// Prints each run and the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    xj::e2e::RunDirectory dir;
    const auto start = std::chrono::steady_clock::now();
    xj::e2e::App app(dir);
    const auto shown = std::chrono::steady_clock::now();
    if (!app.Window()) {
      std::fprintf(stderr, "run %d: the main window did not appear\n", i + 1);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
    std::printf("run %2d: %.1f ms\n", i + 1, ms.back());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("median of %d starts to the main window shown: %.1f ms\n", runs, ms[ms.size() / 2]);
  return 0;
}
