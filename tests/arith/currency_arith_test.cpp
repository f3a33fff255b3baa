// CurrencyMultiply against the exact product rounded half to even at the
// fourth decimal, over seeded random raw values of every size (both the
// 64-bit and the 128-bit path), and the overflow boundaries of the sum.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "arith/currency_arith.h"
#include "exact_reference.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

class CurrencyArithTest : public SlotTest {};

bool InInt64Range(const Int128& x) { return x.high == (static_cast<int64_t>(x.low) < 0 ? -1 : 0); }

// The rounded quotient, or nothing when it leaves 64 bits.
bool ExpectedProduct(int64_t a, int64_t b, int64_t* out) {
  Int128 q, r;
  ReferenceDivide(ReferenceProduct(a, b), Make(0, 10000), &q, &r);
  const int64_t rem = static_cast<int64_t>(r.low);
  const int64_t magnitude = rem < 0 ? -rem : rem;
  if (magnitude > 5000 || (magnitude == 5000 && (q.low & 1) != 0)) {
    q = ReferenceSum(q, rem < 0 ? Make(~uint64_t{0}, ~uint64_t{0}) : Make(0, 1));
  }
  if (!InInt64Range(q)) return false;
  *out = static_cast<int64_t>(q.low);
  return true;
}

TEST_F(CurrencyArithTest, MultiplyMatchesExactRoundedProduct) {
  std::mt19937_64 random(4242);
  // 9999, 10000 and 10001 times the extremes straddle the range limits.
  std::vector<int64_t> values = {0,
                                 1,
                                 -1,
                                 4999,
                                 5000,
                                 5001,
                                 -5000,
                                 10000,
                                 -10000,
                                 9999,
                                 10001,
                                 -9999,
                                 -10001,
                                 3037000499,
                                 3037000500,
                                 INT32_MAX,
                                 INT32_MIN,
                                 int64_t{INT32_MAX} + 1,
                                 int64_t{INT32_MIN} - 1,
                                 std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::min()};
  for (int i = 0; i < 300; ++i) {
    values.push_back(static_cast<int64_t>(random()) >> (random() % 64));
  }
  int overflows = 0;
  for (int64_t a : values) {
    for (int64_t b : values) {
      int64_t expected = 0;
      const bool fits = ExpectedProduct(a, b, &expected);
      ASSERT_EQ(CurrencyMultiply(inst(), a, b), fits ? expected : 0) << a << " * " << b;
      ASSERT_EQ(host_.errors.size(), fits ? 0u : 1u) << a << " * " << b;
      if (!fits) {
        EXPECT_EQ(host_.errors[0], 6);
        ++overflows;
      }
      host_.ClearErrors();
    }
  }
  EXPECT_GT(overflows, 0);
}

TEST_F(CurrencyArithTest, SumsOverflowExactlyAtTheRangeLimits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(CurrencyAdd(inst(), kMax - 1, 1), kMax);
  EXPECT_EQ(CurrencySubtract(inst(), kMin + 1, 1), kMin);
  EXPECT_EQ(CurrencySubtract(inst(), -1, kMax), kMin);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(CurrencyAdd(inst(), kMax, kMax), 0);
  EXPECT_EQ(CurrencySubtract(inst(), kMax, -1), 0);
  EXPECT_EQ(CurrencySubtract(inst(), -2, kMax), 0);
  EXPECT_EQ(host_.errors, (std::vector<int32_t>{6, 6, 6}));
}

// Products whose truncated quotient is the limit itself and whose rounding
// would step past it: 15338 * 6013412463720677929 is (2^63 - 1) * 10^4 +
// 5002 and -13254 * 6958934689040875063 is -(2^63 * 10^4 + 5002).  Rounding
// half to even would take them one unit beyond the range: error 6.  The
// limits themselves, reached without rounding, stay.
TEST_F(CurrencyArithTest, RoundingPastTheLimitOverflows) {
  EXPECT_EQ(CurrencyMultiply(inst(), 15338, 6013412463720677929), 0);
  EXPECT_EQ(CurrencyMultiply(inst(), -13254, 6958934689040875063), 0);
  EXPECT_EQ(host_.errors, (std::vector<int32_t>{6, 6}));
  host_.ClearErrors();
  EXPECT_EQ(CurrencyMultiply(inst(), 10000, std::numeric_limits<int64_t>::max()),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(CurrencyMultiply(inst(), -10000, std::numeric_limits<int64_t>::max()),
            -std::numeric_limits<int64_t>::max());
  EXPECT_EQ(CurrencyMultiply(inst(), 10000, std::numeric_limits<int64_t>::min()),
            std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
