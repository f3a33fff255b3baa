// Exact Currency arithmetic on Int128.
//
// CurrencyAdd / CurrencySubtract: the exact sum or difference of the
// sign-extended raw values; outside the 64-bit range raises error 6 and
// gives 0.
//
// CurrencyMultiply, method:
//   1. P = a * b exactly: the product scaled by 10000 twice.
//   2. Q, R = P / 10000 truncated toward zero, R with the sign of P.
//   3. |R| > 5000, or |R| = 5000 with Q odd: Q moves one unit away from zero
//      toward the sign of P.  Ties go to the even neighbour at the fourth
//      decimal: 1.5 * 0.0001 = 0.00015 and 2.5 * 0.0001 = 0.00025 both give
//      0.0002.  A zero quotient still moves: -0.0007 * 0.1 = -0.00007 has
//      Q = 0, R = -7000 and gives -0.0001.
//   4. Q outside the 64-bit range raises error 6 and gives 0.
// When both raw factors fit in 32 bits the product has at most 62
// magnitude bits and steps 1 and 2 run in 64-bit arithmetic.  Otherwise
// step 2 splits the magnitude at 2^64 and divides by the constant 10000 in
// two independent 64-bit divisions (see DivideByScale), which the compiler
// turns into multiplications where the target has them.  All paths give
// the truncated quotient and remainder of Int128Divide.
#include "arith/currency_arith.h"

#include "arith/int128.h"
#include "frame/host_interface.h"

namespace numrt {

namespace {

constexpr int64_t kScale = 10000;
constexpr int64_t kHalfScale = 5000;
constexpr int32_t kOverflow = 6;

int64_t Deliver(LibInstance* self, const Int128& exact) {
  if (FitsInt64(exact)) return static_cast<int64_t>(exact.low);
  RaiseError(self, kOverflow);
  return 0;
}

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// 2^64 = 10000 * kWrapQuotient + kWrapRemainder.
constexpr uint64_t kWrapQuotient = 1844674407370955u;
constexpr uint64_t kWrapRemainder = 1616u;

// q = p / 10000 truncated toward zero; returns the remainder, which has the
// sign of p.  With the magnitude h * 2^64 + l and h < 10000:
//   (h * 2^64 + l) / 10000 = h * kWrapQuotient + l / 10000
//                            + (h * kWrapRemainder + l % 10000) / 10000,
// every term and the sum below 2^64 (the quotient is below 2^64 since
// h < 10000), the last dividend below 2^25.  A larger h means a quotient of
// 2^64 or more, far outside the Currency range; Int128Divide takes it.
int64_t DivideByScale(const Int128& p, Int128* q) {
  Int128 m = p;
  if (IsNegative(p)) Int128Negate(&m);
  const uint64_t h = static_cast<uint64_t>(m.high);
  int64_t rem;
  if (h < uint64_t{kScale}) {
    // Below 2^25: a 32-bit division, cheaper on 32-bit targets.
    const uint32_t carried =
        static_cast<uint32_t>(h * kWrapRemainder + m.low % uint64_t{kScale});
    *q = Int128{0, h * kWrapQuotient + m.low / uint64_t{kScale} + carried / uint32_t{kScale}};
    rem = static_cast<int64_t>(carried % uint32_t{kScale});
  } else {
    Int128 r;
    Int128Divide(m, WidenToInt128(kScale), q, &r);
    rem = static_cast<int64_t>(r.low);
  }
  if (!IsNegative(p)) return rem;
  Int128Negate(q);
  return -rem;
}

}  // namespace

int64_t CurrencyAdd(LibInstance* self, int64_t a, int64_t b) {
  Int128 sum;
  Int128Add(WidenToInt128(a), WidenToInt128(b), &sum);
  return Deliver(self, sum);
}

int64_t CurrencySubtract(LibInstance* self, int64_t a, int64_t b) {
  Int128 difference;
  Int128Subtract(WidenToInt128(a), WidenToInt128(b), &difference);
  return Deliver(self, difference);
}

int64_t CurrencyMultiply(LibInstance* self, int64_t a, int64_t b) {
  Int128 quotient;
  int64_t remainder;
  if (FitsInt32(a) && FitsInt32(b)) {
    const int64_t product = a * b;
    quotient = WidenToInt128(product / kScale);
    remainder = product % kScale;
  } else {
    Int128 product;
    Int128Multiply(a, b, &product);
    remainder = DivideByScale(product, &quotient);
  }
  const int64_t magnitude = remainder < 0 ? -remainder : remainder;
  const bool odd = (quotient.low & 1u) != 0;
  if (magnitude > kHalfScale || (magnitude == kHalfScale && odd)) {
    Int128Add(quotient, WidenToInt128(remainder < 0 ? -1 : 1), &quotient);
  }
  return Deliver(self, quotient);
}

}  // namespace numrt
