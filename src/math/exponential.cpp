// Exponential(x): e raised to a Double, in software.
//
// Method:
//   1. y = x * log2 e.
//   2. |y| < 1 (y > -1 and not y >= 1): u = x, scale = 1; go to 5.
//   3. Otherwise write 2^y = 2^n * 2^f: f = FractionalPart(y, keep sign),
//      u = f * ln 2, n = y - f (n is y truncated toward zero, so f has the
//      sign of y).  n > 1023 gives +inf, n < -1022 gives +0.
//   4. scale = 2^n, built from the exponent field (n + 1023) truncated to
//      an unsigned integer and masked with 0x7FF.
//   5. e^u = 1 + u + u^2/2! + ..., each term (term * u) / k, summed until a
//      term no longer changes the sum (or the sum is not finite); in both
//      branches |u| < ln 2.
//   6. Return sum * scale.
//
// Step 3 flushes to +0 well above the subnormal range's bottom (from about
// e^-708.4 down), while results with n = -1022 and a sum below 1 come out
// subnormal: Exponential(-709) = 0x0008BFE55DE0231C (1.2167807506234091e-308).
//
// Special cases:
//   x = +inf  -> +inf (y = inf, f = +0, n = inf > 1023)
//   x = -inf  -> +0
//   x NaN     -> x (step 4 would convert a NaN to an integer)
//   x = +-0   -> 1 exactly
//
// Constants:
//   log2 e = 0x3FF71547652B82FE = 1.4426950408889634
//   ln 2   = 0x3FE62E42FEFA39EF = 0.6931471805599453
//   1023.0 = 0x408FF80000000000   upper exponent limit
//  -1022.0 = 0xC08FF00000000000   lower exponent limit
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   [-1, 1]                           5.1 worst, 0.79 mean
//   [-708, 709]                       441 worst, 88.6 mean: the error of
//                                     y = x log2 e grows with |x|
#include "frame/float_semantics.h"

#include "frame/numeric_types.h"
#include "math/elementary.h"
#include "math/math_constants.h"

namespace numrt {

namespace {

constexpr double kLog2E = FromBits(0x3FF71547652B82FEu);
constexpr double kUpperExponentLimit = FromBits(0x408FF80000000000u);
constexpr double kLowerExponentLimit = FromBits(0xC08FF00000000000u);

// e^u for |u| < ln 2.
double ExponentialSeries(double u) {
  double sum = 1.0;
  double term = 1.0;
  int32_t k = 0;
  for (;;) {
    if (IsNonFinite(sum)) break;
    k = k + 1;
    term = (term * u) / static_cast<double>(k);
    const double old = sum;
    sum = sum + term;
    if (sum == old) break;
  }
  return sum;
}

}  // namespace

double Exponential(double x) {
  if (IsNaN(x)) return x;
  const double y = x * kLog2E;
  double u = x;
  double scale = 1.0;
  if (!(y > -1.0 && !(y >= 1.0))) {
    const double f = FractionalPart(y, 1);
    u = f * math::kLn2;
    const double n = y - f;
    if (n > kUpperExponentLimit) return math::kPlusInfinity;
    if (n < kLowerExponentLimit) return +0.0;
    const uint64_t field = TruncateToUint32(n + 1023.0) & 0x7FFu;
    scale = FromBits(field << 52);
  }
  return ExponentialSeries(u) * scale;
}

}  // namespace numrt
