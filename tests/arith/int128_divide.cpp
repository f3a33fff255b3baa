// Int128Divide: signed 128-bit division truncating toward zero (the other
// routines of the kit are inline in int128.h).
//
// Method:
//   1. Division by 0 leaves quotient and remainder 0.
//   2. Divide the magnitudes (a negative operand is negated; -2^127 reads as
//      the unsigned 2^127).
//   3. A divisor below 2^32 divides four 32-bit digits from the top, each
//      step a 64 / 64 division whose dividend is (remainder, digit) <
//      divisor * 2^32.  A larger divisor is
//      shifted under the dividend's top bit and subtracted bit by bit: the
//      restoring binary division, started at the first bit that can yield a
//      quotient bit instead of at bit 127.
//   4. The remainder takes the sign of n; the quotient is negated when
//      exactly one of n and d is negative.
#include "int128_divide.h"

#include <bit>

namespace numrt {

namespace {

constexpr uint64_t kLow32 = 0xFFFFFFFFu;

// The unsigned magnitude arithmetic behind the signed routines.
struct Unsigned128 {
  uint64_t high;
  uint64_t low;
};

Unsigned128 Bits(const Int128& x) { return Unsigned128{static_cast<uint64_t>(x.high), x.low}; }
Int128 Signed(const Unsigned128& x) { return Int128{static_cast<int64_t>(x.high), x.low}; }

Unsigned128 Magnitude(const Int128& x) {
  Int128 m = x;
  if (IsNegative(m)) Int128Negate(&m);
  return Bits(m);
}

bool Below(const Unsigned128& a, const Unsigned128& b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
}

Unsigned128 Minus(const Unsigned128& a, const Unsigned128& b) {
  return Unsigned128{a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
}

Unsigned128 ShiftLeft(const Unsigned128& x, int n) {  // 0 <= n < 128
  if (n == 0) return x;
  if (n >= 64) return Unsigned128{x.low << (n - 64), 0};
  return Unsigned128{(x.high << n) | (x.low >> (64 - n)), x.low << n};
}

Unsigned128 ShiftRightOne(const Unsigned128& x) {
  return Unsigned128{x.high >> 1, (x.low >> 1) | (x.high << 63)};
}

int LeadingZeros(const Unsigned128& x) {
  return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

void DivideByDigit(const Unsigned128& n, uint64_t d, Unsigned128* q, Unsigned128* r) {
  const uint64_t digits[4] = {n.high >> 32, n.high & kLow32, n.low >> 32, n.low & kLow32};
  uint64_t quotient[4];
  uint64_t rem = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t part = (rem << 32) | digits[i];
    quotient[i] = part / d;
    rem = part % d;
  }
  *q = Unsigned128{(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
  *r = Unsigned128{0, rem};
}

void DivideByShifting(const Unsigned128& n, const Unsigned128& d, Unsigned128* q, Unsigned128* r) {
  *q = Unsigned128{0, 0};
  *r = n;
  if (Below(n, d)) return;
  const int shift = LeadingZeros(d) - LeadingZeros(n);
  Unsigned128 divisor = ShiftLeft(d, shift);
  for (int bit = shift; bit >= 0; --bit) {
    if (!Below(*r, divisor)) {
      *r = Minus(*r, divisor);
      if (bit >= 64) {
        q->high |= uint64_t{1} << (bit - 64);
      } else {
        q->low |= uint64_t{1} << bit;
      }
    }
    divisor = ShiftRightOne(divisor);
  }
}

}  // namespace

void Int128Divide(const Int128& n, const Int128& d, Int128* quotient, Int128* remainder) {
  *quotient = Int128{0, 0};
  *remainder = Int128{0, 0};
  if (d.high == 0 && d.low == 0) return;
  const Unsigned128 un = Magnitude(n);
  const Unsigned128 ud = Magnitude(d);
  Unsigned128 q, r;
  if (ud.high == 0 && ud.low <= kLow32) {
    DivideByDigit(un, ud.low, &q, &r);
  } else {
    DivideByShifting(un, ud, &q, &r);
  }
  *quotient = Signed(q);
  *remainder = Signed(r);
  if (IsNegative(n)) Int128Negate(remainder);
  if (IsNegative(n) != IsNegative(d)) Int128Negate(quotient);
}

}  // namespace numrt
