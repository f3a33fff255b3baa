// Conversions between the numeric types, rounding to decimals and the
// Boolean conversions, called through the table; FractionalPart and
// FloorValue directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "frame/numeric_types.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

// Exercises conversion, rounding and Boolean entries by fetching each from the slot table and
// calling it with a packed operand, a type word and, for 64-bit results, an out location. Word
// puts the operand type in the upper half and the result type in the lowest byte, leaving the
// second operand type 0. The fixture helpers turn the delivered bits back into Double or Currency
// values, while FractionalPart and FloorValue are called directly. Many checks compare bit
// patterns, because numeric equality would miss a wrong zero sign or NaN payload. Two further
// tests compare results with independent reference routines over pseudo-random inputs.
constexpr uint32_t Word(uint32_t operand, uint32_t result) {
  return NUMRT_TYPEWORD(operand, 0, result);
}
// Currency limits are raw counts of 0.0001, so the largest amount is 922337203685477.5807.
constexpr int64_t kMaxCurrency = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinCurrency = std::numeric_limits<int64_t>::min();

// Wide helpers read a 64-bit result through an out pointer; narrow ones take a 32-bit result from
// the return value. The slot is looked up again on each call.
class Conversion : public SlotTest {
 protected:
  double WideDouble(NumrtOperandWord w, uint32_t from) {
    // The filler pattern shows up in the returned value if the call writes nothing.
    uint64_t out = 0xDEADBEEFDEADBEEFu;
    Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), w, Word(from, kD), &out);
    return DoubleFromBits(out);
  }
  int64_t WideCurrency(NumrtOperandWord w, uint32_t from) {
    int64_t out = 0x5A5A5A5A;
    Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), w, Word(from, kC), &out);
    return out;
  }
  // A Single result comes back as its bit pattern inside the int32_t, so callers wanting a Single
  // cast to uint32_t and compare with Bits instead of reading it as a number.
  int32_t Narrow(NumrtOperandWord w, uint32_t from, uint32_t to) {
    return Slot<NumrtUnaryNarrowFn>(NUMRT_SLOT_CONVERT_NARROW)(inst(), w, Word(from, to));
  }
  // Returns the raw 64 bits so that one helper serves both wide result types; RoundDouble and
  // RoundCurrency reinterpret them.
  uint64_t RoundWideBits(NumrtOperandWord w, int32_t digits, uint32_t from, uint32_t to) {
    uint64_t out = 0;
    Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE)(inst(), w, digits, Word(from, to), &out);
    return out;
  }
  double RoundDouble(double x, int32_t digits) {
    return DoubleFromBits(RoundWideBits(ops_.Double(x), digits, kD, kD));
  }
  int64_t RoundCurrency(int64_t raw, int32_t digits) {
    return static_cast<int64_t>(RoundWideBits(ops_.Currency(raw), digits, kC, kC));
  }
  int32_t RoundNarrow(NumrtOperandWord w, int32_t digits, uint32_t from, uint32_t to) {
    return Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(inst(), w, digits, Word(from, to));
  }
};

// ---------------------------------------------------------------------------
// ConvertWide / ConvertNarrow
// ---------------------------------------------------------------------------

TEST_F(Conversion, WideToDoubleFromEveryType) {
  EXPECT_EQ(WideDouble(ops_.Long(-7), kL), -7.0);
  EXPECT_EQ(WideDouble(ops_.Single(0.1f), kS), static_cast<double>(0.1f));
  EXPECT_EQ(Bits(WideDouble(ops_.Double(-0.0), kD)), Bits(-0.0));
  // Currency is scaled by multiplying with the Double nearest 0.0001, not by
  // dividing by 10000: 1.2345 comes out as 12345 * 0.0001.
  EXPECT_EQ(Bits(WideDouble(ops_.Currency(12345), kC)), Bits(12345.0 * 0.0001));
  EXPECT_EQ(Bits(WideDouble(ops_.Currency(3), kC)), Bits(3.0 * 0.0001));
  // Proves that 3 is a useful sample: multiplying and dividing give different Doubles here, so the
  // check above can tell the two methods apart.
  EXPECT_NE(Bits(3.0 * 0.0001), Bits(3.0 / 10000.0));
}

