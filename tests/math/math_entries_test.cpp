// The math entries and the power operator as the host calls them: through
// _libConstructor and the table, with every operand and result type.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "frame/slot_names.h"
#include "math/elementary.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

// A one-argument entry has no right operand, so that field of the type word is 0.
constexpr uint32_t Unary(uint32_t operand, uint32_t result) {
  return NUMRT_TYPEWORD(operand, 0, result);
}
// Wide and PowerWide fill the output with this pattern before the call, so a call that writes
// nothing can be told from one that writes 0.
constexpr uint64_t kUntouched = 0xDEADBEEFDEADBEEFu;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kHalfPi = DoubleFromBits(0x3FF921FB54442D18u);

using Errors = std::vector<int32_t>;

// Each helper looks up a slot and calls it on the fixture's instance. Wide forms deliver 64 bits
// (Double or Currency) through a pointer, narrow forms return 32 bits (Long or Single) directly.
// The tests compare these with the cores called directly, and read host_.errors to see what was
// raised on the way.
class MathEntries : public SlotTest {
 protected:
  uint64_t Wide(int slot, NumrtOperandWord w, uint32_t typeWord) {
    uint64_t out = kUntouched;
    Slot<NumrtUnaryWideFn>(slot)(inst(), w, typeWord, &out);
    return out;
  }
  // There is no output variable to mark here: a rejected narrow call shows as a returned 0 plus an
  // entry in host_.errors.
  int32_t Narrow(int slot, NumrtOperandWord w, uint32_t typeWord) {
    return Slot<NumrtUnaryNarrowFn>(slot)(inst(), w, typeWord);
  }
  uint64_t PowerWide(NumrtOperandWord a, NumrtOperandWord b, uint32_t typeWord) {
    uint64_t out = kUntouched;
    Slot<NumrtBinaryWideFn>(NUMRT_SLOT_POWER_WIDE)(inst(), a, b, typeWord, &out);
    return out;
  }
  int32_t PowerNarrow(NumrtOperandWord a, NumrtOperandWord b, uint32_t typeWord) {
    return Slot<NumrtBinaryNarrowFn>(NUMRT_SLOT_POWER_NARROW)(inst(), a, b, typeWord);
  }
};

// ---------------------------------------------------------------------------
// The power operator
// ---------------------------------------------------------------------------

// The text parser's call: Long 10, Long n, TypeWord 2, for n in -324..308.
TEST_F(MathEntries, PowersOfTenForTheTextParser) {
  // 633 exponents, each compared with the core to the last bit. ASSERT stops at the first mismatch
  // instead of printing hundreds.
  for (int32_t n = -324; n <= 308; ++n) {
    const uint64_t got = PowerWide(ops_.Long(10), ops_.Long(n), 2);
    ASSERT_EQ(got, Bits(Power(10.0, static_cast<double>(n)))) << n;
  }
  // Checked once for the whole sweep: neither the smallest nor the largest power may raise an
  // error.
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(2), 2), 0x4058FFFFFFFFFFFDu);  // 99.99999999999996
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(3), 2), 0x408F400000000001u);  // 1000.0000000000001
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(-2), 2),
            0x3F847AE147AE147Du);  // 0.010000000000000004
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(0), 2), Bits(1.0));
  // The cores work in rounded steps, so 10^308 is not exactly 1e308. The next two lines only ask
  // for the right magnitude, within 1 percent.
  const double top = DoubleFromBits(PowerWide(ops_.Long(10), ops_.Long(308), 2));
  EXPECT_GT(top, 0.99e308);
  EXPECT_LT(top, 1.01e308);
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(-324), 2), 0u);  // below the range: +0
}

