// A 128-bit two's complement integer kit for exact Currency arithmetic.
// Portable: built from 64-bit and 32-bit operations only, so it is the same
// code on 32-bit and 64-bit targets.
#pragma once

#include <cstdint>

namespace numrt {

struct Int128 {
  int64_t high;  // bits 64-127, carries the sign
  uint64_t low;  // bits 0-63
};

// Sign extension of a 64-bit value.
constexpr Int128 WidenToInt128(int64_t v) {
  return Int128{v < 0 ? int64_t{-1} : int64_t{0}, static_cast<uint64_t>(v)};
}

// True when x is the sign extension of its low half.
constexpr bool FitsInt64(const Int128& x) {
  return x.high == (static_cast<int64_t>(x.low) < 0 ? int64_t{-1} : int64_t{0});
}

constexpr bool IsNegative(const Int128& x) { return x.high < 0; }

// x = -x, modulo 2^128.
void Int128Negate(Int128* x);

// *sum = a + b, modulo 2^128.
void Int128Add(const Int128& a, const Int128& b, Int128* sum);

// *difference = a - b, modulo 2^128.
void Int128Subtract(const Int128& a, const Int128& b, Int128* difference);

// *product = a * b, exact for every pair (-2^63 * -2^63 = 2^126 included).
void Int128Multiply(int64_t a, int64_t b, Int128* product);

// Signed division truncating toward zero: the remainder has the sign of n
// and |remainder| < |d|.  Division by 0 leaves quotient and remainder 0.
// -2^127 / -1 wraps to -2^127 (remainder 0), as two's complement does.
void Int128Divide(const Int128& n, const Int128& d, Int128* quotient, Int128* remainder);

}  // namespace numrt