TEST_F(Conversion, WideToCurrencyRoundsPositiveHalfUpAndTruncatesNegative) {
  struct Case {
    double value;
    int64_t raw;
  } const cases[] = {
      {1.23456, 12346},
      {-1.23456, -12345},
      {0.00005, 1},
      {-0.00005, 0},
      {0.00004, 0},
      {2.5, 25000},
      {-2.5, -25000},
      {0.0, 0},
      {-0.0, 0},
      // Above about 2^39 the half unit 0.00005 is below half an ulp, so the
      // threshold c * 0.0001 + 0.00005 rounds back to the value itself and a
      // whole amount gains one unit.
      {922337203685.0, 9223372036850001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideCurrency(ops_.Double(c.value), kD), c.raw) << c.value;
  }
  // Written as a subtraction because 2147483648 does not fit an int, so a plain negated literal
  // would have a wider type.
  EXPECT_EQ(WideCurrency(ops_.Long(-2147483647 - 1), kL), -21474836480000);
  EXPECT_EQ(WideCurrency(ops_.Currency(kMinCurrency), kC), kMinCurrency);
  EXPECT_EQ(WideCurrency(ops_.Single(1.5f), kS), 15000);
  EXPECT_EQ(WideCurrency(ops_.Single(-1.23456f), kS), -12345);
}

// Out of range: saturates at the limit, NaN gives 0; identical everywhere.
TEST_F(Conversion, OutOfRangeFloatToIntegerIsExplicit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(WideCurrency(ops_.Double(1e300), kD), kMaxCurrency);
  EXPECT_EQ(WideCurrency(ops_.Double(inf), kD), kMaxCurrency);
  EXPECT_EQ(WideCurrency(ops_.Double(-1e300), kD), kMinCurrency);
  EXPECT_EQ(WideCurrency(ops_.Double(nan), kD), 0);
  EXPECT_EQ(WideCurrency(ops_.Single(std::numeric_limits<float>::max()), kS), kMaxCurrency);
  EXPECT_EQ(Narrow(ops_.Double(1e10), kD, kL), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Narrow(ops_.Double(-1e10), kD, kL), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Narrow(ops_.Double(nan), kD, kL), 0);
  EXPECT_EQ(Narrow(ops_.Double(inf), kD, kL), std::numeric_limits<int32_t>::max());

  // The largest Double below 2^63 is 2^63 - 1024 and must convert exactly, not saturate; -2^63 is
  // itself representable and equals the lower limit.
  EXPECT_EQ(TruncateToInt64(9223372036854774784.0), 9223372036854774784);
  EXPECT_EQ(TruncateToInt64(-9223372036854775808.0), kMinCurrency);
  // The fraction is dropped toward zero, so inputs less than one beyond a limit still land on that
  // limit. For the unsigned case, -0.5 becomes 0 in the same way.
  EXPECT_EQ(TruncateToInt32(-2147483648.9), -2147483647 - 1);
  EXPECT_EQ(TruncateToInt32(2147483647.9), 2147483647);
  EXPECT_EQ(TruncateToUint32(-0.5), 0u);
  EXPECT_EQ(TruncateToUint32(4294967295.5), 4294967295u);
}

TEST_F(Conversion, NarrowToLongRoundsHalfToEven) {
  EXPECT_EQ(Narrow(ops_.Double(2.5), kD, kL), 2);
  EXPECT_EQ(Narrow(ops_.Double(3.5), kD, kL), 4);
  EXPECT_EQ(Narrow(ops_.Double(-2.5), kD, kL), -2);
  EXPECT_EQ(Narrow(ops_.Single(3.5f), kS, kL), 4);
  EXPECT_EQ(Narrow(ops_.Single(-0.5f), kS, kL), 0);
  // Currency ties: positive to even, negative away from zero.
  EXPECT_EQ(Narrow(ops_.Currency(-25000), kC, kL), -3);
  EXPECT_EQ(Narrow(ops_.Currency(25000), kC, kL), 2);
  EXPECT_EQ(Narrow(ops_.Long(-9), kL, kL), -9);
}

