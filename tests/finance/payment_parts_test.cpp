// InterestPayment (69) and PrincipalPayment (75): the walk over the periods,
// its edges, and the periods no walk can reach.
#include <gtest/gtest.h>

#include <cstdint>

#include "finance_test_support.h"

namespace numrt::testing {
namespace {

struct PartCase {
  const char* name;
  double per;
  int32_t type;
  uint64_t bits;
};

class PaymentParts : public FinanceSlotTest {
 protected:
  // A loan of 1000 over 12 periods at 1 percent unless said otherwise.
  double Interest(double per, int32_t type, double rate = 0.01, double nper = 12, double pv = 1000,
                  double fv = 0) {
    AnnuityPeriodSlot(NUMRT_SLOT_INTEREST_PAYMENT)(inst(), &rate, &per, &nper, &pv, &fv, type,
                                                   Out());
    return OutValue();
  }
  double Principal(double per, int32_t type, double rate = 0.01, double nper = 12, double pv = 1000,
                   double fv = 0) {
    AnnuityPeriodSlot(NUMRT_SLOT_PRINCIPAL_PAYMENT)(inst(), &rate, &per, &nper, &pv, &fv, type,
                                                    Out());
    return OutValue();
  }
};

TEST_F(PaymentParts, InterestPartOfEachPeriod) {
  const PartCase cases[] = {
      {"first period", 1, 0, 0xC024000000000000},   // -10
      {"second period", 2, 0, 0xC0226C4B50D1F22A},  // -9.21151211321656
      {"half a period walks one", 0.5, 0, 0xC024000000000000},
      {"2.5 walks three", 2.5, 0, 0xC020D48D250226C1},  // -8.415139347565288
      {"last period", 12, 0, 0xBFEC266DB11B6E98},       // -0.8796909770130297
      {"no period", 0, 0, 0x0000000000000000},
      {"negative period", -3, 0, 0x0000000000000000},
      {"first period, paid at start", 1, 1, 0x0000000000000000},
      {"second period, paid at start", 2, 1, 0xC0223D9924EE487B},  // -9.120309022986694
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(Interest(c.per, c.type)), c.bits) << OutValue();
  }
  EXPECT_EQ(Bits(Interest(kNaN, 0)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(PaymentParts, PrincipalPartOfEachPeriod) {
  const PartCase cases[] = {
      {"first period", 1, 0, 0xC053B6528DBFACEF},   // -78.8487886783439
      {"second period", 2, 0, 0xC053E8C923A56EAA},  // -79.63727656512734
      {"2.5 walks three", 2.5, 0, 0xC0541BC0E91F6817},
      {"last period", 12, 0, 0xC055FE05B25D7612},  // -87.96909770133087
      {"below one period", 0.5, 0, 0x0000000000000000},
      {"first period, paid at start: all principal", 1, 1, 0xC055FE05B25D75FE},  // the payment
      {"second period, paid at start", 2, 1, 0xC053B6528DBFACEF},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(Principal(c.per, c.type)), c.bits) << OutValue();
  }
  EXPECT_EQ(Bits(Principal(kNaN, 0)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

// The two walks update the balance in different groupings, so the parts of
// one period need not add up to the payment bit for bit; over the loan's
// life they stay within rounding of it.
TEST_F(PaymentParts, PartsAddUpToThePayment) {
  const double payment = -88.8487886783439;
  for (int per = 1; per <= 12; ++per) {
    SCOPED_TRACE(per);
    const double sum = Interest(per, 0) + Principal(per, 0);
    EXPECT_NEAR(sum, payment, 1e-12);
  }
}

// Interest that matches the payment repays nothing: the principal walk stops
// with 0, and a NaN ends it the same way.
TEST_F(PaymentParts, PrincipalWalkEndsWhenNothingIsRepaid) {
  EXPECT_EQ(Bits(Principal(5, 0, 0.01, 12, 1000, -1000)), 0u);  // interest-only loan
  EXPECT_EQ(Bits(Principal(5, 0, kNaN)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

// "Nothing repaid" means interest and payment closer than 1e-7.  Over 1690
// periods the payment goes beyond the first interest (-10) by about 5e-7, so
// that much is repaid; over 1930 periods by less than 1e-7: nothing.
TEST_F(PaymentParts, NothingRepaidMeansCloserThanATenthOfAMillionth) {
  struct GapCase {
    double nper;
    bool repaid;
  };
  for (const GapCase& c : {GapCase{1690, true}, GapCase{1930, false}}) {
    double rate = 0.01, nper = c.nper, pv = 1000, fv = 0, pmt = 0;
    AnnuitySlot(NUMRT_SLOT_PAYMENT)(inst(), &rate, &nper, &pv, &fv, 0, &pmt);
    const double gap = pmt - -10.0;  // the payment less the first period's interest
    SCOPED_TRACE(::testing::Message() << c.nper << " periods, gap " << gap);
    ASSERT_GT(-gap, c.repaid ? 1e-7 : 0.0);
    ASSERT_LT(-gap, c.repaid ? 1e-6 : 1e-7);
    EXPECT_EQ(Bits(Principal(1, 0, rate, nper, pv)), Bits(c.repaid ? gap : 0.0));
  }
  EXPECT_TRUE(host_.errors.empty());
}

// The walks count periods in 32 bits (signed for the interest, unsigned for
// the principal).  A period beyond that count would never be reached: error
// 5, 0 written.  The interest walk is rejected at once; the principal walk
// here grows the balance to +infinity (about 70000 periods), where every
// later period repeats the same step and its "nothing repaid" test can no
// longer end it.
TEST_F(PaymentParts, PeriodBeyondTheWalksReachIsRejected) {
  const double unreachableInterest[] = {2147483647.5, 2147483648.0, 1e300, kInfinity};
  for (double per : unreachableInterest) {
    SCOPED_TRACE(per);
    host_.ClearErrors();
    EXPECT_EQ(Bits(Interest(per, 0)), 0u);
    EXPECT_EQ(host_.errors, std::vector<int32_t>{5});
  }
  const double unreachablePrincipal[] = {4294967295.5, 4294967296.0, 1e300, kInfinity};
  for (double per : unreachablePrincipal) {
    SCOPED_TRACE(per);
    host_.ClearErrors();
    EXPECT_EQ(Bits(Principal(per, 1)), 0u);
    EXPECT_EQ(host_.errors, std::vector<int32_t>{5});
  }
  // At a rate of 0 the balance only grows by the payment and the test never
  // changes its verdict; with nothing to repay it ends the walk at once.
  host_.ClearErrors();
  EXPECT_EQ(Bits(Principal(1e10, 0, 0.0)), 0u);
  EXPECT_EQ(Bits(Principal(kInfinity, 1, -0.0)), 0u);
  EXPECT_EQ(host_.errors, (std::vector<int32_t>{5, 5}));
  host_.ClearErrors();
  EXPECT_EQ(Bits(Principal(1e10, 0, 0.0, 12, 0, 0)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

// Beyond the counter's reach the principal walk can still end, on its
// "nothing repaid" test: then its result 0 stands, with no error.  Here an
// interest-only loan and a NaN rate end in the first period, a negative rate
// drives the balance to where its interest equals the payment (after 407
// and 408 periods), and a rate of -3 swings the balance out to a NaN (after
// 1028 periods).
TEST_F(PaymentParts, PrincipalWalkBeyondTheReachStillEndsWhenNothingIsRepaid) {
  struct Case {
    const char* name;
    double per;
    int32_t type;
    double rate, fv;
  };
  const Case cases[] = {
      {"interest only", 1e10, 0, 0.01, -1000},
      {"NaN rate", kInfinity, 0, kNaN, 0},
      {"negative rate", 1e10, 0, -0.05, 0},
      {"negative rate, paid at start", kInfinity, 1, -0.05, 0},
      {"rate below -2", 1e10, 0, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(Principal(c.per, c.type, c.rate, 12, 1000, c.fv)), 0u);
  }
  EXPECT_TRUE(host_.errors.empty());
}

// The principal counter reaches twice as far as the interest one; a period
// between the two limits is still walked (here it ends in its first period).
TEST_F(PaymentParts, PrincipalStillWalksBetweenTheTwoLimits) {
  EXPECT_EQ(Bits(Principal(3e9, 0, 0.01, 12, 1000, -1000)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
