// The Newton search for a rate, applied to the discounted sum of a cash
// flow and to the annuity relation.
#pragma once

#include <cstdint>

namespace numrt::finance {

// The left side of the annuity relation at a trial rate:
//   -(pv * (1 + rate)^nper) - ((type * rate + 1) * (pmt / rate)) * ((1 + rate)^nper - 1) - fv
// with type taken at its numeric value.  Always succeeds.
int32_t AnnuityBalance(double rate, double nper, double pmt, double pv, double fv, int32_t type,
                       double* out);

// Its derivative with respect to rate; fails when that is 0 (written all
// the same).
int32_t AnnuityBalanceSlope(double rate, double nper, double pmt, double pv, double fv,
                            int32_t type, double* out);

// The rate at which DiscountedSum of the count flows is 0.
int32_t SolveRateOfReturn(double estimate, int32_t count, const double* values, double* out);

// The rate at which AnnuityBalance is 0.
int32_t SolveAnnuityRate(double estimate, double nper, double pmt, double pv, double fv,
                         int32_t type, double* out);

}  // namespace numrt::finance