TEST_F(Conversion, NarrowToSingle) {
  // 16777217 is 2^24 + 1, one bit more than a Single can hold. It lies midway between 16777216 and
  // 16777218 and goes to the even neighbour.
  EXPECT_EQ(static_cast<uint32_t>(Narrow(ops_.Long(16777217), kL, kS)), Bits(16777216.0f));
  EXPECT_EQ(static_cast<uint32_t>(Narrow(ops_.Single(-0.0f), kS, kS)), Bits(-0.0f));
  EXPECT_EQ(static_cast<uint32_t>(Narrow(ops_.Double(0.1), kD, kS)), Bits(0.1f));
  EXPECT_EQ(static_cast<uint32_t>(Narrow(ops_.Currency(12345), kC, kS)),
            Bits(static_cast<float>(12345.0 * 0.0001)));
}

TEST_F(Conversion, UnknownTypesWriteNothing) {
  // One marker serves three calls: a Long result type, which is not wide, operand type 9, and a
  // stray top byte. A write by any of them would change it.
  uint64_t out = 0x1122334455667788u;
  Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), ops_.Long(1), Word(kL, kL), &out);
  Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), ops_.Long(1), Word(9, kD), &out);
  // A nonzero top byte reads as an unknown operand type.
  Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(inst(), ops_.Long(1), 0x01000002u, &out);
  EXPECT_EQ(out, 0x1122334455667788u);
  EXPECT_TRUE(host_.errors.empty());
}

// ---------------------------------------------------------------------------
// Round
// ---------------------------------------------------------------------------

TEST_F(Conversion, RoundDoubleToWholeNumbersHalfToEven) {
  struct Case {
    double in, out;
  } const cases[] = {{2.5, 2.0}, {3.5, 4.0},   {-2.5, -2.0}, {-3.5, -4.0}, {0.5, 0.0}, {-0.5, 0.0},
                     {1.5, 2.0}, {-1.5, -2.0}, {2.4999, 2},  {-2.6, -3},   {7.0, 7.0}, {-0.0, 0.0}};
  for (const Case& c : cases) {
    // Doubles compare -0.0 equal to 0.0, so only the bit comparison can see the sign of a zero
    // result.
    EXPECT_EQ(Bits(RoundDouble(c.in, 0)), Bits(c.out)) << c.in;  // +0, never -0
  }
  EXPECT_EQ(Bits(RoundDouble(2.5, -3)), Bits(2.0));  // digits below 0 act as 0
}

// Each digit costs one multiplication by 10 before the rounding and one by 0.1 after it. Replacing
// the steps with a single power of ten would change the last bits; the first expected pattern is
// one step above the Double nearest 1.2.
TEST_F(Conversion, RoundDoubleScalesByRepeatedMultiplication) {
  // 1.25 * 10 = 12.5, a tie, to 12; 12 * 0.1 is 1.2000000000000002.
  EXPECT_EQ(Bits(RoundDouble(1.25, 1)), 0x3FF3333333333334u);
  // 2.675 is stored slightly below 2.675, yet scaled twice it becomes exactly
  // 267.5, which rounds to 268; 268 * 0.1 * 0.1 is the Double nearest 2.68.
  EXPECT_EQ(Bits(RoundDouble(2.675, 2)), Bits(2.68));
}

