// The millisecond tick counter that seeds the random generator: milliseconds
// since an arbitrary start, as an unsigned 32-bit count that wraps.
#pragma once

#include <cstdint>

namespace numrt {

uint32_t GetTickCount();

}  // namespace numrt
