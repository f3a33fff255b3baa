// A fixture for slot tests: a reference host and one library instance made
// through _libConstructor, with typed access to the table and small helpers
// for operands.  After each test the fixture checks that the host saw no
// misuse of its objects.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/type_word.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::testing {

using refhost::ReferenceHost;

// Short names of the type codes, for tables of cases.
constexpr uint32_t kL = kLong, kS = kSingle, kD = kDouble, kC = kCurrency, kB = kBoolean;

inline uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
inline uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
inline double DoubleFromBits(uint64_t b) { return std::bit_cast<double>(b); }
inline float SingleFromBits(uint32_t b) { return std::bit_cast<float>(b); }

// Operand words.  Double and Currency operands point at storage that lives
// as long as the Operands object.
class Operands {
 public:
  NumrtOperandWord Long(int32_t v) { return static_cast<uint32_t>(v); }
  NumrtOperandWord Single(float v) { return std::bit_cast<uint32_t>(v); }
  NumrtOperandWord Double(double v) { return Keep(std::bit_cast<uint64_t>(v)); }
  NumrtOperandWord Currency(int64_t raw) { return Keep(static_cast<uint64_t>(raw)); }

 private:
  NumrtOperandWord Keep(uint64_t bits) {
    // Each value gets its own block, so earlier words stay valid.
    return reinterpret_cast<NumrtOperandWord>(blocks_.emplace_back(new uint64_t(bits)).get());
  }
  std::vector<std::unique_ptr<uint64_t>> blocks_;
};

class SlotTest : public ::testing::Test {
 protected:
  SlotTest() : instance_(host_, &_libConstructor) {}

  void TearDown() override { EXPECT_TRUE(host_.faults.empty()) << host_.faults.front(); }

  NumrtLibInstance* inst() const { return instance_.get(); }
  template <typename Fn>
  Fn Slot(int slot) const {
    return instance_.Slot<Fn>(slot);
  }

  ReferenceHost host_;
  refhost::Instance instance_;
  Operands ops_;
};

}  // namespace numrt::testing