TEST_F(Conversion, RoundSingleWidensAndDeliversTheRequestedType) {
  // Single operand, Double result: the operand widened, then rounded.
  EXPECT_EQ(DoubleFromBits(RoundWideBits(ops_.Single(2.5f), 0, kS, kD)), 2.0);
  // 2.25 scales to 22.5, a tie that goes to 22; the product 22 * 0.1 is formed in Double and only
  // then narrowed to Single.
  EXPECT_EQ(static_cast<uint32_t>(RoundNarrow(ops_.Single(2.25f), 1, kS, kS)),
            Bits(static_cast<float>(22.0 * 0.1)));
  EXPECT_EQ(RoundNarrow(ops_.Single(-3.5f), 0, kS, kL), -4);
  // Double to Currency result goes through the Currency conversion rule.
  EXPECT_EQ(static_cast<int64_t>(RoundWideBits(ops_.Double(1.25), 1, kD, kC)), 12000);
  EXPECT_EQ(RoundNarrow(ops_.Long(123), 0, kL, kL), 123);
}

// Keeping d decimals means rounding the raw count to a multiple of 10^(4-d). With two decimals the
// unit is 100: 12250 is 122.5 units and goes to the even 122, giving 12200, while -12250 goes away
// from zero to -12300. Four or more decimals change nothing, and negative digits act as 0.
TEST_F(Conversion, RoundCurrencyTiesPositiveToEvenNegativeAway) {
  struct Case {
    int64_t in;
    int32_t digits;
    int64_t out;
  } const cases[] = {
      {25000, 0, 20000}, {35000, 0, 40000},   {-25000, 0, -30000}, {-35000, 0, -40000},
      {24999, 0, 20000}, {-24999, 0, -20000}, {12345, 2, 12300},   {12350, 2, 12400},
      {12250, 2, 12200}, {-12250, 2, -12300}, {12345, 3, 12340},   {12355, 3, 12360},
      {12345, 4, 12345}, {12345, 9, 12345},   {25000, -2, 20000},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundCurrency(c.in, c.digits), c.out) << c.in << " digits " << c.digits;
  }
  EXPECT_EQ(RoundNarrow(ops_.Currency(-35000), 0, kC, kL), -4);
  // The raw count is rounded to 12300 first, then scaled by 0.0001 in Double and narrowed to
  // Single.
  EXPECT_EQ(static_cast<uint32_t>(RoundNarrow(ops_.Currency(12345), 2, kC, kS)),
            Bits(static_cast<float>(12300.0 * 0.0001)));
}

// Within half a unit of the limits the nearest multiple is outside the
// range; the result stops at the limit instead of wrapping.
TEST_F(Conversion, RoundCurrencyNearTheLimitsSaturates) {
  // The raw maximum ends in 5807, past half of the 10000 unit, so the nearest multiple would end
  // in 780000 and exceed the range.
  EXPECT_EQ(RoundCurrency(kMaxCurrency, 0), kMaxCurrency);
  EXPECT_EQ(RoundCurrency(kMaxCurrency, 1), kMaxCurrency);  // ...5807 rounds up past it
  EXPECT_EQ(RoundCurrency(kMaxCurrency, 2), 9223372036854775800);
  EXPECT_EQ(RoundCurrency(kMinCurrency, 0), kMinCurrency);
  // This sum is -9223372036854770001, one raw unit from a multiple of 10000 that still fits, so
  // ordinary rounding applies and not the limit.
  EXPECT_EQ(RoundCurrency(kMinCurrency + 5807, 0), 9223372036854770000 * -1);
  EXPECT_EQ(RoundCurrency(9223372036854775500, 1), kMaxCurrency);  // a tie, odd, up
  EXPECT_EQ(RoundCurrency(9223372036854775500, 2), 9223372036854775500);
}

// ---------------------------------------------------------------------------
// Sound results where rounding the sum x + 0.5 first would be wrong, and
// where the scaling overflows.
// ---------------------------------------------------------------------------

