// A 128-bit two's complement integer kit for exact Currency arithmetic.
// Built from 64-bit and 32-bit operations, so it is the same code on 32-bit
// and 64-bit targets; only the 64 x 64 product uses a 128-bit integer type
// where the target has one.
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

// The small routines are inline: they sit on the Currency multiply path.

// x = -x, modulo 2^128: invert all bits and add 1.
inline void Int128Negate(Int128* x) {
  const uint64_t low = ~x->low + 1;
  const uint64_t high = ~static_cast<uint64_t>(x->high) + (low == 0 ? 1u : 0u);
  *x = Int128{static_cast<int64_t>(high), low};
}

// *sum = a + b, modulo 2^128; the carry out of the low half goes into the
// high half.
inline void Int128Add(const Int128& a, const Int128& b, Int128* sum) {
  const uint64_t low = a.low + b.low;
  const uint64_t carry = low < a.low ? 1u : 0u;
  const uint64_t high = static_cast<uint64_t>(a.high) + static_cast<uint64_t>(b.high) + carry;
  *sum = Int128{static_cast<int64_t>(high), low};
}

// *difference = a + (-b), modulo 2^128.
inline void Int128Subtract(const Int128& a, const Int128& b, Int128* difference) {
  Int128 negated = b;
  Int128Negate(&negated);
  Int128Add(a, negated, difference);
}

// *high:*low = a * b, the exact unsigned 64 x 64 -> 128 product, from
// 32-bit halves (the kit for targets without a 128-bit integer type).
//   1. Split the factors into 32-bit halves a1:a0 and b1:b0 and form the
//      four 32 x 32 -> 64 partial products.
//   2. Sum them column by column: the middle column gathers the high half of
//      a0*b0 and the low halves of a0*b1 and a1*b0 (at most 3 * (2^32 - 1),
//      no overflow), its carry goes to the high half.
inline void Uint64ProductByHalves(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
  constexpr uint64_t kLow32 = 0xFFFFFFFFu;
  const uint64_t a0 = a & kLow32, a1 = a >> 32;
  const uint64_t b0 = b & kLow32, b1 = b >> 32;
  const uint64_t p00 = a0 * b0;
  const uint64_t p01 = a0 * b1;
  const uint64_t p10 = a1 * b0;
  const uint64_t p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
  *low = (middle << 32) | (p00 & kLow32);
  *high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The same product: one 64 x 64 multiply where the target has a 128-bit
// integer type, the kit above elsewhere (a test holds them to each other).
inline void Uint64Product(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  *high = static_cast<uint64_t>(product >> 64);
  *low = static_cast<uint64_t>(product);
#else
  Uint64ProductByHalves(a, b, high, low);
#endif
}

}  // namespace numrt
