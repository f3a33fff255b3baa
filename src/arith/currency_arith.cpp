// Exact Currency arithmetic: sums and differences on Int128, the product on
// unsigned 64-bit magnitudes.
//
// CurrencyAdd / CurrencySubtract: the exact sum or difference of the
// sign-extended raw values; outside the 64-bit range raises error 6 and
// gives 0.
//
// CurrencyMultiply, method:
//   1. P = a * b exactly: the product scaled by 10000 twice.
//   2. Q, R = P / 10000 truncated toward zero, R with the sign of P.
//   3. |R| > 5000, or |R| = 5000 with Q odd: Q moves one unit away from zero
//      toward the sign of P.  Ties go to the even neighbour at the fourth
//      decimal: 1.5 * 0.0001 = 0.00015 and 2.5 * 0.0001 = 0.00025 both give
//      0.0002.  A zero quotient still moves: -0.0007 * 0.1 = -0.00007 has
//      Q = 0, R = -7000 and gives -0.0001.
//   4. Q outside the 64-bit range raises error 6 and gives 0.
// The steps run on magnitudes, which gives the same Q and R: |P| = |a| |b|
// (2^63 fits an unsigned magnitude), |Q| and |R| are the truncated
// quotient and remainder of |P|, |Q| has the parity of Q, and moving away
// from zero adds 1 to |Q|.  The sign comes back at the end, where the range
// is 2^63 - 1 for a positive and 2^63 for a negative product.
//   - Both magnitudes below 2^31: |P| < 2^62, one 64-bit division.
//   - Otherwise |P| = h * 2^64 + l.  h >= 10000 means |Q| >= 2^64: out of
//     range.  Else, with 2^64 = 10000 * 1844674407370955 + 1616,
//       |Q| = h * 1844674407370955 + l / 10000 + c / 10000,
//       |R| = c mod 10000,  c = h * 1616 + l mod 10000 < 2^25,
//     every term and the sum below 2^64; the divisions are by a constant,
//     which the compiler turns into multiplications where it can, and each
//     remainder is the dividend less its quotient times 10000 (no second
//     division).
#include "frame/float_semantics.h"

#include "arith/currency_arith.h"

#include "arith/int128.h"
#include "frame/host_interface.h"

namespace numrt {

namespace {

constexpr uint64_t kScale = 10000;
constexpr uint64_t kHalfScale = 5000;
constexpr uint64_t kWrapQuotient = 1844674407370955u;  // 2^64 / 10000
constexpr uint32_t kWrapRemainder = 1616u;             // 2^64 mod 10000
constexpr uint64_t kPositiveLimit = 0x7FFFFFFFFFFFFFFFu;

int64_t Deliver(LibInstance* self, const Int128& exact) {
  if (FitsInt64(exact)) return static_cast<int64_t>(exact.low);
  RaiseError(self, ErrorNumber::kOverflow);
  return 0;
}

int64_t Overflow(LibInstance* self) {
  RaiseError(self, ErrorNumber::kOverflow);
  return 0;
}

// x / 10000 for every 32-bit x, as a multiplication: 0xD1B71759 is
// 2^45 / 10000 rounded up, and its error times x stays below one unit of
// 2^45 / 10000 throughout the 32-bit range.  Written out because the
// compiler may pick a hardware division here.
constexpr uint32_t QuotientBy10000(uint32_t x) {
  return static_cast<uint32_t>((uint64_t{x} * 0xD1B71759u) >> 45);
}
static_assert(QuotientBy10000(0xFFFFFFFFu) == 0xFFFFFFFFu / 10000u);
static_assert(QuotientBy10000(99999999u) == 9999u && QuotientBy10000(100000000u) == 10000u);

uint64_t MagnitudeOf(int64_t v) {
  const uint64_t bits = static_cast<uint64_t>(v);
  return v < 0 ? 0 - bits : bits;
}

}  // namespace

int64_t CurrencyAdd(LibInstance* self, int64_t a, int64_t b) {
  Int128 sum;
  Int128Add(WidenToInt128(a), WidenToInt128(b), &sum);
  return Deliver(self, sum);
}

int64_t CurrencySubtract(LibInstance* self, int64_t a, int64_t b) {
  Int128 difference;
  Int128Subtract(WidenToInt128(a), WidenToInt128(b), &difference);
  return Deliver(self, difference);
}

int64_t CurrencyMultiply(LibInstance* self, int64_t a, int64_t b) {
  const uint64_t ma = MagnitudeOf(a);
  const uint64_t mb = MagnitudeOf(b);
  const bool negative = (a < 0) != (b < 0);
  const uint64_t limit = negative ? kPositiveLimit + 1 : kPositiveLimit;
  uint64_t quotient;
  uint32_t remainder;
  if ((ma | mb) < (uint64_t{1} << 31)) {
    const uint64_t product = ma * mb;
    quotient = product / kScale;
    remainder = static_cast<uint32_t>(product - quotient * kScale);
  } else {
    uint64_t h, l;
    Uint64Product(ma, mb, &h, &l);
    if (h >= kScale) return Overflow(self);
    const uint64_t lowQuotient = l / kScale;
    const uint32_t carried =
        static_cast<uint32_t>(h) * kWrapRemainder + static_cast<uint32_t>(l - lowQuotient * kScale);
    const uint32_t carriedQuotient = QuotientBy10000(carried);
    quotient = h * kWrapQuotient + lowQuotient + carriedQuotient;
    remainder = carried - carriedQuotient * uint32_t{kScale};
  }
  if (quotient > limit) return Overflow(self);  // also keeps the rounding from wrapping
  const bool odd = (quotient & 1u) != 0;
  quotient += (remainder > kHalfScale || (remainder == kHalfScale && odd)) ? 1u : 0u;
  if (quotient > limit) return Overflow(self);
  return static_cast<int64_t>(negative ? 0 - quotient : quotient);
}

}  // namespace numrt
