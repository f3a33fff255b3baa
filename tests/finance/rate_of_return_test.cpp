// NetPresentValue (73), InternalRateOfReturn (70),
// ModifiedInternalRateOfReturn (71) and RatePerPeriod (77) as a host calls
// them, with host arrays laid out as the host lays them out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "finance_test_support.h"
#include "frame/error_numbers.h"

namespace numrt::testing {
namespace {

class RateOfReturn : public FinanceSlotTest {
 protected:
  int32_t Npv(double rate, const HostArray& a) {
    return Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE)(inst(), &rate, a.data(),
                                                                      Out());
  }
  int32_t Irr(const HostArray& a, double estimate) {
    return Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)(inst(), a.data(),
                                                                                 &estimate, Out());
  }
  int32_t Mirr(const HostArray& a, double financeRate, double reinvestRate) {
    return Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)(
        inst(), a.data(), &financeRate, &reinvestRate, Out());
  }
  int32_t Rate(double nper, double pmt, double pv, double fv, int32_t type, double estimate) {
    return Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD)(inst(), &nper, &pmt, &pv, &fv,
                                                                  type, &estimate, Out());
  }
  std::vector<int32_t> NoErrors() const { return {}; }
  std::vector<int32_t> Error5() const { return {5}; }
};

// A loan of 10000 repaid by 119 payments of 150.
std::vector<double> LongLoan() {
  std::vector<double> v(120, 150.0);
  v[0] = -10000.0;
  return v;
}

TEST_F(RateOfReturn, NetPresentValueDiscountsTheFirstFlowByOnePeriod) {
  EXPECT_EQ(Npv(0.1, HostArray{-100, 50, 60}), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0xC012081400C4F3F0u);  // -4.507888805409479
  HostArray fromOne({-100, 50, 60}, 1);       // the bounds do not matter, only the count
  EXPECT_EQ(Npv(0.1, fromOne), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0xC012081400C4F3F0u);
  EXPECT_EQ(Npv(0.01, HostArray(LongLoan())), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0x4079592C757806FEu);  // 405.5733542145316
  EXPECT_EQ(Npv(0.1, HostArray(std::vector<double>{})), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), Bits(0.0));
  EXPECT_EQ(Npv(-1.0, HostArray{-100}), NUMRT_S_OK);  // any rate: -100 / 0 passes through
  EXPECT_EQ(OutBits(), Bits(kInfinity) ^ 0x8000000000000000u);
  EXPECT_EQ(host_.errors, NoErrors());
}

TEST_F(RateOfReturn, InternalRateOfReturnSearchesFromTheEstimate) {
  struct Case {
    const char* name;
    std::vector<double> flows;
    double estimate;
    uint64_t bits;
  };
  const Case cases[] = {
      {"estimate 0.1", {-100, 50, 60}, 0.1, 0x3FB05E7077E28D95},  // 0.06394102980498524
      {"estimate 0 means 0.1", {-100, 50, 60}, 0.0, 0x3FB05E7077E28D95},
      {"first round fails, -0.9 finds it", {-100, 50, 60}, 0.9, 0x3FB05E7077E2895D},
      {"restart finds the other root", {-100, 50, 60}, 1.5, 0xBFF905E7077E28D9},
      // Flows this large never get below 1e-10: accepted after a full round.
      {"accepted below 1e-6", {-1e9, 5e8, 6e8}, 0.1, 0x3FB05E7077E28D9A},
      {"120 flows", LongLoan(), 0.1, 0x3F863558A28F5A1C},  // 0.01084393735974936
      {"no flows: the estimate at once", {}, 0.25, 0x3FD0000000000000},
      {"no flows, estimate 0", {}, 0.0, 0x3FB999999999999A},
      // The estimate handed back is a copy: a NaN keeps its sign and payload.
      {"no flows, a NaN estimate",
       {},
       std::bit_cast<double>(0xFFF4000000000123ull),
       0xFFF4000000000123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Irr(HostArray(c.flows), c.estimate), NUMRT_S_OK);
    EXPECT_EQ(OutBits(), c.bits) << OutValue();
  }
  EXPECT_EQ(host_.errors, NoErrors());
}

