// Arithmetic the targets have got wrong, through the library and directly.
#include <gtest/gtest.h>

#include "support/slot_test.h"

namespace numrt::testing {
namespace {

// armel's soft-float subtraction misrounded when the exponents differ by 33
// and the difference drops a binade (the build now links its own).
TEST(TargetArithmetic, SubtractionAcrossThirtyThreeBinadesRoundsToNearest) {
  struct Case {
    uint64_t a, b, sum;
  };
  const Case cases[] = {
      {0x3FF0000000000000u, 0xBDE7AC7860000000u, 0x3FEFFFFFFFE85388u},
      {0x3FF0000000000001u, 0xBDEBE2FA4C094859u, 0x3FEFFFFFFFE41D08u},
      {0x3FF0000000000000u, 0xBDE8E0435315B38Fu, 0x3FEFFFFFFFE71FBDu},
  };
  for (const Case& c : cases) {
    volatile double a = DoubleFromBits(c.a), b = DoubleFromBits(c.b);
    EXPECT_EQ(Bits(a + b), c.sum) << std::hex << c.a << " + " << c.b;
    EXPECT_EQ(Bits(a - -b), c.sum) << std::hex << c.a << " - " << c.b;
  }
}

class TargetSlots : public SlotTest {};

TEST_F(TargetSlots, ExponentialOfATinySingleIsTheSeriesSum) {
  uint64_t out = 0;
  Slot<NumrtUnaryWideFn>(NUMRT_SLOT_EXPONENTIAL_WIDE)(inst(), 0xAF3D63C3u, NUMRT_TYPEWORD(1, 0, 2),
                                                      &out);
  EXPECT_EQ(out, 0x3FEFFFFFFFE85388u);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