TEST_F(MathEntries, PowerOperatorStatedCases) {
  const uint32_t toDouble = NUMRT_TYPEWORD(kL, kL, kD);
  EXPECT_EQ(PowerWide(ops_.Long(2), ops_.Long(3), toDouble), 0x401FFFFFFFFFFFFCu);
  // The Double result is 7.9999999999999964, so getting 8 shows that the conversion to Long
  // rounds; cutting off the fraction would give 7.
  EXPECT_EQ(PowerNarrow(ops_.Long(2), ops_.Long(3), NUMRT_TYPEWORD(kL, kL, kL)), 8);
  EXPECT_EQ(PowerWide(ops_.Long(0), ops_.Long(-1), toDouble), 0u);
  EXPECT_EQ(PowerWide(ops_.Long(10), ops_.Long(400), toDouble), Bits(kInf));
  // Covers the cases above together: 0^-1 gives +0 and 10^400 gives +inf, both without an error.
  // The one-argument entries differ, since there an infinite result raises 5.
  EXPECT_TRUE(host_.errors.empty());

  const uint32_t doubles = NUMRT_TYPEWORD(kD, kD, kD);
  // A negative base with a fractional exponent has no real result. The wide form raises 5 and
  // leaves the output as it was.
  EXPECT_EQ(PowerWide(ops_.Double(-8.0), ops_.Double(1.0 / 3.0), doubles), kUntouched);
  EXPECT_EQ(host_.errors, Errors{5});
  host_.ClearErrors();
  // The narrow form converts the +0 its wide step left behind.
  EXPECT_EQ(PowerNarrow(ops_.Double(-8.0), ops_.Double(1.0 / 3.0), NUMRT_TYPEWORD(kD, kD, kL)), 0);
  EXPECT_EQ(PowerNarrow(ops_.Double(-8.0), ops_.Double(0.5), NUMRT_TYPEWORD(kD, kD, kS)), 0);
  // One error for each of the two narrow calls, although both also return a plain 0.
  EXPECT_EQ(host_.errors, (Errors{5, 5}));
}

// Each operand is converted in its own type: the left through the operand
// field, the right through its own field.
TEST_F(MathEntries, PowerOperandAndResultTypes) {
  // About 2.25. The expected bits are taken from the core, so the test is about operand conversion
  // and not about the accuracy of the power.
  const uint64_t fourPointFive = Bits(Power(1.5, 2.0));
  EXPECT_EQ(PowerWide(ops_.Single(1.5f), ops_.Long(2), NUMRT_TYPEWORD(kS, kL, kD)), fourPointFive);
  // A Currency is an integer count of ten-thousandths, so raw 15000 is 1.5. The expected value
  // multiplies by the Double nearest 0.0001; dividing by 10000 could round differently.
  EXPECT_EQ(PowerWide(ops_.Currency(15000), ops_.Double(2.0), NUMRT_TYPEWORD(kC, kD, kD)),
            Bits(Power(15000 * DoubleFromBits(0x3F1A36E2EB1C432Du), 2.0)));
  EXPECT_EQ(PowerWide(ops_.Long(2), ops_.Currency(-10000), NUMRT_TYPEWORD(kL, kC, kD)),
            Bits(Power(2.0, -1.0)));
  EXPECT_EQ(PowerWide(ops_.Long(2), ops_.Single(0.5f), NUMRT_TYPEWORD(kL, kS, kD)),
            Bits(Power(2.0, 0.5)));
  // Results go out through the conversions: 2^0.5 = 1.4142135623730954
  // is 1.4142 as a Currency.
  EXPECT_EQ(
      static_cast<int64_t>(PowerWide(ops_.Long(2), ops_.Double(0.5), NUMRT_TYPEWORD(kL, kD, kC))),
      14142);
  // A narrow Single result travels as the bit pattern of the float inside an int32_t, so the
  // comparison is of bits and not of a converted number.
  EXPECT_EQ(PowerNarrow(ops_.Long(2), ops_.Double(0.5), NUMRT_TYPEWORD(kL, kD, kS)),
            static_cast<int32_t>(Bits(static_cast<float>(Power(2.0, 0.5)))));
  // 2.5^2 is about 6.25, which becomes 6 as a Long.
  EXPECT_EQ(PowerNarrow(ops_.Double(2.5), ops_.Long(2), NUMRT_TYPEWORD(kD, kL, kL)), 6);
  EXPECT_TRUE(host_.errors.empty());
}

// ---------------------------------------------------------------------------
// One-argument entries
// ---------------------------------------------------------------------------

struct Function {
  // The narrow form of each function sits in the next slot, which is why the tests below use
  // wideSlot + 1. A new row must keep to that pairing.
  int wideSlot;
  double (*core)(double);
};