TEST_F(RateOfReturn, FailedSearchWritesZeroAndRaisesError5) {
  const struct {
    const char* name;
    std::vector<double> flows;
    double estimate;
  } cases[] = {
      {"no change of sign", {100, 50}, 0.1},
      {"diverges from both starts", {-100, 50, 60}, 5.0},
      {"far from the root", LongLoan(), 0.5},
      {"noise above 1e-6", {-1e13, 5e12, 6e12}, 0.1},
      // The slope of 1 / (1 + x) - 1 / (1 + x)^2 is 0 at x = 1; from -1 on every value is a NaN.
      {"zero slope, then NaNs", {1, -1}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearErrors();
    EXPECT_EQ(Irr(HostArray(c.flows), c.estimate), NUMRT_E_FAIL);
    EXPECT_EQ(OutBits(), Bits(0.0));
    EXPECT_EQ(host_.errors, Error5());
  }
}

TEST_F(RateOfReturn, ModifiedRateCombinesTheTwoRates) {
  EXPECT_EQ(Mirr(HostArray{-100, 50, 60}, 0.1, 0.12), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0x3FB3B86EA20AE5E0u);  // 0.07703296142690119
  // Nothing else is checked: a single flow takes Power(+0, 1 / 0) = +0.
  EXPECT_EQ(Mirr(HostArray{-100}, 0.1, 0.12), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), Bits(-1.0));
  // Without a negative flow the ratio divides by 0 and stays non-finite.
  EXPECT_EQ(Mirr(HostArray{100, 50}, 0.1, 0.12), NUMRT_S_OK);
  EXPECT_EQ(OutBits() & 0x7FF0000000000000u, 0x7FF0000000000000u);
  EXPECT_EQ(host_.errors, NoErrors());
}

TEST_F(RateOfReturn, RatePerPeriodSolvesTheAnnuity) {
  const double payment = -88.8487886783439;  // Payment(0.01, 12, 1000, 0, 0)
  const double paymentAtStart = -87.96909770133058;
  EXPECT_EQ(Rate(12, payment, 1000, 0, 0, 0.1), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0x3F847AE147AE1E04u);                  // 0.010000000000004235
  EXPECT_EQ(Rate(12, payment, 1000, 0, 0, 0.0), NUMRT_S_OK);  // 0 is searched from 0
  EXPECT_EQ(OutBits(), 0x3F847AE147AE1667u);                  // 0.010000000000000854
  EXPECT_EQ(Rate(12, paymentAtStart, 1000, 0, 1, 0.1), NUMRT_S_OK);
  EXPECT_EQ(OutBits(), 0x3F847AE147AE1FA1u);  // 0.010000000000004951
  EXPECT_EQ(host_.errors, NoErrors());

  EXPECT_EQ(Rate(12, 100, 1000, 0, 0, 0.1), NUMRT_E_FAIL);  // both receive: no rate
  EXPECT_EQ(OutBits(), Bits(0.0));
  EXPECT_EQ(host_.errors, Error5());
}

// A two-dimensional array, or bounds the wrong way round beyond the empty
// array: error 5, nothing written.  Under the address sanitizer a read past
// the three flows would also be reported.
TEST_F(RateOfReturn, UnreadableArraysRaiseError5AndWriteNothing) {
  const struct {
    int32_t dimensions, lower, upper;
  } headers[] = {{2, 0, 2}, {0, 0, 2}, {1, 0, -2}, {1, 3, 0}, {1, INT32_MIN, INT32_MAX}};
  for (const auto& h : headers) {
    SCOPED_TRACE(::testing::Message() << h.dimensions << " " << h.lower << ".." << h.upper);
    HostArray flows{-100, 50, 60};
    flows.SetHeader(h.dimensions, h.lower, h.upper);
    host_.ClearErrors();
    EXPECT_EQ(Npv(0.1, flows), NUMRT_E_FAIL);
    EXPECT_EQ(OutBits(), kUntouched);
    EXPECT_EQ(Irr(flows, 0.1), NUMRT_E_FAIL);
    EXPECT_EQ(OutBits(), kUntouched);
    EXPECT_EQ(Mirr(flows, 0.1, 0.12), NUMRT_E_FAIL);
    EXPECT_EQ(OutBits(), kUntouched);
    EXPECT_EQ(host_.errors, (std::vector<int32_t>{5, 5, 5}));
  }
}

}  // namespace
}  // namespace numrt::testing
