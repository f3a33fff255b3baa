// Power(x, y): x raised to y, always through the logarithm.
//
// Method:
//   1. x = 0 (either sign): 1 if y = 0, otherwise +0 (a negative y too).
//   2. y = 0: 1.  (The steps below give Exponential(+-0) = 1 as well for
//      every base whose logarithm is finite, +inf included; answering first
//      keeps 1 for a NaN base, whose logarithm is the NaN itself.)
//   3. x < 0: a y that is not integral (FractionalPart(y) non-zero) gives
//      the domain NaN; otherwise x = -x and the base is remembered as
//      negative.
//   4. r = Exponential(NaturalLog(x) * y).
//   5. A negative base with a finite r and an odd y (FractionalPart(y * 0.5)
//      non-zero) gives -r.
//
// Integral powers are not exact: Power(10, 3) = 1000.0000000000001
// (0x408F400000000001) and Power(2, 3) = 7.9999999999999964
// (0x401FFFFFFFFFFFFC).
//
// Special cases:
//   an infinite or NaN y counts as integral and even for a negative base
//   (FractionalPart gives +0 for it)
//   an overflow is +inf, also for a negative base and an odd y (the sign is
//   not applied to an infinity); an underflow is +0 or -0
//   x or y NaN (y not 0, x not 0) -> a NaN; 0^NaN is +0 by step 1
//   x = +inf -> NaturalLog(+inf) is 1024 ln 2, so +inf^y is 2^(1024 y):
//            +inf for y >= 1, 2^512 for y = 0.5, +0 for y = -2
//   x = 1, y infinite -> a NaN (0 * inf in step 4)
//
// Measured accuracy: the worst and mean error in ulps of the true value
// over deterministic sweeps of 400,000 points against long double
// (tests/math/accuracy_report.cpp, AccuracyReport; docs/accuracy.md has the
// table):
//   x in (0, 100], y in [-20, 20]     279 worst, 22.5 mean
//   10^n for n in [-307, 308]         1340 worst, 268 mean (the parser's
//                                     powers of ten)
#include "frame/float_semantics.h"

#include "frame/numeric_types.h"
#include "math/elementary.h"
#include "math/math_constants.h"

namespace numrt {

double Power(double x, double y) {
  if (x == 0.0) return y == 0.0 ? 1.0 : +0.0;
  if (y == 0.0) return 1.0;
  bool negativeBase = false;
  if (x < 0.0) {
    if (FractionalPart(y, 0) != 0.0) return math::kDomainNaN;
    x = -x;
    negativeBase = true;
  }
  double r = Exponential(NaturalLog(x) * y);
  if (negativeBase && !IsNonFinite(r) && FractionalPart(y * 0.5, 0) != 0.0) r = -r;
  return r;
}

}  // namespace numrt
