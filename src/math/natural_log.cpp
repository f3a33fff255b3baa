// NaturalLog(x): the natural logarithm of a Double, in software.
//
// Method:
//   1. Split x = m * 2^e with 1 <= m < 2: e is the exponent field minus
//      1023 and m is x with its exponent field replaced by 1023.
//   2. t = 1 - 2 / (m + 1), in three steps (s = m + 1; q = 2 / s;
//      t = 1 - q).  t is (m - 1) / (m + 1), in [0, 1/3).
//   3. ln m = 2 artanh t = 2 (t + t^3/3 + t^5/5 + ...).  Each term comes
//      from the previous one as ((k * term) * t^2) / (k + 2); the loop ends
//      when a term no longer changes the sum (or the sum is not finite).
//   4. ln x = (e * ln 2) + (sum * 2).
//
// The result is defined by these steps, not correctly rounded:
// NaturalLog(10) = 2.3025850929940455 (0x40026BB1BBB55515), one ulp below
// the nearest Double to ln 10.
//
// Special cases:
//   x <= 0, -0 and -inf included  -> the domain NaN (0x7FF0000100000000)
//   x = 1 or 2                    -> t = 0, the series is skipped:
//                                    0 and ln 2 exactly
//   x NaN                         -> x.  Taken through the steps, a NaN
//                                    would give a value read off its bits,
//                                    finite for a positive sign and +inf
//                                    for a negative one; but the bits of a
//                                    NaN that arithmetic produced differ
//                                    between machines (the default NaN is
//                                    negative on x86, positive on ARM), so
//                                    such a result would too.
// Infinite and subnormal arguments go through the steps unchanged; their
// bits are the same everywhere, and so are the finite values they give:
//   x = +inf      -> exponent field 2047, m = 1: 1024 ln 2 = 709.782712893384
//                    (0x40862E42FEFA39EF), not an infinity
//   x subnormal   -> exponent field 0, e = -1023, with the implicit 1
//                    supplied: the logarithm of 1.f * 2^-1023, so the
//                    smallest subnormal gives -1023 ln 2 + 2^-52, not
//                    -1074 ln 2
// Constants:
//   ln 2  = 0x3FE62E42FEFA39EF = 0.6931471805599453
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   [0.5, 0.9] and [1.1, 100]         42.8 worst, 1.43 mean
//   all positive normal doubles       369 worst, 0.38 mean
//   [0.9, 1.1]                        1.2e7 worst, 155 mean: cancellation
//                                     near 1; worst absolute error 6.4e-16
#include "frame/float_semantics.h"

#include "math/elementary.h"
#include "math/math_constants.h"

namespace numrt {

namespace {

// 2 artanh t for t in [0, 1/3).
double TwiceArtanhSeries(double t) {
  const double t2 = t * t;
  double term = t;
  double sum = t;
  int32_t k = 1;
  if (t != 0.0) {
    for (;;) {
      if (IsNonFinite(sum)) break;
      const double p = (static_cast<double>(k) * term) * t2;
      k = k + 2;
      term = p / static_cast<double>(k);
      const double old = sum;
      sum = sum + term;
      if (sum == old) break;
    }
  }
  return sum * 2.0;
}

}  // namespace

double NaturalLog(double x) {
  if (IsNaN(x)) return x;
  if (x <= 0.0) return math::kDomainNaN;
  const int32_t e = static_cast<int32_t>(ExponentField(x)) - 1023;
  const double m = FromBits((BitsOf(x) & ~kExponentMask) | (uint64_t{1023} << 52));

  const double s = m + 1.0;
  const double q = 2.0 / s;
  const double t = 1.0 - q;
  return (static_cast<double>(e) * math::kLn2) + TwiceArtanhSeries(t);
}

}  // namespace numrt
