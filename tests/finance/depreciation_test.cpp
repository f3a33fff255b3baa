// DoubleDecliningBalance (67), StraightLineDepreciation (78) and
// SumOfYearsDepreciation (79) as a host calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "finance_test_support.h"
#include "frame/error_numbers.h"

namespace numrt::testing {
namespace {

class Depreciation : public FinanceSlotTest {
 protected:
  int32_t Ddb(double cost, double salvage, double life, double period, double factor) {
    return Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
        inst(), &cost, &salvage, &life, &period, &factor, Out());
  }
  double Sln(double cost, double salvage, double life) {
    Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
        inst(), &cost, &salvage, &life, Out());
    return OutValue();
  }
  double Syd(double cost, double salvage, double life, double period) {
    Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
        inst(), &cost, &salvage, &life, &period, Out());
    return OutValue();
  }
};

TEST_F(Depreciation, DecliningBalanceOfEachPeriod) {
  const struct {
    const char* name;
    double period;
    uint64_t bits;
  } cases[] = {
      {"first period", 1, 0x4079000000000000},  // 400
      // Power(0.6, 3) goes through the logarithm: 86.40000000000002; the
      // book value 129.6 is still above salvage.
      {"fourth period", 4, 0x405599999999999B},
      // The plain 51.84 is cut so that the book value ends at 100.
      {"last period ends at salvage", 5, 0x403D99999999999E},  // 29.600000000000016
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ddb(1000, 100, 5, c.period, 2), NUMRT_S_OK);
    EXPECT_EQ(OutBits(), c.bits) << OutValue();
  }
  // Once the book value reached salvage, later periods get 0, or what the
  // rounding of the cut leaves: 2^-43 in the period right after.
  EXPECT_EQ(Ddb(1000, 600, 5, 3, 2), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), Bits(0.0));
  EXPECT_EQ(Ddb(1000, 600, 5, 2, 2), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0x3D40000000000000u);  // 1.1368683772161603e-13
  EXPECT_TRUE(host_.errors.empty());
}

// A factor above life makes q negative: Power of a negative base to a
// fractional exponent is a NaN, written without an error.
TEST_F(Depreciation, NegativeRateFactorGivesANaNWithoutAnError) {
  EXPECT_EQ(Ddb(1000, 100, 5, 2.5, 7), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), kDeliveredNaN);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(Depreciation, DecliningBalanceRejectsInvalidArguments) {
  const struct {
    const char* name;
    double cost, salvage, life, period, factor;
  } cases[] = {
      {"period beyond life", 1000, 100, 5, 6, 2}, {"factor below 1", 1000, 100, 5, 1, 0.5},
      {"negative cost", -1, 100, 5, 1, 2},        {"negative salvage", 1000, -1, 5, 1, 2},
      {"life below 1", 1000, 100, 0.5, 0.5, 2},   {"period below 1", 1000, 100, 5, 0.5, 2},
      {"NaN cost", kNaN, 100, 5, 1, 2},           {"NaN factor", 1000, 100, 5, 1, kNaN},
      {"NaN life", 1000, 100, kNaN, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearErrors();
    EXPECT_EQ(Ddb(c.cost, c.salvage, c.life, c.period, c.factor), NUMRT_E_FAIL);
    EXPECT_EQ(OutBits(), kUntouched);
    EXPECT_EQ(host_.errors, std::vector<int32_t>{5});
  }
}

TEST_F(Depreciation, StraightLineAndSumOfYearsCheckNothing) {
  EXPECT_EQ(Bits(Sln(1000, 100, 5)), Bits(180.0));
  EXPECT_EQ(Bits(Sln(1000, 100, 0)), Bits(kInfinity));
  EXPECT_EQ(Bits(Sln(100, 100, 0)), kDeliveredNaN);
  const struct {
    double cost, salvage, life, period, expected;
  } years[] = {
      {1000, 100, 5, 1, 300},  {1000, 100, 5, 5, 60},
      {1000, 100, 5, 6, 0},    {1000, 100, 5, 7, 0},  // beyond life + 1 the share turns negative
      {100, 1000, 5, 1, 0},                           // salvage above cost
      {1000, 100, 0, 1, 0},                           // 0 / 0
      {1000, 100, 5, kNaN, 0},
  };
  for (const auto& y : years) {
    SCOPED_TRACE(::testing::Message()
                 << y.cost << " " << y.salvage << " " << y.life << " " << y.period);
    EXPECT_EQ(Bits(Syd(y.cost, y.salvage, y.life, y.period)), Bits(y.expected));
  }
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
