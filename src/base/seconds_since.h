// Seconds since a moment, for the step timings the benchmarks print.
#pragma once
#include <chrono>

namespace xj {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace xj