const Function kFunctions[] = {
    {NUMRT_SLOT_SINE_WIDE, Sine},
    {NUMRT_SLOT_COSINE_WIDE, Cosine},
    {NUMRT_SLOT_TANGENT_WIDE, Tangent},
    {NUMRT_SLOT_ARC_TANGENT_WIDE, ArcTangent},
    {NUMRT_SLOT_NATURAL_LOG_WIDE, NaturalLog},
    {NUMRT_SLOT_EXPONENTIAL_WIDE, Exponential},
    {NUMRT_SLOT_SQUARE_ROOT_WIDE, SquareRoot},
};

// Every operand type comes in as Double and every result type goes out
// through the conversions: the same bits as converting the core's result.
TEST_F(MathEntries, EveryFunctionWithEveryOperandAndResultType) {
  const double scale = DoubleFromBits(0x3F1A36E2EB1C432Du);  // Currency raw to Double
  for (const Function& f : kFunctions) {
    // The same number three ways: the encoded operand, its type for the type word, and the Double
    // that the entry should hand to the core.
    struct Operand {
      NumrtOperandWord word;
      uint32_t type;
      double value;
    };
    // All values are small and positive, so no function leaves its domain or overflows and the
    // error list can be expected to stay empty.
    const Operand operands[] = {
        {ops_.Long(3), kL, 3.0},
        {ops_.Single(0.75f), kS, 0.75},
        {ops_.Double(1.25), kD, 1.25},
        {ops_.Currency(23456), kC, 23456 * scale},
    };
    // Seven functions, four operand types and four result types make 112 comparisons; the trace
    // names the slot and type of one that fails.
    for (const Operand& o : operands) {
      const double r = f.core(o.value);
      SCOPED_TRACE(::testing::Message() << SlotOperation(f.wideSlot) << " of type " << o.type);
      EXPECT_EQ(Wide(f.wideSlot, o.word, Unary(o.type, kD)), Bits(r));
      // The expected Currency comes from the library's own convert entry, fed with the core's
      // Double. The test thus ties the math entries to the shared conversion without repeating its
      // rounding rule here.
      uint64_t currency = 0;
      Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), ops_.Double(r), Unary(kD, kC),
                                                      &currency);
      EXPECT_EQ(Wide(f.wideSlot, o.word, Unary(o.type, kC)), currency);
      EXPECT_EQ(Narrow(f.wideSlot + 1, o.word, Unary(o.type, kS)),
                static_cast<int32_t>(Bits(static_cast<float>(r))));
      // As with Currency, the convert entry supplies the expected Long, so both paths must round
      // alike.
      EXPECT_EQ(Narrow(f.wideSlot + 1, o.word, Unary(o.type, kL)),
                Slot<NumrtUnaryNarrowFn>(NUMRT_SLOT_CONVERT_NARROW)(inst(), ops_.Double(r),
                                                                    Unary(kD, kL)));
    }
  }
  EXPECT_TRUE(host_.errors.empty());
}

// The same bits as the direct calls of the cores give, here with Long operands: whole numbers
// convert to Double exactly, so the last bit must not change.
TEST_F(MathEntries, StatedValuesThroughTheTable) {
  EXPECT_EQ(Wide(NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Long(10), Unary(kL, kD)), 0x40026BB1BBB55515u);
  EXPECT_EQ(Wide(NUMRT_SLOT_SINE_WIDE, ops_.Long(100), Unary(kL, kD)), 0xBFE03425B78C4D71u);
  EXPECT_EQ(Wide(NUMRT_SLOT_TANGENT_WIDE, ops_.Long(-1), Unary(kL, kD)), 0xBFF8EB245CBEE3A4u);
  EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, ops_.Long(9), Unary(kL, kD)), 0x4007FFFFFFFFFFFFu);
  // The wide result just above is 2.9999999999999996; as a Long it rounds to 3.
  EXPECT_EQ(Narrow(NUMRT_SLOT_SQUARE_ROOT_NARROW, ops_.Long(9), Unary(kL, kL)), 3);
  EXPECT_EQ(Wide(NUMRT_SLOT_ARC_TANGENT_WIDE, ops_.Long(1), Unary(kL, kD)), 0x3FE921FB54442D19u);
  EXPECT_TRUE(host_.errors.empty());
}

// The logarithm of +inf follows its steps to the finite 1024 ln 2, so the
// entries deliver it (and its square root, 2^512) like any other value.
TEST_F(MathEntries, InfiniteArgumentsWithFiniteResultsAreDelivered) {
  // The operand itself is infinite, yet no error is expected: what counts is whether the result is
  // finite.
  EXPECT_EQ(Wide(NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Double(kInf), Unary(kD, kD)),
            0x40862E42FEFA39EFu);
  EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, ops_.Double(kInf), Unary(kD, kD)),
            0x5FF0000000000000u);
  EXPECT_TRUE(host_.errors.empty());
}

