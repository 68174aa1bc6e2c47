// The benchmarks' memory figures: this process's resident and peak
// memory, in megabytes, on Windows and natively.
#pragma once
#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace xj::bench {

#ifdef _WIN32
inline PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{sizeof counters};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}
#endif

inline double ResidentMb() {
#ifdef _WIN32
  return MemoryCounters().WorkingSetSize / 1048576.0;
#else
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1048576.0;
#endif
}

inline double PeakMb() {
#ifdef _WIN32
  return MemoryCounters().PeakWorkingSetSize / 1048576.0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
#endif
}

}  // namespace xj::bench
