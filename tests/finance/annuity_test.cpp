// FutureValue (68), PresentValue (76), Payment (74) and PeriodCount (72) as
// a host calls them.  Values are compared as bit patterns: each is what the
// steps give with every power going through the logarithm.
#include <gtest/gtest.h>

#include <cstdint>

#include "finance_test_support.h"

namespace numrt::testing {
namespace {

struct AnnuityCase {
  const char* name;
  int slot;
  double a, b, c, d;  // in the slot's own order after the instance
  int32_t type;
  uint64_t bits;
};

class Annuity : public FinanceSlotTest {
 protected:
  double Call(int slot, double a, double b, double c, double d, int32_t type) {
    AnnuitySlot(slot)(inst(), &a, &b, &c, &d, type, Out());
    return OutValue();
  }
};

constexpr int kFv = NUMRT_SLOT_FUTURE_VALUE, kPv = NUMRT_SLOT_PRESENT_VALUE,
              kPmt = NUMRT_SLOT_PAYMENT, kNper = NUMRT_SLOT_PERIOD_COUNT;

TEST_F(Annuity, ValuesFollowTheStepsBitForBit) {
  const AnnuityCase cases[] = {
      // Payment: rate, nper, pv, fv
      {"payment", kPmt, 0.01, 12, 1000, 0, 0, 0xC05636528DBFACEF},           // -88.8487886783439
      {"payment at start", kPmt, 0.01, 12, 1000, 0, 1, 0xC055FE05B25D75FE},  // -87.96909770133058
      {"payment flag -1", kPmt, 0.01, 12, 1000, 0, -1, 0xC055FE05B25D75FE},
      {"payment rate 0", kPmt, 0, 12, 1200, 0, 0, 0xC059000000000000},  // -100
      // FutureValue: rate, nper, pmt, pv
      {"future value", kFv, 0.05, 10, -100, 0, 0, 0x4093A728321579CA},  // 1257.7892535548767
      {"future value at start", kFv, 0.05, 10, -100, 0, 1,
       0x4094A2B70163597B},                                                   // 1320.6787162326207
      {"future value rate 0", kFv, 0, 10, -100, -50, 0, 0x4090680000000000},  // 1050
      // PresentValue: rate, nper, pmt, fv
      {"present value", kPv, 0.05, 10, -100, 0, 0, 0x40882163504157A3},  // 772.1734929184789
      {"present value at start", kPv, 0.05, 10, -100, 0, 1,
       0x40895641E11168D4},  // 810.7821675644032
      {"present value with fv", kPv, 0.05, 10, -100, 500, 0,
       0x407D137848A35B17},                                                  // 465.21686614809863
      {"present value rate 0", kPv, 0, 10, -100, 0, 0, 0x408F400000000000},  // 1000
      // PeriodCount: rate, pmt, pv, fv.  Not exactly 12: the logarithms are
      // divided by NaturalLog(e) = 0.9999999999999998.
      {"period count", kNper, 0.01, -88.8487886783439, 1000, 0, 0, 0x402800000000000D},
      {"period count at start", kNper, 0.01, -87.96909770133058, 1000, 0, 1, 0x402800000000000D},
      {"period count rate 0", kNper, 0, -100, 1000, 0, 0, 0x4024000000000000},  // 10
  };
  for (const AnnuityCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(Call(c.slot, c.a, c.b, c.c, c.d, c.type)), c.bits) << OutValue();
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(Annuity, PeriodCountTakesThePaymentsOwnBits) {
  double payment = Call(kPmt, 0.01, 12, 1000, 0, 0);
  EXPECT_EQ(Bits(Call(kNper, 0.01, payment, 1000, 0, 0)),
            0x402800000000000Du);  // 12.000000000000023
}

// Degenerate arguments give IEEE results and raise nothing.
TEST_F(Annuity, DegenerateArgumentsGiveIeeeResultsWithoutAnError) {
  // The payment never repays the loan; ln(0 / 10): the logarithm's domain NaN.
  EXPECT_EQ(Bits(Call(kNper, 0.01, -5, 1000, 0, 0)), kDeliveredNaN);
  EXPECT_EQ(Bits(Call(kNper, 0.01, 0, 1000, 0, 0)), kDeliveredNaN);
  EXPECT_EQ(Bits(Call(kNper, 0, 0, 1000, 0, 0)), Bits(-kInfinity));  // (-0 - 1000) / 0
  EXPECT_EQ(Bits(Call(kPmt, 0, 0, 1000, 0, 0)), Bits(-kInfinity));   // nper 0 at rate 0
  EXPECT_EQ(Bits(Call(kPmt, 0, 0, 0, 0, 0)), kDeliveredNaN);
  EXPECT_EQ(Bits(Call(kFv, 1.0, 5000, -1, -1, 0)), Bits(kInfinity));      // 2^5000 overflows
  EXPECT_EQ(Bits(Call(kPv, -0.0, 10, -100, 0, 0)), 0x408F400000000000u);  // -0 is a rate of 0
  EXPECT_EQ(Bits(Call(kFv, kNegativeNaN, 10, -100, 0, 0)), kDeliveredNaN);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
