// The host array reader and the discounted sums, tested as internal
// routines: the single running discount factor must give the very bits of
// the definition that recomputes every factor by IntegerPower.
#include "finance/cash_flows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "finance_test_support.h"
#include "frame/error_numbers.h"

namespace numrt::testing {
namespace {

using finance::ArrayElementCount;
using finance::DiscountedSignedSum;
using finance::DiscountedSum;
using finance::IntegerPower;

// The definitions, one IntegerPower per element.
double QuadraticSum(double rate, const std::vector<double>& v) {
  double sum = 0.0;
  for (int32_t i = 1; i <= static_cast<int32_t>(v.size()); ++i) {
    sum = (v[i - 1] / IntegerPower(rate + 1.0, i)) + sum;
  }
  return sum;
}
double QuadraticSlope(double rate, const std::vector<double>& v) {
  double sum = 0.0;
  for (int32_t i = 1; i <= static_cast<int32_t>(v.size()); ++i) {
    sum = (((static_cast<double>(i) * v[i - 1]) * -1.0) / IntegerPower(rate + 1.0, i + 1)) + sum;
  }
  return sum;
}

// Flows of mixed sign and magnitude, zeros of both signs among them.
std::vector<double> RandomFlows(std::mt19937_64& rng, size_t count) {
  std::uniform_real_distribution<double> amount(-1e6, 1e6);
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<int> scale(-30, 30);
  std::vector<double> v(count);
  for (double& x : v) {
    switch (kind(rng)) {
      case 0: x = 0.0; break;
      case 1: x = -0.0; break;
      case 2:
        x = amount(rng) * std::bit_cast<double>(uint64_t(1023 + 10 * scale(rng)) << 52);
        break;
      default: x = amount(rng);
    }
  }
  return v;
}

TEST(DiscountedSums, RunningFactorGivesTheBitsOfTheDefinition) {
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> usualRate(-0.95, 1.5);
  // Rates where the factors stay 1, vanish, overflow, alternate in sign or
  // are NaN, besides ordinary ones.
  const double specialRates[] = {0.0, -0.0, -1.0, -2.0, -1.5, 5.0, 1e-12, 300.0, kNaN, kInfinity};
  const size_t counts[] = {0, 1, 2, 3, 17, 64, 257, 1000};
  int compared = 0;
  for (size_t count : counts) {
    for (int trial = 0; trial < 12; ++trial) {
      const std::vector<double> flows = RandomFlows(rng, count);
      std::vector<double> rates(std::begin(specialRates), std::end(specialRates));
      for (int k = 0; k < 6; ++k) rates.push_back(usualRate(rng));
      for (double rate : rates) {
        SCOPED_TRACE(::testing::Message() << "count " << count << " rate " << rate);
        const HostArray array(flows);
        const int32_t n = static_cast<int32_t>(count);
        double sum = 1.0, slope = 1.0;
        EXPECT_EQ(DiscountedSum(rate, n, array.data(), &sum), NUMRT_S_OK);
        const double expectedSlope = QuadraticSlope(rate, flows);
        ASSERT_EQ(Bits(sum), Bits(QuadraticSum(rate, flows)));
        // The one-pass form the rate search uses.
        double pairedSum = 1.0;
        EXPECT_EQ(finance::DiscountedSumAndSlope(rate, n, array.data(), &pairedSum, &slope),
                  (count == 0 || expectedSlope == 0.0) ? NUMRT_E_FAIL : NUMRT_S_OK);
        ASSERT_EQ(Bits(pairedSum), Bits(sum));
        ASSERT_EQ(Bits(slope), Bits(expectedSlope));
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 8 * 12 * 16);
}

TEST(DiscountedSums, IntegerPowerMultipliesOneFactorAtATime) {
  EXPECT_EQ(Bits(IntegerPower(1.1, 0)), Bits(1.0));
  EXPECT_EQ(Bits(IntegerPower(kNaN, 0)), Bits(1.0));
  EXPECT_EQ(Bits(IntegerPower(1.1, 3)), Bits((1.1 * 1.1) * 1.1));
  EXPECT_EQ(Bits(IntegerPower(1.1, -2)), Bits((1.0 / 1.1) * (1.0 / 1.1)));
  EXPECT_EQ(Bits(IntegerPower(0.0, -1)), Bits(kInfinity));
}

TEST(DiscountedSums, SignedSumsSplitTheFlows) {
  const HostArray flows{-100, 50, 60};
  // 50 / 1.1^2 + 60 / 1.1^3 and -100 / 1.1: every element advances the factor.
  EXPECT_EQ(Bits(DiscountedSignedSum(0.1, 3, flows.data(), true)), 0x405599AD4B96997Bu);
  EXPECT_EQ(Bits(DiscountedSignedSum(0.1, 3, flows.data(), false)), 0xC056BA2E8BA2E8BAu);
  const HostArray zeros{0.0, -0.0};  // -0 is not negative
  EXPECT_EQ(Bits(DiscountedSignedSum(0.1, 2, zeros.data(), false)), Bits(0.0));
  EXPECT_EQ(Bits(DiscountedSignedSum(0.1, 0, flows.data(), true)), Bits(0.0));
}

TEST(HostArrayReader, CountsFromTheBounds) {
  HostArray array{1, 2, 3};
  EXPECT_EQ(ArrayElementCount(array.data()), 3);
  array.SetHeader(1, 1, 3);
  EXPECT_EQ(ArrayElementCount(array.data()), 3);
  array.SetHeader(1, -7, -5);
  EXPECT_EQ(ArrayElementCount(array.data()), 3);
  array.SetHeader(1, 5, 4);  // empty
  EXPECT_EQ(ArrayElementCount(array.data()), 0);
}

// Arrays the library must not read: more than one dimension, bounds the
// wrong way round beyond the empty array, and bounds whose count does not
// fit the 32-bit count (it would wrap to a negative one).
TEST(HostArrayReader, RejectsArraysItCannotRead) {
  struct Header {
    int32_t dimensions, lower, upper;
  };
  const Header rejected[] = {
      {0, 0, 2},          {2, 0, 2},          {-1, 0, 2},        {1, 0, -2},
      {1, 5, 2},          {1, 0, INT32_MIN},  {1, INT32_MAX, 0}, {1, INT32_MIN, INT32_MAX},
      {1, INT32_MIN, -1}, {1, -1, INT32_MAX},
  };
  HostArray array{1, 2, 3};
  for (const Header& h : rejected) {
    SCOPED_TRACE(::testing::Message() << h.dimensions << " " << h.lower << ".." << h.upper);
    array.SetHeader(h.dimensions, h.lower, h.upper);
    EXPECT_EQ(ArrayElementCount(array.data()), -1);
  }
}

}  // namespace
}  // namespace numrt::testing