TEST_F(Conversion, RoundUsesTheFloorOfTheExactHalfSum) {
  // Adding 0.5 to this value in Double gives exactly 1.0, so flooring the rounded sum would
  // deliver 1 where 0 is nearest.
  const double justBelowHalf = DoubleFromBits(0x3FDFFFFFFFFFFFFFu);  // 0.49999999999999994
  EXPECT_EQ(Bits(RoundDouble(justBelowHalf, 0)), Bits(0.0));
  EXPECT_EQ(Narrow(ops_.Double(justBelowHalf), kD, kL), 0);
  EXPECT_EQ(Bits(RoundDouble(-justBelowHalf, 0)), Bits(0.0));
  // At these magnitudes x + 0.5 is not representable and ties to an even neighbour:
  // 4503599627370497 + 0.5 becomes 4503599627370498. An odd whole number must nevertheless come
  // back unchanged, with either sign.
  for (double odd : {4503599627370497.0, 4503599627370499.0, 9007199254740991.0}) {
    EXPECT_EQ(RoundDouble(odd, 0), odd);
    EXPECT_EQ(RoundDouble(-odd, 0), -odd);
  }
}

TEST_F(Conversion, RoundBeyondTheDoublesDecimalsLeavesTheOperand) {
  // 1.5 times 10^309 exceeds the largest Double, so the scaling cannot be carried out and the
  // operand itself is expected.
  EXPECT_EQ(RoundDouble(1.5, 309), 1.5);
  EXPECT_EQ(RoundDouble(1.0, 400), 1.0);
  EXPECT_EQ(RoundDouble(-123.456, std::numeric_limits<int32_t>::max()), -123.456);
  EXPECT_EQ(Bits(RoundDouble(0.0, std::numeric_limits<int32_t>::max())), Bits(0.0));
  EXPECT_EQ(RoundDouble(std::numeric_limits<double>::infinity(), 1000000),
            std::numeric_limits<double>::infinity());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN differs from everything, itself included, so this inequality holds because both results
  // are NaN.
  EXPECT_NE(RoundDouble(nan, 5), RoundDouble(nan, 5));
  // 300 scalings stay finite and drift as they are written.
  double scaled = 1.5;
  for (int i = 0; i < 300; ++i) scaled = scaled * 10.0;
  double expected = scaled;  // whole already at this magnitude
  // The steps are repeated one by one because each product rounds; a single division by 10^300
  // would not reproduce the accumulated drift.
  for (int i = 0; i < 300; ++i) expected = expected * DoubleFromBits(0x3FB999999999999Au);
  EXPECT_EQ(Bits(RoundDouble(1.5, 300)), Bits(expected));
}

// Rounding and FloorValue carry a NaN operand through arithmetic, whose NaN
// bits differ between machines: they give the one quiet NaN instead.
TEST_F(Conversion, RoundAndFloorOfANaNGiveTheDeliveredNaN) {
  // The inputs mix signalling and quiet NaNs, both signs and a payload, so a result that carried
  // over any of these would differ from the expected pattern.
  for (uint64_t in :
       {0x7FF0000000000001u, 0xFFF4000000000000u, 0x7FF8000000000123u, 0xFFF8000000000000u}) {
    for (int32_t digits : {0, 2, -1}) {
      EXPECT_EQ(Bits(RoundDouble(DoubleFromBits(in), digits)), 0x7FF8000000000000u)
          << std::hex << in;
    }
    EXPECT_EQ(Bits(FloorValue(DoubleFromBits(in))), 0x7FF8000000000000u) << std::hex << in;
  }
}

// The rounding as literally written: x + 0.5 rounded, then floored.
double LiteralRound(double x) {
  // Halving x exposes the parity of its whole part at a tie. 2.5 halves to 1.25, fraction 0.25,
  // and gives 2; -3.5 halves to -1.75, fraction -0.75, and gives -4. Other ties, such as 3.5 and
  // -2.5, already reach the even number through the floor.
  const double f = FractionalPart(x * 0.5, 1);
  if (f == 0.25 || f == -0.75) return x - 0.5;
  return FloorValue(x + 0.5);
}

