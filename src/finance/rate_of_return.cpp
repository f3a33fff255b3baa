// The rate slots: RatePerPeriod (77), NetPresentValue (73),
// InternalRateOfReturn (70) and ModifiedInternalRateOfReturn (71).
//
// The cash-flow slots read their flows from a host array (see
// cash_flows.h).  An array of more than one dimension, or one whose bounds
// give a negative count, is rejected with runtime error 5 and nothing is
// written.  A failed rate search writes 0 and then raises runtime error 5.
// Each slot returns the status of its work: 0, or 0x80004005 after an error.
#include "frame/float_semantics.h"

#include <bit>

#include "finance/cash_flows.h"
#include "finance/rate_search.h"
#include "frame/error_numbers.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "math/elementary.h"

namespace numrt {

namespace {

// The start of InternalRateOfReturn when the host gives an estimate of 0.
constexpr double kDefaultEstimate = std::bit_cast<double>(0x3FB999999999999Aull);  // 0.1
static_assert(kDefaultEstimate == 0.1);

int32_t ReportFailedSearch(LibInstance* self, double* out) {
  StoreDouble(out, 0.0);
  RaiseError(self, ErrorNumber::kInvalidArgument);
  return NUMRT_E_FAIL;
}

}  // namespace

// Slot 77
// An estimate of 0 is searched from 0 as it stands: the annuity relation has
// its own branch for a rate of 0.
int32_t RatePerPeriod(LibInstance* self, const double* nper, const double* pmt, const double* pv,
                      const double* fv, int32_t type, const double* estimate, double* out) {
  double rate = 0.0;
  const int32_t status =
      finance::SolveAnnuityRate(LoadDouble(estimate), LoadDouble(nper), LoadDouble(pmt),
                                LoadDouble(pv), LoadDouble(fv), type, &rate);
  if (Failed(status)) return ReportFailedSearch(self, out);
  StoreComputedDouble(out, rate);
  return NUMRT_S_OK;
}

// Slot 73
// Every rate is accepted; a rate of -1 divides by 0 and gives the IEEE
// result.
int32_t NetPresentValue(LibInstance* self, const double* rate, const double* values, double* out) {
  int32_t count = 0;
  const int32_t status = finance::RequireElementCount(self, values, &count);
  if (Failed(status)) return status;
  double sum = 0.0;
  finance::DiscountedSum(LoadDouble(rate), count, values, &sum);
  StoreComputedDouble(out, sum);
  return NUMRT_S_OK;
}

// Slot 70
// An empty array returns the starting estimate at once: its sum is 0.
int32_t InternalRateOfReturn(LibInstance* self, const double* values, const double* estimate,
                             double* out) {
  int32_t count = 0;
  const int32_t status = finance::RequireElementCount(self, values, &count);
  if (Failed(status)) return status;
  const double given = LoadDouble(estimate);
  const double start = given == 0.0 ? kDefaultEstimate : given;
  double rate = 0.0;
  if (Failed(finance::SolveRateOfReturn(start, count, values, &rate))) {
    return ReportFailedSearch(self, out);
  }
  // The estimate handed back unchanged (an empty array converges at once)
  // keeps its bits, a NaN's included; a NaN the search computed does not.
  if (std::bit_cast<uint64_t>(rate) == std::bit_cast<uint64_t>(start)) {
    StoreDouble(out, rate);
  } else {
    StoreComputedDouble(out, rate);
  }
  return NUMRT_S_OK;
}

// Slot 71
// Method:
//   1. FVpos = Power(reinvest + 1, n) * -(the non-negative flows discounted
//      at reinvest): their value at the end of the last period.
//   2. PVneg = (finance + 1) * (the negative flows discounted at finance):
//      their value at the start of the first period.
//   3. Power(FVpos / PVneg, 1 / (n - 1)) - 1.
// Nothing is checked beyond the array: a single flow (1 / 0), or flows of
// one sign only, give the IEEE infinities and NaNs, written as they are.
int32_t ModifiedInternalRateOfReturn(LibInstance* self, const double* values,
                                     const double* financeRate, const double* reinvestRate,
                                     double* out) {
  const int32_t n = finance::ArrayElementCount(values);
  if (n == -1) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return NUMRT_E_FAIL;
  }
  const double financing = LoadDouble(financeRate), reinvesting = LoadDouble(reinvestRate);
  const double nD = static_cast<double>(n);
  const double pPos = finance::DiscountedSignedSum(reinvesting, n, values, true);
  const double fvPos = Power(reinvesting + 1.0, nD) * (-pPos);
  const double pNeg = finance::DiscountedSignedSum(financing, n, values, false);
  const double pvNeg = (financing + 1.0) * pNeg;
  const double e = 1.0 / (nD - 1.0);
  StoreComputedDouble(out, Power(fvPos / pvNeg, e) - 1.0);
  return NUMRT_S_OK;
}

}  // namespace numrt
