// ArcTangent(x): the arctangent of a Double, in radians in [-pi/2, pi/2].
//
// Method:
//   1. x < 0: -ArcTangent(-x).
//   2. x > 1: pi/2 - ArcTangent(1 / x).
//   3. x > 2 - sqrt 3: reduce by pi/6: s = x + sqrt 3; q = 4 / s;
//      z = sqrt 3 - q, which is (x sqrt 3 - 1) / (x + sqrt 3); return
//      ArcTangent(z) + pi/6.  z is negative for x below 1/sqrt 3 and step 1
//      of the inner call takes its sign.
//   4. 0 <= x <= 2 - sqrt 3: x - x^3/3 + x^5/5 - ...  Each term is the
//      previous one times (k * x * x) / (k + 2) with its sign flipped,
//      grouped as p = (k * term) * x; k = k + 2; p = p * x;
//      term = -(p / k); the loop ends when a term no longer changes the sum.
//
// The reduction does not always shrink its argument.  Rounded as above,
// the six doubles 1 to 6 ulps above 2 - sqrt 3 (0x3FD126145E9ECD57 to
// 0x3FD126145E9ECD5C) reduce to minus the double 2 ulps above it, whose
// magnitude lies above 2 - sqrt 3 again and reduces to itself:
//   x = 0.26794919243112281 (0x3FD126145E9ECD58, 2 ulps above 2 - sqrt 3)
//   s = x + sqrt 3 = 2.0 exactly (rounded), q = 4 / s = 2.0,
//   z = sqrt 3 - 2.0 = -0.26794919243112281 = -x,
// and ArcTangent(z) = -ArcTangent(x): the recursion would never end.  The
// same holds for their reciprocals near 2 + sqrt 3 (step 2 lands on them)
// and for the negatives of both.
// When a reduction leaves |z| above 2 - sqrt 3, the series is summed on x
// itself instead; x is then within a few ulps of 2 - sqrt 3, where the
// series converges as quickly as anywhere.  No other argument reduces to a
// value above 2 - sqrt 3: the rounding of s, q and z moves z by at most
// about 8 ulps of 2 - sqrt 3, so only arguments next to the ends of
// (2 - sqrt 3, 1] can land above it, and every double within two million
// ulps of either end was checked.  Every other result is therefore that of
// the steps, and the recursion is at most four levels deep (sign,
// reciprocal, reduction, sign of the reduced argument).
//
// Special cases:
//   ArcTangent(-0) = -0 (the series returns its argument)
//   ArcTangent(+inf) = pi/2 (1 / inf = +0)
//   x NaN: x (every comparison is false, so the series would never end)
//
// Constants:
//   pi/6       = 0x3FE0C152382D7366 = 0.5235987755982989
//   pi/2       = 0x3FF921FB54442D18 = 1.5707963267948966
//   2 - sqrt 3 = 0x3FD126145E9ECD56 = 0.2679491924311227
//   sqrt 3     = 0x3FFBB67AE8584CAA = 1.7320508075688772
//   4          = 0x4010000000000000
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   [-4, 4]                           7.0 worst, 0.81 mean
//   all positive doubles              8.1 worst, 0.15 mean
#include "frame/float_semantics.h"

#include "math/elementary.h"
#include "math/math_constants.h"

namespace numrt {

namespace {

constexpr double kPiOver6 = FromBits(0x3FE0C152382D7366u);
using math::kHalfPi;
constexpr double kTwoMinusSqrt3 = FromBits(0x3FD126145E9ECD56u);
constexpr double kSqrt3 = FromBits(0x3FFBB67AE8584CAAu);
constexpr double kFour = FromBits(0x4010000000000000u);

// atan x for x in [0, 2 - sqrt 3] (and a few ulps above it).
double ArcTangentSeries(double x) {
  double sum = x;
  double term = x;
  int32_t k = 1;
  double kd = 1.0;
  if (x == 0.0) return sum;
  for (;;) {
    double p = (kd * term) * x;
    k = k + 2;
    kd = static_cast<double>(k);
    p = p * x;
    term = -(p / kd);
    const double old = sum;
    sum = sum + term;
    if (sum == old) return sum;
  }
}

}  // namespace

double ArcTangent(double x) {
  if (IsNaN(x)) return x;
  if (x < 0.0) return -ArcTangent(-x);
  if (x > 1.0) return kHalfPi - ArcTangent(1.0 / x);
  if (x > kTwoMinusSqrt3) {
    const double s = x + kSqrt3;
    const double q = kFour / s;
    const double z = kSqrt3 - q;
    if (!(Magnitude(z) > kTwoMinusSqrt3)) return ArcTangent(z) + kPiOver6;
  }
  return ArcTangentSeries(x);
}

}  // namespace numrt
