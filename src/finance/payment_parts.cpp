// The two parts of an annuity payment: InterestPayment (69) and
// PrincipalPayment (75).  Both take the payment from PaymentValue and then
// simulate the balance period by period up to the period asked about.
//
// Method (B is the balance, -pv at the start; I the interest of a period):
//   InterestPayment:  I = rate * B;  B = (I + B) - pmt
//   PrincipalPayment: I = rate * B;  y = pmt - I;  B = B - y
// With payments at the beginning the first period earns no interest: I stays
// 0 there.  The two updates of B are grouped differently and can differ in
// the last bit.
//
// Walk length: a positive per runs ceil(per) periods (per 2.5 gives the
// values of period 3); per is not bounded by nper.  InterestPayment counts
// its periods in a signed 32-bit counter, PrincipalPayment in an unsigned
// one.  Their lower edges differ: InterestPayment walks for any per above 0,
// PrincipalPayment returns 0 for a per below 1.  A NaN per gives 0.
//
// A per beyond the largest count the walk's counter reaches
// (2147483647 periods for InterestPayment, 4294967295 for
// PrincipalPayment, +infinity included) can never be reached: such a walk
// would not end, and the host would hang.  Such a per is rejected at once
// with runtime error 5 and 0 is written.  (PrincipalPayment's walk could
// still stop early on its "nothing repaid" test, with 0; telling whether it
// ever would means walking without bound, so that case is rejected too.)
// Every per within the counter's reach keeps its walked result; a walk runs
// in time proportional to per (4294967295 periods take several seconds).
#include <bit>
#include <cstdint>

#include "finance/annuity.h"
#include "finance/finance_status.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

namespace {

constexpr double kLongestInterestWalk = 2147483647.0;   // 0x41DFFFFFFFC00000
constexpr double kLongestPrincipalWalk = 4294967295.0;  // 0x41EFFFFFFFE00000
static_assert(std::bit_cast<uint64_t>(kLongestInterestWalk) == 0x41DFFFFFFFC00000ull);
static_assert(std::bit_cast<uint64_t>(kLongestPrincipalWalk) == 0x41EFFFFFFFE00000ull);

// Below this distance between interest and payment the principal part is
// taken as 0 and the walk ends.
constexpr double kNoPrincipal = std::bit_cast<double>(0x3E7AD7F29ABCAF48ull);  // 1e-7
static_assert(kNoPrincipal == 1e-7);

int32_t RejectUnreachablePeriod(LibInstance* self, double* out) {
  StoreDouble(out, 0.0);
  RaiseError(self, finance::kInvalidArgument);
  return finance::kFailure;
}

}  // namespace

int32_t InterestPayment(LibInstance* self, const double* rate, const double* per,
                        const double* nper, const double* pv, const double* fv, int32_t type,
                        double* out) {
  const double r = LoadDouble(rate), period = LoadDouble(per);
  double balance = -LoadDouble(pv);
  const double pmt = finance::PaymentValue(r, LoadDouble(nper), LoadDouble(pv), LoadDouble(fv),
                                           type);
  double interest = 0.0;
  if (!(0.0 < period)) {
    StoreDouble(out, 0.0);
    return 0;
  }
  if (period > kLongestInterestWalk) return RejectUnreachablePeriod(self, out);
  // ceil(period) <= 2147483647, so the counter stops before it could wrap.
  int32_t k = 0;
  for (;;) {
    double grown = balance;
    if (k > 0 || type == 0) {
      interest = r * balance;
      grown = interest + balance;
    }
    balance = grown - pmt;
    k = k + 1;
    if (static_cast<double>(k) >= period) break;
  }
  StoreDouble(out, interest);
  return 0;
}

int32_t PrincipalPayment(LibInstance* self, const double* rate, const double* per,
                         const double* nper, const double* pv, const double* fv, int32_t type,
                         double* out) {
  const double r = LoadDouble(rate), period = LoadDouble(per);
  double balance = -LoadDouble(pv);
  const double pmt = finance::PaymentValue(r, LoadDouble(nper), LoadDouble(pv), LoadDouble(fv),
                                           type);
  double interest = 0.0, principal = 0.0;
  if (period < 1.0 || !(0.0 < period)) {
    StoreDouble(out, 0.0);
    return 0;
  }
  if (period > kLongestPrincipalWalk) return RejectUnreachablePeriod(self, out);
  // ceil(period) <= 4294967295, so the counter stops before it could wrap.
  uint32_t k = 0;
  for (;;) {
    if (k > 0 || type == 0) {
      interest = r * balance;
      double d = interest - pmt;
      if (d < 0.0) d = -d;
      // An interest that (nearly) equals the payment repays nothing; a NaN
      // ends here as well.
      if (!(d >= kNoPrincipal)) {
        StoreDouble(out, 0.0);
        return 0;
      }
    }
    principal = pmt - interest;
    balance = balance - principal;
    k = k + 1;
    if (static_cast<double>(k) >= period) break;
  }
  StoreDouble(out, principal);
  return 0;
}

}  // namespace numrt
