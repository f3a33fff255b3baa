// Typed values and slot calls for the arithmetic tests: a value carries its
// type code and its bits, and the fixture calls the wide or narrow slot of
// an operation as the result type requires.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "numrt/numrt.h"
#include "support/slot_test.h"

namespace numrt::testing {

struct Value {
  uint32_t type;
  uint64_t bits;
  bool operator==(const Value&) const = default;
};

inline Value L(int32_t v) { return {NUMRT_TYPE_LONG, static_cast<uint32_t>(v)}; }
inline Value S(float v) { return {NUMRT_TYPE_SINGLE, Bits(v)}; }
inline Value D(double v) { return {NUMRT_TYPE_DOUBLE, Bits(v)}; }
inline Value C(int64_t raw) { return {NUMRT_TYPE_CURRENCY, static_cast<uint64_t>(raw)}; }
// Currency from whole units and ten-thousandths: Cy(-1, 5000) is -1.5.
inline Value Cy(int64_t units, int64_t tenThousandths = 0) {
  return C(units * 10000 + (units < 0 ? -tenThousandths : tenThousandths));
}

inline void PrintTo(const Value& v, std::ostream* os) {
  switch (v.type) {
    case NUMRT_TYPE_LONG: *os << "Long " << static_cast<int32_t>(v.bits); break;
    case NUMRT_TYPE_SINGLE:
      *os << "Single " << SingleFromBits(static_cast<uint32_t>(v.bits)) << " (0x" << std::hex
          << v.bits << std::dec << ")";
      break;
    case NUMRT_TYPE_DOUBLE:
      *os << "Double " << DoubleFromBits(v.bits) << " (0x" << std::hex << v.bits << std::dec << ")";
      break;
    case NUMRT_TYPE_CURRENCY: *os << "Currency raw " << static_cast<int64_t>(v.bits); break;
    default: *os << "type " << v.type << " bits " << v.bits; break;
  }
}

inline bool IsWide(uint32_t type) {
  return type == NUMRT_TYPE_DOUBLE || type == NUMRT_TYPE_CURRENCY;
}

class ArithTest : public SlotTest {
 protected:
  // These operations obtain no host objects; none may be left alive.
  void TearDown() override {
    SlotTest::TearDown();
    EXPECT_EQ(host_.LiveObjects(), 0);
  }

  NumrtOperandWord Word(const Value& v) {
    switch (v.type) {
      case NUMRT_TYPE_DOUBLE: return ops_.Double(DoubleFromBits(v.bits));
      case NUMRT_TYPE_CURRENCY: return ops_.Currency(static_cast<int64_t>(v.bits));
      default: return static_cast<NumrtOperandWord>(static_cast<uint32_t>(v.bits));
    }
  }

  // A binary operator: the wide slot for a Double or Currency result, the
  // narrow slot (wideSlot + 1) otherwise.
  Value Binary(int wideSlot, const Value& a, const Value& b, uint32_t result) {
    const uint32_t w = NUMRT_TYPEWORD(a.type, b.type, result);
    if (IsWide(result)) {
      uint64_t out = 0xDEADBEEFDEADBEEFu;
      Slot<NumrtBinaryWideFn>(wideSlot)(inst(), Word(a), Word(b), w, &out);
      return {result, out};
    }
    const int32_t r = Slot<NumrtBinaryNarrowFn>(wideSlot + 1)(inst(), Word(a), Word(b), w);
    return {result, static_cast<uint32_t>(r)};
  }

  // A one-operand function, wide or narrow by the result type.
  Value Unary(int wideSlot, const Value& a, uint32_t result) {
    const uint32_t w = NUMRT_TYPEWORD(a.type, 0, result);
    if (IsWide(result)) {
      uint64_t out = 0xDEADBEEFDEADBEEFu;
      Slot<NumrtUnaryWideFn>(wideSlot)(inst(), Word(a), w, &out);
      return {result, out};
    }
    const int32_t r = Slot<NumrtUnaryNarrowFn>(wideSlot + 1)(inst(), Word(a), w);
    return {result, static_cast<uint32_t>(r)};
  }

  int32_t Compare(int slot, const Value& a, const Value& b) {
    return Slot<NumrtCompareFn>(slot)(inst(), Word(a), Word(b), NUMRT_TYPEWORD(a.type, b.type, 0));
  }

  // The errors raised since the last call, cleared.
  std::vector<int32_t> TakeErrors() {
    std::vector<int32_t> e = host_.errors;
    host_.ClearErrors();
    return e;
  }
};

using Errors = std::vector<int32_t>;

}  // namespace numrt::testing
