#pragma once
// Timing helpers of the city benchmarks.
#include <time.h>

#include <algorithm>
#include <vector>

namespace dv::bench {

// Processor time of the calling thread, microseconds: unlike the wall clock it does not count
// the time the machine gives to other work, which on a shared machine is most of the noise.
inline double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace dv::bench
