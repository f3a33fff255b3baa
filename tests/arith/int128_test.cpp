// The Int128 kit against an independent exact computation
// (exact_reference.h), over boundary and seeded random operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "arith/int128.h"
#include "exact_reference.h"
#include "int128_divide.h"
#include "int128_multiply.h"

namespace numrt {
namespace testing {
namespace {

// Boundary factors, then seeded random ones of every bit length and sign.
std::vector<int64_t> Factors() {
  std::vector<int64_t> v = {0,
                            1,
                            -1,
                            2,
                            -2,
                            10000,
                            -10000,
                            INT32_MAX,
                            INT32_MIN,
                            int64_t{1} << 32,
                            -(int64_t{1} << 32),
                            (int64_t{1} << 32) - 1,
                            (int64_t{1} << 32) + 1,
                            INT64_MAX,
                            INT64_MAX - 1,
                            INT64_MIN,
                            INT64_MIN + 1,
                            INT64_MIN + 2,
                            static_cast<int64_t>(0xAAAAAAAAAAAAAAAAu),
                            0x5555555555555555};
  std::mt19937_64 random(20261222);
  // The shift is arithmetic and keeps the sign: a shift of 63 leaves 0 or -1. With the fixed seed
  // each call returns the same 420 factors, so a failing pair can be reproduced.
  for (int i = 0; i < 400; ++i) {
    const int shift = static_cast<int>(random() % 64);
    v.push_back(static_cast<int64_t>(random()) >> shift);
  }
  return v;
}

// Each pair is met in both orders, so the high-half correction for a negative factor is exercised
// for a and for b separately and together.
TEST(Int128Multiply, MatchesExactProductForAllPairs) {
  const std::vector<int64_t> factors = Factors();
  for (int64_t a : factors) {
    for (int64_t b : factors) {
      Int128 p;
      Int128Multiply(a, b, &p);
      ASSERT_EQ(p, ReferenceProduct(a, b)) << a << " * " << b;
    }
  }
}

// The 32-bit-halves kit (what targets without a 128-bit type run) and the
// product the build uses give the same halves for every pair of patterns.
TEST(Uint64Product, HalvesKitMatchesTheBuildsProduct) {
  const std::vector<int64_t> factors = Factors();
  for (int64_t a : factors) {
    for (int64_t b : factors) {
      uint64_t kitHigh, kitLow, high, low;
      // The casts turn negative factors into patterns with the top bit set. -1 becomes 2^64 - 1,
      // whose square has high half 2^64 - 2 and low half 1.
      Uint64ProductByHalves(static_cast<uint64_t>(a), static_cast<uint64_t>(b), &kitHigh, &kitLow);
      Uint64Product(static_cast<uint64_t>(a), static_cast<uint64_t>(b), &high, &low);
      ASSERT_EQ(kitHigh, high) << a << " * " << b;
      ASSERT_EQ(kitLow, low) << a << " * " << b;
    }
  }
}

// The most negative factor, whose magnitude has no 64-bit signed form.
TEST(Int128Multiply, MostNegativeFactorAndNeighbours) {
  struct Case {
    int64_t a, b;
    Int128 product;
  };
  // The expected halves are written out, independent of ReferenceProduct. For (INT64_MIN + 1)
  // squared, (2^63 - 1)^2 = 2^126 - 2^64 + 1, so the high half is 2^62 - 1 and the low half 1.
  const Case cases[] = {
      {INT64_MIN, INT64_MIN, Make(0x4000000000000000u, 0)},  // 2^126
      {INT64_MIN, INT64_MAX, Make(0xC000000000000000u, 0x8000000000000000u)},
      {INT64_MIN, -1, Make(0, 0x8000000000000000u)},  // 2^63
      {INT64_MIN, 1, Make(~uint64_t{0}, 0x8000000000000000u)},
      {-1, INT64_MIN, Make(0, 0x8000000000000000u)},
      {INT64_MIN + 1, INT64_MIN + 1, Make(0x3FFFFFFFFFFFFFFFu, 1)},
      {INT64_MIN, 0, Make(0, 0)},
  };
  for (const Case& c : cases) {
    Int128 p;
    Int128Multiply(c.a, c.b, &p);
    EXPECT_EQ(p, c.product) << c.a << " * " << c.b;
  }
}

TEST(Int128Divide, MatchesExactQuotientAndRemainder) {
  const std::vector<int64_t> factors = Factors();
  std::mt19937_64 random(7);
  // 0xFFFFFFFF is the largest magnitude that Int128Divide hands to DivideByDigit, and 0x100000000
  // the smallest that goes to DivideByShifting, so the two stand on either side of that choice.
  std::vector<Int128> divisors = {Make(0, 1),
                                  Make(~uint64_t{0}, ~uint64_t{0}),
                                  Make(0, 10000),
                                  Make(~uint64_t{0}, static_cast<uint64_t>(-10000)),
                                  Make(0, 0xFFFFFFFFu),
                                  Make(0, 0x100000000u),
                                  Make(1, 0),
                                  Make(0x7FFFFFFFFFFFFFFFu, ~uint64_t{0}),
                                  Make(0x8000000000000000u, 0)};
  for (int i = 0; i < 60; ++i) {
    Int128 d;
    Int128Multiply(factors[random() % factors.size()], factors[random() % factors.size()], &d);
    // Zero must stay out of the list because ReferenceDivide may use the built-in division, which
    // is undefined for it.
    if (d.high != 0 || d.low != 0) divisors.push_back(d);
    divisors.push_back(Make(0, random() >> (random() % 64)));
    if (divisors.back().low == 0) divisors.pop_back();
  }
  // The strides thin out the pairs, since each dividend meets every divisor. No product goes below
  // -2^126 + 2^63 or above 2^126, so -2^127 / -1, which ReferenceDivide cannot take, does not
  // arise.
  for (size_t i = 0; i < factors.size(); i += 3) {
    for (size_t j = 0; j < factors.size(); j += 5) {
      Int128 n;
      Int128Multiply(factors[i], factors[j], &n);
      // One more than the product gives a remainder where the product itself divides evenly: 2 *
      // 10000 by 10000 leaves 0, and 20001 leaves 1.
      const Int128 plusOne = ReferenceSum(n, Make(0, 1));
      for (const Int128& dividend : {n, plusOne}) {
        for (const Int128& d : divisors) {
          Int128 q, r, eq, er;
          Int128Divide(dividend, d, &q, &r);
          ReferenceDivide(dividend, d, &eq, &er);
          ASSERT_EQ(q, eq) << "quotient, dividend high " << dividend.high;
          ASSERT_EQ(r, er) << "remainder, dividend high " << dividend.high;
        }
      }
    }
  }
}

TEST(Int128Divide, EdgesOfTheRange) {
  const Int128 most = Make(0x8000000000000000u, 0);  // -2^127
  Int128 q, r;
  // The magnitudes give 2^127 / 1 = 2^127. The signs agree, so the quotient is not negated, and
  // its pattern reads as -2^127.
  Int128Divide(most, Make(~uint64_t{0}, ~uint64_t{0}), &q, &r);  // wraps
  EXPECT_EQ(q, most);
  EXPECT_EQ(r, Make(0, 0));
  Int128Divide(most, most, &q, &r);
  EXPECT_EQ(q, Make(0, 1));
  EXPECT_EQ(r, Make(0, 0));
  // A dividend smaller than the divisor returns early from DivideByShifting with itself as the
  // remainder.
  Int128Divide(Make(0, 7), most, &q, &r);
  EXPECT_EQ(q, Make(0, 0));
  EXPECT_EQ(r, Make(0, 7));
  // Magnitudes 7 and 2 give 3 and 1, then both are negated to -3 and -1. Rounding down instead
  // would give -4 and 1.
  Int128Divide(Make(~uint64_t{0}, static_cast<uint64_t>(-7)), Make(0, 2), &q, &r);  // -7 / 2
  EXPECT_EQ(q, Make(~uint64_t{0}, static_cast<uint64_t>(-3)));
  EXPECT_EQ(r, Make(~uint64_t{0}, ~uint64_t{0}));
}

TEST(Int128Divide, ByZeroLeavesZeros) {
  // The nonzero start values make the test fail if the division returns without writing its
  // outputs.
  Int128 q = Make(5, 5), r = Make(5, 5);
  Int128Divide(Make(123, 456), Make(0, 0), &q, &r);
  EXPECT_EQ(q, Make(0, 0));
  EXPECT_EQ(r, Make(0, 0));
}

TEST(Int128AddSubtractNegate, WrapModulo2To128) {
  const std::vector<int64_t> factors = Factors();
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    Int128 a, b;
    Int128Multiply(factors[random() % factors.size()], factors[random() % factors.size()], &a);
    b = Make(random(), random());
    Int128 sum, difference, back;
    Int128Add(a, b, &sum);
    ASSERT_EQ(sum, ReferenceSum(a, b));
    // The sum may have wrapped, yet taking b off again must restore a, because both steps work
    // modulo 2^128.
    Int128Subtract(sum, b, &difference);
    ASSERT_EQ(difference, a);
    back = b;
    Int128Negate(&back);
    Int128Add(back, b, &sum);
    ASSERT_EQ(sum, Make(0, 0));
  }
  // Inverting the bits gives 2^127 - 1, and adding 1 returns to the same pattern: -2^127 is its
  // own negation.
  Int128 most = Make(0x8000000000000000u, 0);
  Int128Negate(&most);
  EXPECT_EQ(most, Make(0x8000000000000000u, 0));
  Int128 maxPlus;
  // The carry out of the full low half must reach the high half and turn the largest value into
  // -2^127.
  Int128Add(Make(0x7FFFFFFFFFFFFFFFu, ~uint64_t{0}), Make(0, 1), &maxPlus);
  EXPECT_EQ(maxPlus, Make(0x8000000000000000u, 0));
}

}  // namespace
}  // namespace testing
}  // namespace numrt
