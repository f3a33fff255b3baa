// The signed 64 x 64 -> 128 product, for the tests: the library multiplies
// Currency values on unsigned magnitudes (Uint64Product) and never needs the
// signed product, so the routine lives with the tests, which build 128-bit
// operands from it.
#pragma once

#include <cstdint>

#include "arith/int128.h"

namespace numrt {

// *product = a * b, exact for every pair (-2^63 * -2^63 = 2^126 included).
// The unsigned product of the bit patterns exceeds the signed product by
// 2^64 times the other factor's pattern for each negative factor (a
// negative pattern is its value plus 2^64; the 2^128 of two negative
// factors vanishes), so those come off the high half.  For -2^63 * -1 the
// unsigned product is 2^63 * (2^64 - 1) = (2^63 - 1) * 2^64 + 2^63, and
// taking 2^64 - 1 and 2^63 off the high half leaves 0 (mod 2^64): 2^63.
inline void Int128Multiply(int64_t a, int64_t b, Int128* product) {
  const uint64_t ua = static_cast<uint64_t>(a);
  const uint64_t ub = static_cast<uint64_t>(b);
  uint64_t high, low;
  Uint64Product(ua, ub, &high, &low);
  if (a < 0) high -= ub;
  if (b < 0) high -= ua;
  *product = Int128{static_cast<int64_t>(high), low};
}

}  // namespace numrt
