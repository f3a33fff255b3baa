// The mantissa steps shared by the Double renderers.
//
// The number is value * 10^exp10.  Decimal scaling is repeated
// multiplication by 0.1 (0x3FB999999999999A) or 10.0, never an exact
// conversion, so the digits follow from these IEEE-754 steps exactly.
#include "frame/float_semantics.h"

#include <array>

#include "frame/numeric_types.h"
#include "text/digit_rendering.h"

namespace numrt {
namespace {

// How many of the products 5 * 0.1 * 0.1 ... are nonzero: the 324th
// multiplication leaves the smallest subnormal and the next one +0.
constexpr int64_t CountHalfUnits() {
  double r = 5.0;
  int64_t n = 0;
  while (r != 0.0) {
    r = r * 0.1;
    ++n;
  }
  return n;
}
constexpr int64_t kHalfUnitCount = CountHalfUnits();

// Entry k is 5.0 after k multiplications by 0.1, each rounded as at run
// time (a constant expression rounds every IEEE-754 step to nearest, ties
// to even, subnormals included), so the table holds the very products the
// loop would form; a test checks every entry against the loop.
constexpr std::array<double, kHalfUnitCount> MakeHalfUnits() {
  std::array<double, kHalfUnitCount> table{};
  double r = 5.0;
  for (int64_t k = 0; k < kHalfUnitCount; ++k) {
    table[static_cast<size_t>(k)] = r;
    r = r * 0.1;
  }
  return table;
}
constexpr std::array<double, kHalfUnitCount> kHalfUnits = MakeHalfUnits();

}  // namespace

double HalfUnitAt(int64_t digits) {
  if (digits <= 0) return kHalfUnits[0];
  if (digits >= kHalfUnitCount) return 0.0;
  return kHalfUnits[static_cast<size_t>(digits)];
}

// 1. r = 5.0, multiplied by 0.1 once per digit (from the table above).
// 2. value = value + r.
// 3. value >= 10: value = value * 0.1, exp10 + 1.
void RoundMantissa(double* value, int32_t* exp10, int64_t digits) {
  *value = *value + HalfUnitAt(digits);
  if (*value >= 10.0) {
    *value = *value * 0.1;
    *exp10 = *exp10 + 1;
  }
}

}  // namespace numrt
