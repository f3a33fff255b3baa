// Test support for the financial slots: typed access to slots 67 to 79 and
// host cash-flow arrays laid out as the host lays them out.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "numrt/host_array.h"
#include "support/slot_test.h"

namespace numrt::testing {

using refhost::HostArray;

// What a slot left in its out location: kUntouched marks "nothing written".
constexpr uint64_t kUntouched = 0x5A5A5A5A5A5A5A5Aull;

inline bool IsNaN(double v) {
  const uint64_t b = std::bit_cast<uint64_t>(v);
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0;
}

class FinanceSlotTest : public SlotTest {
 protected:
  // Every call starts with the out location marked untouched.
  double* Out() {
    out_ = std::bit_cast<double>(kUntouched);
    return &out_;
  }
  uint64_t OutBits() const { return Bits(out_); }
  double OutValue() const { return out_; }

  NumrtAnnuityFn AnnuitySlot(int slot) { return Slot<NumrtAnnuityFn>(slot); }
  NumrtAnnuityPeriodFn AnnuityPeriodSlot(int slot) { return Slot<NumrtAnnuityPeriodFn>(slot); }

  double out_ = 0.0;
};

}  // namespace numrt::testing

namespace numrt::testing {
constexpr double kInfinity = std::bit_cast<double>(0x7FF0000000000000ull);
constexpr double kNaN = std::bit_cast<double>(0x7FF8000000000000ull);
// Every NaN the financial functions compute, whatever the machine makes:
// the logarithm's domain NaN and NaN operands carried through included.
constexpr uint64_t kDeliveredNaN = 0x7FF8000000000000ull;
constexpr double kNegativeNaN = std::bit_cast<double>(0xFFF8000000000123ull);
}  // namespace numrt::testing
