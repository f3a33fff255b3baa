// The Newton search for a rate at which a function F of the rate is 0.
//
// Method:
//   1. x = estimate.
//   2. Up to 20 steps: f = F(x); if |f| < 1e-10, x is the rate.  Otherwise
//      s = F'(x); a slope that fails (0, or no flows) ends the round;
//      x = x - f / s.
//   3. After 20 steps, x is accepted if the last f was below 1e-6.
//   4. Otherwise one more round of 20 steps from -estimate (the mirrored
//      start); a second failed round is a failure.
// |f| is f multiplied by -1.0 when negative.  A NaN f passes no test, so a
// search that strays into NaNs fails rather than returning one.
//
// Constants:
//   tolerance at once      1e-10  0x3DDB7CDFD9D7BDBB
//   tolerance after round  1e-6   0x3EB0C6F7A0B5ED8D
#include "frame/float_semantics.h"

#include "finance/rate_search.h"

#include <bit>

#include "finance/cash_flows.h"
#include "frame/double_bits.h"
#include "frame/error_numbers.h"
#include "math/elementary.h"

namespace numrt::finance {

namespace {

constexpr double kConverged = std::bit_cast<double>(0x3DDB7CDFD9D7BDBBull);        // 1e-10
constexpr double kNearlyConverged = std::bit_cast<double>(0x3EB0C6F7A0B5ED8Dull);  // 1e-6
static_assert(kConverged == 1e-10 && kNearlyConverged == 1e-6);
constexpr int kStepsPerRound = 20;
constexpr int kRounds = 2;

// One search.  value(x, &f) and slope(x, &s) evaluate F and F' and return
// their status.
template <typename Value, typename Slope>
int32_t NewtonSearch(double estimate, Value value, Slope slope, double* out) {
  double x = estimate;
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) x = estimate * -1.0;
    double f = 0.0;
    bool slopeFailed = false;
    for (int step = 0; step < kStepsPerRound; ++step) {
      value(x, &f);
      if (Magnitude(f) < kConverged) {
        *out = x;
        return NUMRT_S_OK;
      }
      double s = 0.0;
      if (Failed(slope(x, &s))) {
        slopeFailed = true;
        break;
      }
      x = x - (f / s);
    }
    if (!slopeFailed && Magnitude(f) < kNearlyConverged) {
      *out = x;
      return NUMRT_S_OK;
    }
  }
  return NUMRT_E_FAIL;
}

}  // namespace

int32_t AnnuityBalance(double rate, double nper, double pmt, double pv, double fv, int32_t type,
                       double* out) {
  const double t = static_cast<double>(type);
  if (rate == 0.0) {
    *out = ((-pv) - (nper * pmt)) - fv;
    return NUMRT_S_OK;
  }
  const double p = Power(rate + 1.0, nper);
  *out = ((-(pv * p)) - ((((t * rate) + 1.0) * (pmt / rate)) * (p - 1.0))) - fv;
  return NUMRT_S_OK;
}

int32_t AnnuityBalanceSlope(double rate, double nper, double pmt, double pv, double fv,
                            int32_t type, double* out) {
  (void)fv;  // a constant term: it has no slope
  const double t = static_cast<double>(type);
  double result;
  if (rate == 0.0) {
    result = (-(((t * pmt) + pv) * nper)) - ((((nper - 1.0) * nper) * pmt) * 0.5);
  } else {
    const double p1 = Power(rate + 1.0, nper - 1.0);
    const double h = ((((((1.0 - nper) * rate) + 1.0) * p1) - 1.0) * pmt) / (rate * rate);
    const double l = (((t * pmt) + pv) * nper) * p1;
    result = h - l;
  }
  *out = result;
  return result == 0.0 ? NUMRT_E_FAIL : NUMRT_S_OK;
}

// Each step asks for the slope at the rate whose value it has just taken
// (and the slope is a pure function of it), so the slope is formed in the
// value's pass and handed over when asked for.
int32_t SolveRateOfReturn(double estimate, int32_t count, const double* values, double* out) {
  double slope = 0.0;
  int32_t slopeStatus = NUMRT_E_FAIL;
  return NewtonSearch(
      estimate,
      [&](double x, double* f) {
        slopeStatus = DiscountedSumAndSlope(x, count, values, f, &slope);
        return NUMRT_S_OK;
      },
      [&](double, double* s) {
        *s = slope;
        return slopeStatus;
      },
      out);
}

int32_t SolveAnnuityRate(double estimate, double nper, double pmt, double pv, double fv,
                         int32_t type, double* out) {
  return NewtonSearch(
      estimate, [&](double x, double* f) { return AnnuityBalance(x, nper, pmt, pv, fv, type, f); },
      [&](double x, double* s) { return AnnuityBalanceSlope(x, nper, pmt, pv, fv, type, s); }, out);
}

}  // namespace numrt::finance