// Wherever the sum x + 0.5 is exact, the result is the literal one.
TEST_F(Conversion, RoundMatchesTheLiteralStepsWhereTheSumIsExact) {
  // The fixed seed makes the sequence repeatable, so a failing value turns up again on the next
  // run.
  std::mt19937_64 rng(20261222);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    const int exponent = static_cast<int>(rng() % 70) - 10;  // about 2^-10 .. 2^60
    // The upper 53 random bits divided by 2^53 give a value from 0 up to but not including 1,
    // without rounding; the doublings and halvings below are exact too.
    double x = static_cast<double>(rng() >> 11) / 9007199254740992.0;
    for (int e = 0; e < exponent; ++e) x *= 2.0;
    for (int e = 0; e > exponent; --e) x *= 0.5;
    if (rng() & 1) x = -x;
    const double sum = x + 0.5;
    // If the sum was rounded, undoing either addend fails to restore the other. Such values are
    // skipped because the literal steps go wrong on them, as the test of the exact half sum shows.
    if (sum - x != 0.5 || sum - 0.5 != x) continue;  // inexact sum
    ++compared;
    ASSERT_EQ(Bits(RoundDouble(x, 0)), Bits(LiteralRound(x))) << x;
  }
  // Guards against a filter that skips nearly everything and lets the loop pass without comparing
  // much.
  EXPECT_GT(compared, 50000);
}

// ---------------------------------------------------------------------------
// Boolean conversions
// ---------------------------------------------------------------------------

