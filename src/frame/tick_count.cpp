// The POSIX tick counter (Windows has its own, in tick_count_windows.cpp).
#include "frame/float_semantics.h"

#ifndef _WIN32
#include "frame/tick_count.h"

#include <time.h>

namespace numrt {

// A monotonic clock stands in for the system's millisecond tick count; only
// the low 32 bits are kept, so it wraps after about 49.7 days exactly as a
// 32-bit millisecond counter does.
uint32_t GetTickCount() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace numrt
#endif
