// Signed 128-bit division, for the tests' exact references: the library
// itself never divides 128-bit values, so the routine lives with the tests.
#pragma once

#include "arith/int128.h"

namespace numrt {

// Signed division truncating toward zero: the remainder has the sign of n
// and |remainder| < |d|.  Division by 0 leaves quotient and remainder 0.
// -2^127 / -1 wraps to -2^127 (remainder 0), as two's complement does.
void Int128Divide(const Int128& n, const Int128& d, Int128* quotient, Int128* remainder);

}  // namespace numrt
