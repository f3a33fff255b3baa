// The annuity payment, shared by the slots that split a payment into its
// interest and principal parts.
#pragma once

#include <cstdint>

namespace numrt::finance {

// The constant payment per period that brings pv to fv over nper periods at
// rate; type non-zero means payments at the beginning of each period.
double PaymentValue(double rate, double nper, double pv, double fv, int32_t type);

}  // namespace numrt::finance
