// Cash-flow arrays of the host and the discounted sums over them.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt::finance {

// The host passes a cash-flow array as a pointer to its first Double; three
// 32-bit words stand right before it (NumrtHostArrayHeader).  Returns the
// element count, upperBound - lowerBound + 1, or -1 for an array the
// library cannot read: more than one dimension, or bounds whose count is
// negative or beyond 32 bits.
int32_t ArrayElementCount(const double* values);

// The element count of values through *count, or runtime error 5 and the
// failure status, *count untouched, for an array ArrayElementCount rejects.
int32_t RequireElementCount(LibInstance* self, const double* values, int32_t* count);

// base to the power n by repeated multiplication: r = 1.0, then r = r * base
// n times (after base = 1.0 / base for a negative n).  The sums below are
// defined by it but carry the factor along instead, so the library never
// calls it; it is inline so that only its callers, the tests and the
// benchmarks, hold a copy.
inline double IntegerPower(double base, int32_t n) {
  // Counted in 64 bits so that the most negative n has a magnitude too.
  int64_t times = n;
  if (times < 0) {
    base = 1.0 / base;
    times = -times;
  }
  double r = 1.0;
  for (int64_t i = 0; i < times; ++i) r = r * base;
  return r;
}

// The net present value of count flows at rate, the first flow discounted by
// one full period.  Always succeeds.
int32_t DiscountedSum(double rate, int32_t count, const double* values, double* out);

// DiscountedSum and its derivative with respect to rate, the slope (see
// cash_flows.cpp for both definitions), in one pass.  Fails for no flows and
// for a slope of 0 (both are written all the same).
int32_t DiscountedSumAndSlope(double rate, int32_t count, const double* values, double* sum,
                              double* slope);

// The discounted sum of only the non-negative flows (positives set) or only
// the negative ones (positives clear).
double DiscountedSignedSum(double rate, int32_t count, const double* values, bool positives);

}  // namespace numrt::finance
