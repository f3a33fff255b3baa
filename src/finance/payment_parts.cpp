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
// would not end, and the host would hang.  InterestPayment rejects such a
// per at once with runtime error 5 and writes 0.  PrincipalPayment's walk
// can still end there, on its "nothing repaid" test, with 0 (an
// interest-only loan in its first period, a NaN rate, a negative rate that
// drives the balance to where its interest equals the payment); so it walks
// the periods its counter reaches, keeps that 0 when the test ends the walk,
// and rejects the per only when the walk cannot end within the reach: the
// balance stops changing (every later period repeats the same step, an
// infinite balance included) or the reach is used up.
// Every per within the counter's reach keeps its walked result; a walk runs
// in time proportional to per (4294967295 periods take about 14 seconds,
// and so does a rejection that uses up the reach, as with a rate so small
// that the balance creeps without settling).
#include "frame/float_semantics.h"

#include <bit>
#include <cstdint>

#include "finance/annuity.h"
#include "frame/error_numbers.h"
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
  RaiseError(self, ErrorNumber::kInvalidArgument);
  return NUMRT_E_FAIL;
}

// The principal walk for a per its counter cannot reach: the walk can only
// end on its "nothing repaid" test.  Walks the periods the counter reaches
// and says whether the test ended the walk within them.
bool NothingRepaidWithinReach(double r, double balance, double pmt, int32_t type) {
  // At a rate of 0 the interest is +-0 while the balance is finite, so every
  // charged period takes the same test, on d = |pmt|.  Past it, only a
  // balance grown to an infinity (0 * inf is a NaN) could end the walk, and
  // from below 2^1022 payments below 2^990 cannot get there in the 2^32
  // periods the counter reaches.  This spares such a walk its 14 seconds.
  constexpr double kBalanceBound = std::bit_cast<double>(0x7FD0000000000000ull);  // 2^1022
  constexpr double kPaymentBound = std::bit_cast<double>(0x7DD0000000000000ull);  // 2^990
  const double payment = pmt < 0.0 ? -pmt : pmt;
  const double start = balance < 0.0 ? -balance : balance;
  if (r == 0.0 && start < kBalanceBound && payment < kPaymentBound) {
    return !(payment >= kNoPrincipal);
  }
  double interest = 0.0;
  for (uint32_t k = 0; k < UINT32_MAX; ++k) {
    const bool charged = k > 0 || type == 0;
    if (charged) {
      interest = r * balance;
      double d = interest - pmt;
      if (d < 0.0) d = -d;
      if (!(d >= kNoPrincipal)) return true;
    }
    const double before = balance;
    balance = balance - (pmt - interest);
    if (charged && std::bit_cast<uint64_t>(balance) == std::bit_cast<uint64_t>(before)) {
      return false;
    }
  }
  return false;
}

}  // namespace

// Slot 69
int32_t InterestPayment(LibInstance* self, const double* rate, const double* per,
                        const double* nper, const double* pv, const double* fv, int32_t type,
                        double* out) {
  const double r = LoadDouble(rate), period = LoadDouble(per);
  double balance = -LoadDouble(pv);
  const double pmt =
      finance::PaymentValue(r, LoadDouble(nper), LoadDouble(pv), LoadDouble(fv), type);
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
  StoreComputedDouble(out, interest);
  return 0;
}

// Slot 75
int32_t PrincipalPayment(LibInstance* self, const double* rate, const double* per,
                         const double* nper, const double* pv, const double* fv, int32_t type,
                         double* out) {
  const double r = LoadDouble(rate), period = LoadDouble(per);
  double balance = -LoadDouble(pv);
  const double pmt =
      finance::PaymentValue(r, LoadDouble(nper), LoadDouble(pv), LoadDouble(fv), type);
  double interest = 0.0, principal = 0.0;
  if (period < 1.0 || !(0.0 < period)) {
    StoreDouble(out, 0.0);
    return 0;
  }
  if (period > kLongestPrincipalWalk) {
    if (!NothingRepaidWithinReach(r, balance, pmt, type)) {
      return RejectUnreachablePeriod(self, out);
    }
    StoreDouble(out, 0.0);
    return 0;
  }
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
  StoreComputedDouble(out, principal);
  return 0;
}

}  // namespace numrt
