// Test support for the financial slots: typed access to slots 67 to 79 and
// host cash-flow arrays laid out as the host lays them out.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "support/slot_test.h"

namespace numrt::testing {

// A host cash-flow array: the three 32-bit words upperBound, lowerBound and
// dimensionCount stand right before the first Double, which is 8-aligned.
class HostArray {
 public:
  HostArray(std::initializer_list<double> values) : HostArray(std::vector<double>(values)) {}
  explicit HostArray(const std::vector<double>& values, int32_t lowerBound = 0)
      : words_(4 + 2 * values.size() + 2) {  // pad, header, elements, a spare
    SetHeader(1, lowerBound, lowerBound + static_cast<int32_t>(values.size()) - 1);
    if (!values.empty()) std::memcpy(&words_[4], values.data(), values.size() * sizeof(double));
  }

  void SetHeader(int32_t dimensionCount, int32_t lowerBound, int32_t upperBound) {
    words_[1] = static_cast<uint32_t>(upperBound);
    words_[2] = static_cast<uint32_t>(lowerBound);
    words_[3] = static_cast<uint32_t>(dimensionCount);
  }

  const double* data() const { return reinterpret_cast<const double*>(&words_[4]); }

 private:
  std::vector<uint32_t> words_;
};

static_assert(sizeof(NumrtHostArrayHeader) == 12);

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