// Unusable results raise 5 (never 6) and deliver 0 in the result type.
TEST_F(MathEntries, InfiniteOrNaNResultsAreErrorFiveAndZero) {
  struct Case {
    int wideSlot;
    NumrtOperandWord word;
    uint32_t type;
  };
  // Three kinds of unusable result: logarithms of zero or negative numbers in each operand type,
  // infinities from Exponential and Tangent, and NaN operands that pass through as NaN.
  const Case cases[] = {
      {NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Long(0), kL},
      {NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Long(-1), kL},
      {NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Single(-0.0f), kS},
      {NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Double(-1.0), kD},
      {NUMRT_SLOT_NATURAL_LOG_WIDE, ops_.Currency(0), kC},
      {NUMRT_SLOT_EXPONENTIAL_WIDE, ops_.Double(710.0), kD},
      {NUMRT_SLOT_EXPONENTIAL_WIDE, ops_.Long(1000), kL},
      {NUMRT_SLOT_TANGENT_WIDE, ops_.Double(kHalfPi), kD},
      {NUMRT_SLOT_SINE_WIDE, ops_.Double(DoubleFromBits(0x7FF8000000000000u)), kD},
      {NUMRT_SLOT_ARC_TANGENT_WIDE, ops_.Double(DoubleFromBits(0xFFF0000000000001u)), kD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.wideSlot << " type " << c.type);
    // The errors of one case must not count towards the next, as the list is compared whole.
    host_.ClearErrors();
    // 0 and not kUntouched: here the wide form does write its output, unlike a rejected square
    // root or power.
    EXPECT_EQ(Wide(c.wideSlot, c.word, Unary(c.type, kD)), 0u);
    EXPECT_EQ(Wide(c.wideSlot, c.word, Unary(c.type, kC)), 0u);
    EXPECT_EQ(Narrow(c.wideSlot + 1, c.word, Unary(c.type, kL)), 0);
    EXPECT_EQ(Narrow(c.wideSlot + 1, c.word, Unary(c.type, kS)), 0);
    // One error 5 for each of the four calls, also for the overflow of Exponential(710).
    EXPECT_EQ(host_.errors, (Errors{5, 5, 5, 5}));
  }
}

// The sign is checked in the operand's own type before any conversion; a
// rejected wide call writes nothing.
TEST_F(MathEntries, SquareRootRejectsNegativeOperandsInTheirOwnType) {
  struct Case {
    NumrtOperandWord word;
    uint32_t type;
  };
  // Each value is tiny, and some would vanish in a conversion: -1e-30 is 0 as a Long or a
  // Currency. A check made after such a conversion would miss the sign.
  const Case negatives[] = {
      {ops_.Long(-4), kL},
      {ops_.Single(-1e-30f), kS},
      {ops_.Double(-4.9e-324), kD},
      {ops_.Currency(-1), kC},  // -0.0001
  };
  for (const Case& c : negatives) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type);
    host_.ClearErrors();
    EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, c.word, Unary(c.type, kD)), kUntouched);
    EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, c.word, Unary(c.type, kC)), kUntouched);
    // The narrow forms have to return something, so their rejection gives 0.
    EXPECT_EQ(Narrow(NUMRT_SLOT_SQUARE_ROOT_NARROW, c.word, Unary(c.type, kL)), 0);
    EXPECT_EQ(Narrow(NUMRT_SLOT_SQUARE_ROOT_NARROW, c.word, Unary(c.type, kS)), 0);
    EXPECT_EQ(host_.errors, (Errors{5, 5, 5, 5}));
  }
  // The last pass of the loop leaves four errors behind, which would spoil the check at the end.
  host_.ClearErrors();
  // -0 passes the check and gives +0.
  EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, ops_.Single(-0.0f), Unary(kS, kD)), 0u);
  EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, ops_.Double(-0.0), Unary(kD, kD)), 0u);
  EXPECT_EQ(Wide(NUMRT_SLOT_SQUARE_ROOT_WIDE, ops_.Currency(0), Unary(kC, kC)), 0u);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
