// The parser's table of powers of ten against the power slot it stands in
// for, over every exponent a text may carry.
#include <bit>
#include <cstdint>

#include "text/powers_of_ten.h"
#include "text_test_support.h"

namespace numrt::testing {
namespace {

class PowersOfTen : public SlotTest {};

TEST_F(PowersOfTen, EveryEntryIsWhatThePowerSlotDelivers) {
  auto power = Slot<NumrtBinaryWideFn>(NUMRT_SLOT_POWER_WIDE);
  for (int32_t e = kSmallestDecimalExponent; e <= kLargestDecimalExponent; ++e) {
    uint64_t delivered = 0x5A5A5A5A5A5A5A5Au;
    power(inst(), 10, static_cast<uint32_t>(e),
          NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE), &delivered);
    ASSERT_EQ(std::bit_cast<uint64_t>(PowerOfTen(e)), delivered) << "10^" << e;
  }
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
