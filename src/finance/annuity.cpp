// The annuity slots: FutureValue (68), PresentValue (76), Payment (74) and
// PeriodCount (72).
//
// Every one solves the annuity relation
//
//   pv * (1 + rate)^nper + pmt * (1 + rate * type) * ((1 + rate)^nper - 1) / rate + fv = 0
//
// (pv + pmt * nper + fv = 0 for a rate of exactly 0) for one of its
// quantities, money paid out being negative.  Each formula is evaluated in
// the grouping written below, one Double operation at a time; (1 + rate)^n
// always goes through Power, so a whole nper gives no exact power.
//
// Nothing is checked and nothing is raised: a zero divisor, a logarithm of a
// ratio that is not positive and an overflowing power give the IEEE
// infinities and NaNs, which are written as they are.  The timing flag is
// only tested for non-zero.
#include "frame/float_semantics.h"

#include "finance/annuity.h"

#include <bit>

#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "math/elementary.h"

namespace numrt {

namespace finance {

double PaymentValue(double rate, double nper, double pv, double fv, int32_t type) {
  if (rate == 0.0) return ((-fv) - pv) / nper;
  const double p = Power(rate + 1.0, nper);
  const double a = (pv * p) + fv;
  const double b = 1.0 - p;
  double c = b / rate;
  if (type != 0) c = b + c;
  return a / c;
}

}  // namespace finance

namespace {

// The base of the logarithms PeriodCount divides by.  NaturalLog(e) is
// 0.9999999999999998, not 1, and the division by it is part of the result.
constexpr double kE = std::bit_cast<double>(0x4005BF0A8B145769ull);  // 2.718281828459045

}  // namespace

// Slot 68
int32_t FutureValue(LibInstance*, const double* rate, const double* nper, const double* pmt,
                    const double* pv, int32_t type, double* out) {
  const double r = LoadDouble(rate), n = LoadDouble(nper);
  const double payment = LoadDouble(pmt), present = LoadDouble(pv);
  if (r == 0.0) {
    StoreComputedDouble(out, (-present) - (n * payment));
    return 0;
  }
  const double f = Power(r + 1.0, n);
  const double t = type != 0 ? f - 1.0 : 0.0;
  StoreComputedDouble(out, (-(present * f)) - ((((f - 1.0) / r) + t) * payment));
  return 0;
}

// Slot 76
int32_t PresentValue(LibInstance*, const double* rate, const double* nper, const double* pmt,
                     const double* fv, int32_t type, double* out) {
  const double r = LoadDouble(rate), n = LoadDouble(nper);
  const double payment = LoadDouble(pmt), future = LoadDouble(fv);
  if (r == 0.0) {
    StoreComputedDouble(out, -((n * payment) + future));
    return 0;
  }
  const double p = Power(r + 1.0, n);
  const double t = type != 0 ? 1.0 : 0.0;
  const double y = 1.0 / p;
  const double a = (future * y) * -1.0;
  const double c = (p - 1.0) / r;
  const double f = c * ((r * t) + 1.0);
  StoreComputedDouble(out, a - ((f * payment) * y));
  return 0;
}

// Slot 74
int32_t Payment(LibInstance*, const double* rate, const double* nper, const double* pv,
                const double* fv, int32_t type, double* out) {
  StoreComputedDouble(out, finance::PaymentValue(LoadDouble(rate), LoadDouble(nper), LoadDouble(pv),
                                                 LoadDouble(fv), type));
  return 0;
}

// Slot 72
// The number of periods solves the relation through logarithms:
// nper = ln(num / den) / ln(1 + rate) with num = pmt - fv * rate and
// den = pv * rate + pmt, both raised by rate * pmt for payments at the
// beginning.  Both logarithms are divided by NaturalLog(e) first.  Worked
// example: rate 0.01, pmt = Payment(0.01, 12, 1000, 0, 0), pv 1000 gives
// 12.000000000000023, not 12.  A ratio that is not positive (a loan the
// payment never repays) gives a NaN, written without an error.
int32_t PeriodCount(LibInstance*, const double* rate, const double* pmt, const double* pv,
                    const double* fv, int32_t type, double* out) {
  const double r = LoadDouble(rate), payment = LoadDouble(pmt);
  const double present = LoadDouble(pv), future = LoadDouble(fv);
  if (r == 0.0) {
    StoreComputedDouble(out, ((-future) - present) / payment);
    return 0;
  }
  double num = payment - (future * r);
  double den = (present * r) + payment;
  const double lnE = NaturalLog(kE);  // the same value at each of its two uses
  const double g = NaturalLog(r + 1.0) / lnE;
  if (type != 0) {
    const double c = r * payment;
    num = c + num;
    den = c + den;
  }
  StoreComputedDouble(out, (NaturalLog(num / den) / lnE) / g);
  return 0;
}

}  // namespace numrt