TEST_F(Conversion, BooleanToNumber) {
  // Any nonzero word counts as true and becomes -1, whatever its own value: -1.0 as a Double,
  // 10000 negative units as Currency, and the bits of -1.0f as a Single.
  for (int32_t truth : {-1, 1, 2, static_cast<int32_t>(0x80000000u)}) {
    uint64_t d = 0;
    int64_t c = 0;
    Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(inst(), truth, Word(0, kD),
                                                                        &d);
    Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(inst(), truth, Word(0, kC),
                                                                        &c);
    EXPECT_EQ(d, Bits(-1.0));
    EXPECT_EQ(c, -10000);
    EXPECT_EQ(static_cast<uint32_t>(Slot<NumrtBooleanToNumberNarrowFn>(
                  NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(inst(), truth)),
              0xBF800000u);
  }
  // Starting from 77 shows that the zero for false is really written; the later call with a Long
  // result type must leave its 77 alone.
  uint64_t d = 77;
  Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(inst(), 0, Word(0, kD), &d);
  EXPECT_EQ(d, Bits(0.0));
  EXPECT_EQ(Slot<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(inst(), 0), 0);
  uint64_t untouched = 77;
  Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(inst(), -1, Word(0, kL),
                                                                      &untouched);
  EXPECT_EQ(untouched, 77u);
}

TEST_F(Conversion, NumberToBoolean) {
  // Gives -1 for true and 0 for false, with the operand type in the upper half of the type word.
  auto truth = [&](NumrtOperandWord w, uint32_t type) {
    return Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(inst(), w, Word(type, 0));
  };
  EXPECT_EQ(truth(ops_.Single(-0.0f), kS), 0);
  // NaN is not equal to zero and so counts as true, as does the subnormal Single on the next line,
  // which must not be flushed to zero.
  EXPECT_EQ(truth(ops_.Single(std::numeric_limits<float>::quiet_NaN()), kS), -1);
  EXPECT_EQ(truth(ops_.Single(1e-45f), kS), -1);
  EXPECT_EQ(truth(ops_.Double(-0.0), kD), 0);
  EXPECT_EQ(truth(ops_.Double(std::numeric_limits<double>::quiet_NaN()), kD), -1);
  // Currency(1) is the raw count 1, an amount of 0.0001, and still true.
  EXPECT_EQ(truth(ops_.Currency(1), kC), -1);
  EXPECT_EQ(truth(ops_.Currency(0), kC), 0);
  EXPECT_EQ(truth(ops_.Long(5), kL), 0);  // a Long operand is not converted
}

// ---------------------------------------------------------------------------
// FractionalPart and FloorValue
// ---------------------------------------------------------------------------

TEST(FractionalPart, StatedValues) {
  EXPECT_EQ(Bits(FractionalPart(-2.75, 1)), Bits(-0.75));
  // A second argument of 0 drops the sign once the whole part has been removed.
  EXPECT_EQ(Bits(FractionalPart(-2.75, 0)), Bits(0.75));
  EXPECT_EQ(Bits(FractionalPart(-0.75, 0)), Bits(-0.75));  // the short path keeps the sign
  EXPECT_EQ(Bits(FractionalPart(-3.0, 1)), Bits(0.0));
  // With exponent 51 the lowest mantissa bit is worth one half, the last place where a fraction
  // can exist; from exponent 52 on each Double is whole.
  EXPECT_EQ(Bits(FractionalPart(4503599627370495.5, 1)), Bits(0.5));  // e = 51
  EXPECT_EQ(Bits(FractionalPart(4503599627370496.0, 1)), Bits(0.0));  // e = 52
  EXPECT_EQ(Bits(FractionalPart(-std::numeric_limits<double>::infinity(), 1)), Bits(0.0));
  EXPECT_EQ(Bits(FractionalPart(std::numeric_limits<double>::quiet_NaN(), 1)), Bits(0.0));
  // A subnormal has exponent field 0, so it takes the path for magnitudes below 1 and is returned
  // untouched, sign included.
  EXPECT_EQ(Bits(FractionalPart(-5e-324, 0)), Bits(-5e-324));
  EXPECT_EQ(Bits(FloorValue(-2.5)), Bits(-3.0));
  EXPECT_EQ(Bits(FloorValue(-3.0)), Bits(-3.0));
  EXPECT_EQ(Bits(FloorValue(2.5)), Bits(2.0));
  EXPECT_EQ(Bits(FloorValue(-0.25)), Bits(-1.0));
}

// The fraction shifted out one bit at a time, as an independent reference.
double BitByBitFraction(double x, int keepSign) {
  uint64_t bits = Bits(x);
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // Infinity and NaN carry the exponent field 0x7FF, so they leave here with 0.0 as well.
  if (e >= 52) return 0.0;
  if (e < 0) return x;
  uint64_t mantissa = bits & 0x000FFFFFFFFFFFFFu;
  uint64_t exponentField = (bits >> 52) & 0x7FF;
  // Each pass drops the top mantissa bit and lowers the exponent by one. The first e passes remove
  // the whole part; after that the first 1 dropped becomes the implied leading bit of the result.
  // For 2.75, e is 1 and the mantissa starts 011: the first pass drops 0, the second drops the 1
  // worth one half, and what remains is 1.5 * 2^-1 = 0.75.
  for (int shifts = 0;; ++shifts) {
    const bool top = (mantissa >> 51) & 1;
    mantissa = (mantissa << 1) & 0x000FFFFFFFFFFFFFu;
    --exponentField;
    // Nothing is left to shift out, so the value was whole. The zero is positive whatever keepSign
    // says, matching the -3.0 case above.
    if (!top && mantissa == 0) return 0.0;
    if (shifts + 1 > e && top) break;
  }
  uint64_t sign = keepSign ? bits & 0x8000000000000000u : 0;
  return DoubleFromBits(sign | (exponentField << 52) | mantissa);
}

TEST(FractionalPart, MatchesBitByBitShiftingOnRandomValues) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 300000; ++i) {
    uint64_t bits = rng();
    // Concentrate on exponents 0 to 60, where the shifting happens.
    bits = (bits & 0x800FFFFFFFFFFFFFu) | ((1023 + rng() % 60) << 52);
    const double x = DoubleFromBits(bits);
    // Both sign modes run on the same value, since the flag affects only results from the shifting
    // path, not operands below 1.
    for (int keep : {0, 1}) {
      ASSERT_EQ(Bits(FractionalPart(x, keep)), Bits(BitByBitFraction(x, keep))) << x;
    }
  }
}

}  // namespace
}  // namespace numrt::testing
