// The depreciation slots: DoubleDecliningBalance (67),
// StraightLineDepreciation (78) and SumOfYearsDepreciation (79).
//
// DoubleDecliningBalance(cost, salvage, life, period, factor):
//   1. Requires cost >= 0, salvage >= 0, life >= 1, period >= 1,
//      factor >= 1 and life >= period, tested in this order; anything else
//      (a NaN included) raises runtime error 5 and writes nothing.
//   2. r = factor / life; q = 1 - r.
//   3. dep = (cost * Power(q, period - 1)) * r.
//   4. book = (q / r) * dep, the book value at the end of the period.
//   5. Below salvage, dep is cut by the shortfall (not below 0), so the book
//      value ends at salvage and later periods get 0.
// Worked example: (1000, 100, 5, 4, 2) gives 86.40000000000002 because
// Power(0.6, 3) goes through the logarithm.  A factor above life makes q
// negative; for a period - 1 that is not whole Power gives a NaN, which is
// written without an error.
//
// StraightLineDepreciation and SumOfYearsDepreciation check nothing.
#include "frame/float_semantics.h"

#include "frame/error_numbers.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "math/elementary.h"

namespace numrt {

namespace {

bool AcceptableDecliningBalance(double cost, double salvage, double life, double period,
                                double factor) {
  return cost >= 0.0 && salvage >= 0.0 && life >= 1.0 && period >= 1.0 && factor >= 1.0 &&
         life >= period;
}

}  // namespace

// Slot 67
int32_t DoubleDecliningBalance(LibInstance* self, const double* cost, const double* salvage,
                               const double* life, const double* period, const double* factor,
                               double* out) {
  const double c = LoadDouble(cost), s = LoadDouble(salvage), l = LoadDouble(life);
  const double p = LoadDouble(period), f = LoadDouble(factor);
  if (!AcceptableDecliningBalance(c, s, l, p, f)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return NUMRT_E_FAIL;
  }
  const double r = f / l;
  const double q = 1.0 - r;
  double dep = (c * Power(q, p - 1.0)) * r;
  const double book = (q / r) * dep;
  // The cut is computed from rounded values: (1000, 600, 5, 2, 2) reaches
  // salvage at the end of period 1, yet period 2 gets dep 240.00000000000006
  // less a shortfall of 600 - 360.00000000000006 = 239.99999999999994, that
  // is 1.1368683772161603e-13 rather than 0.
  if (book < s) {
    dep = dep - (s - book);
    if (dep < 0.0) dep = 0.0;
  }
  StoreComputedDouble(out, dep);
  return NUMRT_S_OK;
}

// Slot 78
// A life of 0 gives an infinity or a NaN.
int32_t StraightLineDepreciation(LibInstance*, const double* cost, const double* salvage,
                                 const double* life, double* out) {
  StoreComputedDouble(out, (LoadDouble(cost) - LoadDouble(salvage)) / LoadDouble(life));
  return 0;
}

// Slot 79
// The period's share of the depreciable amount is its remaining life over
// the sum of the years 1 + 2 + ... + life.  A share that is not positive (a
// period beyond life + 1, a salvage above cost, a NaN) gives 0.
int32_t SumOfYearsDepreciation(LibInstance*, const double* cost, const double* salvage,
                               const double* life, const double* period, double* out) {
  const double l = LoadDouble(life);
  const double a = (l - LoadDouble(period)) + 1.0;
  const double d = ((l * l) + l) * 0.5;
  const double h = (a / d) * (LoadDouble(cost) - LoadDouble(salvage));
  StoreComputedDouble(out, h > 0.0 ? h : 0.0);
  return 0;
}

}  // namespace numrt
