// Random arguments through the finance slots 67-79: amounts and rates from
// raw bits or from ordinary ranges, periods bounded, cash-flow arrays of up
// to 64 elements with any dimension count.  Invariants: only error 5 (and 6
// or 11 for arithmetic the slots share) is raised, no host object is
// touched, the argument values are not written, and the array is only read.
#include <bit>
#include <cstring>

#include "fuzz_support.h"

using namespace numrt::fuzz;

namespace {

constexpr uint32_t kAllowed = Errors({5, 6, 11});

double TakeAmount(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegral<uint8_t>() % 4) {
    case 0: return std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
    case 1:
      return static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-100000000, 100000000)) / 100.0;
    case 2: {
      const double specials[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.5,
                                 1e-300,
                                 1e300,
                                 4.9e-324,
                                 std::bit_cast<double>(0x7FF0000000000000u),
                                 std::bit_cast<double>(0xFFF0000000000000u),
                                 std::bit_cast<double>(0x7FF8000000000000u)};
      return specials[in.ConsumeIntegral<uint8_t>() % 11];
    }
    default: return static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-1000, 1000));
  }
}

double TakeRate(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return TakeAmount(in);
  return static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-20000, 20000)) / 10000.0;
}

// A count of periods or a life: bounded, so that loops over periods stay
// short, but fractional, negative, zero and NaN too.
double TakePeriods(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegral<uint8_t>() % 5) {
    case 0: return static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-4000, 4000)) / 8.0;
    case 1: return std::bit_cast<double>(0x7FF8000000000000u);
    case 2: {
      const double d = std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
      return d > -1000.0 && d < 1000.0 ? d : 0.0;
    }
    default: return static_cast<double>(in.ConsumeIntegralInRange<int32_t>(0, 480));
  }
}

// A host cash-flow array: three header words right before the first
// element, elements on an 8-byte boundary.
struct CashFlows {
  uint64_t block[2 + 64] = {};
  int32_t count = 0;
  const double* first() const { return reinterpret_cast<const double*>(&block[2]); }
};

void TakeFlows(FuzzedDataProvider& in, CashFlows& flows) {
  flows.count = in.ConsumeIntegralInRange<int32_t>(0, 64);
  const int32_t lower = in.ConsumeIntegralInRange<int32_t>(-1000, 1000);
  const uint8_t dimsByte = in.ConsumeIntegral<uint8_t>();
  const int32_t dims = dimsByte < 224 ? 1 : static_cast<int32_t>(dimsByte - 224) - 2;
  const int32_t header[3] = {lower + flows.count - 1, lower, dims};
  std::memcpy(reinterpret_cast<unsigned char*>(&flows.block[2]) - 12, header, 12);
  for (int32_t i = 0; i < flows.count; ++i) {
    const double v = TakeAmount(in);
    std::memcpy(&flows.block[2 + i], &v, 8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in);
  auto* self = h.self();
  const int32_t types[] = {0, 1, -1, 2, INT32_MIN};

  while (in.remaining_bytes() > 0) {
    const uint8_t slot = NUMRT_SLOT_DOUBLE_DECLINING_BALANCE + in.ConsumeIntegral<uint8_t>() % 13;
    double v[6];
    for (double& x : v) x = TakeAmount(in);
    const int32_t type = types[in.ConsumeIntegral<uint8_t>() % 5];
    double out = 0.0;
    switch (slot) {
      case NUMRT_SLOT_DOUBLE_DECLINING_BALANCE:
        v[2] = TakePeriods(in);
        v[3] = TakePeriods(in);
        h.Slot<NumrtDoubleDecliningBalanceFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], &v[4], &out);
        break;
      case NUMRT_SLOT_FUTURE_VALUE:
      case NUMRT_SLOT_PRESENT_VALUE:
      case NUMRT_SLOT_PAYMENT:
        v[0] = TakeRate(in);
        v[1] = TakePeriods(in);
        h.Slot<NumrtAnnuityFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], type, &out);
        break;
      case NUMRT_SLOT_PERIOD_COUNT:
        v[0] = TakeRate(in);
        h.Slot<NumrtAnnuityFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], type, &out);
        break;
      case NUMRT_SLOT_INTEREST_PAYMENT:
      case NUMRT_SLOT_PRINCIPAL_PAYMENT:
        v[0] = TakeRate(in);
        v[1] = TakePeriods(in);
        v[2] = TakePeriods(in);
        h.Slot<NumrtAnnuityPeriodFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], &v[4], type, &out);
        break;
      case NUMRT_SLOT_RATE_PER_PERIOD:
        v[0] = TakePeriods(in);
        v[5] = TakeRate(in);
        h.Slot<NumrtRatePerPeriodFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], type, &v[5], &out);
        break;
      case NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION:
        v[2] = TakePeriods(in);
        h.Slot<NumrtStraightLineDepreciationFn>(slot)(self, &v[0], &v[1], &v[2], &out);
        break;
      case NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION:
        v[2] = TakePeriods(in);
        v[3] = TakePeriods(in);
        h.Slot<NumrtSumOfYearsDepreciationFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], &out);
        break;
      default: {  // the three cash-flow slots
        CashFlows flows;
        TakeFlows(in, flows);
        CashFlows copy = flows;
        v[0] = TakeRate(in);
        v[1] = TakeRate(in);
        if (slot == NUMRT_SLOT_NET_PRESENT_VALUE) {
          h.Slot<NumrtNetPresentValueFn>(slot)(self, &v[0], flows.first(), &out);
        } else if (slot == NUMRT_SLOT_INTERNAL_RATE_OF_RETURN) {
          h.Slot<NumrtInternalRateOfReturnFn>(slot)(self, flows.first(), &v[0], &out);
        } else {
          h.Slot<NumrtModifiedInternalRateOfReturnFn>(slot)(self, flows.first(), &v[0], &v[1],
                                                            &out);
        }
        Check(std::memcmp(copy.block, flows.block, sizeof flows.block) == 0,
              "a cash-flow slot only reads its array");
        break;
      }
    }
    // A NaN result is the one delivered NaN, except the estimate that
    // InternalRateOfReturn hands back unchanged.
    const uint64_t bits = std::bit_cast<uint64_t>(out);
    if ((bits & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u &&
        !(slot == NUMRT_SLOT_INTERNAL_RATE_OF_RETURN && bits == std::bit_cast<uint64_t>(v[0]))) {
      Check(bits == 0x7FF8000000000000u, "a NaN result is 0x7FF8000000000000");
    }
    h.AfterCall("finance slot", kAllowed);
    h.host().ClearErrors();
  }
  return 0;
}
