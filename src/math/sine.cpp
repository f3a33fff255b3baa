// Sine(x), Cosine(x) and Tangent(x) of a Double in radians, in software.
//
// Sine method:
//   1. x < 0: -Sine(-x).
//   2. x > 2 pi: x = FractionalPart(x * 1/(2 pi), keep sign) * 2 pi.  A
//      multiplication by the rounded 1/(2 pi), not a division, so large
//      arguments lose accuracy: Sine(100) = -0.5063656411097509
//      (0xBFE03425B78C4D71) and Sine(1000000) = -0.34999350212303054.
//   3. x > pi: -Sine(2 pi - x) (exact: Sterbenz).
//   4. 0 <= x <= pi: x - x^3/3! + x^5/5! - ...  Every k computes
//      term = (term * x) / k, but only odd k add theirs, flipping its sign
//      after the addition; the end is tested right after an addition.
//   The recursion is at most two levels deep (sign, reflection).
//
// Cosine(x) = Sine(pi/2 - x).
// Tangent(x) = Sine(x) / Sine(pi/2 - x), the two sines in that order; it is
// not odd: Tangent(1) = 1.5574077246549027 but Tangent(-1) =
// -1.5574077246549018, since pi/2 - 1 and pi/2 + 1 reduce differently.
//
// Special cases:
//   Sine(-0) = +0 (the series adds -0 to +0)
//   Sine(2 pi) = -0 (no period reduction at exactly 2 pi; step 3 reflects)
//   Sine(pi/2) = Cosine(0) = 1.0000000000000002, slightly above 1
//   x * 1/(2 pi) >= 2^52, +inf included: the fraction is +0 and Sine gives
//   0 (-0 for -inf)
//   x NaN: x (every comparison is false, so the series would never end)
//   Tangent(pi/2) = +inf (the denominator is Sine(0) = +0)
//
// Constants:
//   pi/2     = 0x3FF921FB54442D18 = 1.5707963267948966
//   pi       = 0x400921FB54442D18 = 3.141592653589793
//   2 pi     = 0x401921FB54442D18 = 6.283185307179586
//   1/(2 pi) = 0x3FC45F306DC9C883 = 0.15915494309189535
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   Sine, [0.1, 3.0]                  33.3 worst, 1.33 mean
//   Sine, [-100, 100]                 1.9e7 worst, 179 mean: near its zeros;
//                                     worst absolute error 1.2e-14
//   Cosine, [-1.4, 1.4]               40.3 worst, 1.53 mean
//   Tangent, [0.1, 1.4]               7.2 worst, 1.07 mean
//   Tangent, (-pi/2, pi/2)            1.0e6 worst, 11.8 mean: near +-pi/2
#include "frame/float_semantics.h"

#include "frame/numeric_types.h"
#include "math/elementary.h"
#include "math/math_constants.h"

namespace numrt {

namespace {

using math::kHalfPi;
constexpr double kPi = FromBits(0x400921FB54442D18u);
constexpr double kTwoPi = FromBits(0x401921FB54442D18u);
constexpr double kInverseTwoPi = FromBits(0x3FC45F306DC9C883u);

// sin x for 0 <= x <= pi.  The terms shrink once k exceeds x and reach 0,
// so the sum settles.
double SineSeries(double x) {
  double term = x;
  double sum = 0.0;
  int32_t k = 1;
  for (;;) {
    if ((k & 1) != 0) {
      const double old = sum;
      sum = sum + term;
      if (sum == old) return sum;
      term = -term;
    }
    k = k + 1;
    term = (term * x) / static_cast<double>(k);
  }
}

}  // namespace

double Sine(double x) {
  if (IsNaN(x)) return x;
  if (x < 0.0) return -Sine(-x);
  if (x > kTwoPi) x = FractionalPart(x * kInverseTwoPi, 1) * kTwoPi;
  if (x > kPi) return -Sine(kTwoPi - x);
  return SineSeries(x);
}

double Cosine(double x) { return Sine(kHalfPi - x); }

double Tangent(double x) {
  const double s = Sine(x);
  const double c = Sine(kHalfPi - x);
  return s / c;
}

}  // namespace numrt
