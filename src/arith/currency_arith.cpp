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
// magnitude bits and steps 1 and 2 run in 64-bit arithmetic, with the same
// truncated quotient and remainder as the 128-bit path.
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
    Int128 product, rest;
    Int128Multiply(a, b, &product);
    Int128Divide(product, WidenToInt128(kScale), &quotient, &rest);
    remainder = static_cast<int64_t>(rest.low);  // |rest| < 10000
  }
  const int64_t magnitude = remainder < 0 ? -remainder : remainder;
  const bool odd = (quotient.low & 1u) != 0;
  if (magnitude > kHalfScale || (magnitude == kHalfScale && odd)) {
    Int128Add(quotient, WidenToInt128(remainder < 0 ? -1 : 1), &quotient);
  }
  return Deliver(self, quotient);
}

}  // namespace numrt
