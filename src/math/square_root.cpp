// SquareRoot(x): the square root of a Double, through the logarithm.
//
// Method:
//   1. x = 0 (either sign) gives +0.
//   2. Otherwise Exponential(NaturalLog(x) * 0.5).
//
// Not correctly rounded, not even for perfect squares:
// SquareRoot(4) = 2 exactly but SquareRoot(9) = 2.9999999999999996
// (0x4007FFFFFFFFFFFF).
//
// Special cases:
//   x < 0    -> not checked here (the callers reject it); the logarithm's
//               NaN passes through, so the result is a NaN
//   x = +inf -> 2^512 (NaturalLog(+inf) is the finite 1024 ln 2)
//   x NaN    -> a NaN (the logarithm passes it on)
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   all positive normal doubles       749 worst, 89.4 mean
#include "frame/float_semantics.h"

#include "math/elementary.h"

namespace numrt {

double SquareRoot(double x) {
  if (x == 0.0) return +0.0;
  return Exponential(NaturalLog(x) * 0.5);
}

}  // namespace numrt
