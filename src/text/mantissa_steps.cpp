// The mantissa steps shared by the Double renderers.
//
// The number is value * 10^exp10.  Decimal scaling is repeated
// multiplication by 0.1 (0x3FB999999999999A) or 10.0, never an exact
// conversion, so the digits follow from these IEEE-754 steps exactly.
#include "frame/numeric_types.h"
#include "text/digit_rendering.h"

namespace numrt {

// 1. r = 5.0, multiplied by 0.1 once per digit.
// 2. value = value + r.
// 3. value >= 10: value = value * 0.1, exp10 + 1.
// Once r has underflowed to +0 further multiplications leave it +0, so the
// loop stops there: a huge digit count costs no more than about 330 steps.
void RoundMantissa(double* value, int32_t* exp10, int64_t digits) {
  double r = 5.0;
  for (int64_t i = 0; i < digits && r != 0.0; ++i) r = r * 0.1;
  *value = *value + r;
  if (*value >= 10.0) {
    *value = *value * 0.1;
    *exp10 = *exp10 + 1;
  }
}

}  // namespace numrt
