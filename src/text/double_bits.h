// Bit tests on Double and Single values used by the text routines.
#pragma once

#include <bit>
#include <cstdint>

namespace numrt {

// Infinite or NaN: every exponent bit set (0x7FF0000000000000).
inline bool IsNonFinite(double x) {
  return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000u) == 0x7FF0000000000000u;
}
// The same test for a Single (exponent mask 0x7F800000).
inline bool IsNonFinite(float x) {
  return (std::bit_cast<uint32_t>(x) & 0x7F800000u) == 0x7F800000u;
}

}  // namespace numrt
