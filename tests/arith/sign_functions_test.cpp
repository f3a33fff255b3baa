// Absolute, Negate, Sign, Floor and Truncate through the table, as tables of
// operand, result type, expected result and errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "arith_fixture.h"

namespace numrt::testing {
namespace {
// This file's own names: a test program's files compile as one unit.
namespace sign_function_cases {

// Checks the one-operand slots by running rows of operand, result type and expected outcome
// through a shared loop that compares the value first and the recorded errors second. Absolute,
// Negate, Sign and Floor are tested alone, then Truncate, whose expectations follow from chaining
// them: the sign times the floor of the absolute value. A change in how Absolute or Floor treats
// an extreme operand therefore shows up in the Truncate rows too. Malformed type words are sent to
// the slots directly at the end.
constexpr int kAbs = NUMRT_SLOT_ABSOLUTE_WIDE;
constexpr int kNeg = NUMRT_SLOT_NEGATE_WIDE;
constexpr int kSign = NUMRT_SLOT_SIGN_WIDE;
constexpr int kFloor = NUMRT_SLOT_FLOOR_WIDE;
constexpr int kTrunc = NUMRT_SLOT_TRUNCATE_WIDE;
constexpr int64_t kMinCy = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxCy = std::numeric_limits<int64_t>::max();
constexpr int32_t kMinLong = std::numeric_limits<int32_t>::min();
// Expected Doubles are formed by this multiplication and not by dividing by 10000, because the two
// can differ in the last bit.
const double kTenThousandth = DoubleFromBits(0x3F1A36E2EB1C432Du);
const double kInfinity = DoubleFromBits(0x7FF0000000000000u);

// The error list counts repeats as well as codes, since one Truncate call can record the same
// error several times.
struct Case {
  const char* what;
  int slot;
  Value operand;
  uint32_t result;
  Value expected;
  Errors errors;
};

class SignFunctionTest : public ArithTest {
 protected:
  // The NaN rows can only pass if values compare by their bits, as a NaN never equals itself in
  // floating-point comparison. The same comparison tells -0.0 from 0.0.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(Unary(c.slot, c.operand, c.result), c.expected) << c.what;
      EXPECT_EQ(TakeErrors(), c.errors) << c.what;
    }
  }
};

// For floating operands only the sign bit changes, so 0.0 negates to -0.0, which subtracting from
// zero would not give. A most negative Currency or Long has no positive counterpart: it is
// delivered unchanged with error 6, not replaced by zero as in the binary operators. The error
// stays even when the result type, such as Double, could hold the positive value.
TEST_F(SignFunctionTest, AbsoluteAndNegate) {
  Run({
      {"Abs Single -0.0 is +0.0", kAbs, S(-0.0f), kS, S(0.0f), {}},
      {"Abs Single -2.5 as Double", kAbs, S(-2.5f), kD, D(2.5), {}},
      {"Abs Double keeps a NaN's payload",
       kAbs,
       D(DoubleFromBits(0xFFF0000000000123u)),
       kD,
       D(DoubleFromBits(0x7FF0000000000123u)),
       {}},
      {"Abs Double -3.25 as Currency", kAbs, D(-3.25), kC, Cy(3, 2500), {}},
      {"Abs Currency -1.5", kAbs, Cy(-1, 5000), kC, Cy(1, 5000), {}},
      {"Abs Currency -1.5 as Long", kAbs, Cy(-1, 5000), kL, L(2), {}},
      {"Abs Currency max", kAbs, C(kMaxCy), kC, C(kMaxCy), {}},
      {"Abs most negative Currency", kAbs, C(kMinCy), kC, C(kMinCy), {6}},
      {"... as Double", kAbs, C(kMinCy), kD, D(static_cast<double>(kMinCy) * kTenThousandth), {6}},
      {"Neg Double 0.0 is -0.0", kNeg, D(0.0), kD, D(-0.0), {}},
      {"Neg Single 1.5", kNeg, S(1.5f), kS, S(-1.5f), {}},
      {"Neg Double NaN flips the sign bit",
       kNeg,
       D(DoubleFromBits(0x7FF8000000000001u)),
       kD,
       D(DoubleFromBits(0xFFF8000000000001u)),
       {}},
      {"Neg Currency 0.0005", kNeg, C(5), kC, C(-5), {}},
      {"Neg Currency max", kNeg, C(kMaxCy), kC, C(kMinCy + 1), {}},
      {"Neg most negative Currency", kNeg, C(kMinCy), kC, C(kMinCy), {6}},
      {"... as Single",
       kNeg,
       C(kMinCy),
       kS,
       S(static_cast<float>(static_cast<double>(kMinCy) * kTenThousandth)),
       {6}},
      // Long operands: the exact integer answer.
      {"Abs Long -7", kAbs, L(-7), kL, L(7), {}},
      {"Abs most negative Long", kAbs, L(kMinLong), kL, L(kMinLong), {6}},
      {"Neg Long 7 as Double", kNeg, L(7), kD, D(-7.0), {}},
      {"Neg most negative Long", kNeg, L(kMinLong), kD, D(-2147483648.0), {6}},
  });
}

// Zero is recognised before the sign bit is looked at, so -0.0 gives 0, while a NaN, not being
// zero, gives 1 or -1 by its sign bit. The smallest subnormal must still count as nonzero. A
// Currency answer is a whole unit: raw -1 gives raw -10000.
TEST_F(SignFunctionTest, Sign) {
  Run({
      {"Double -0.0", kSign, D(-0.0), kL, L(0), {}},
      {"Long -7", kSign, L(-7), kL, L(-1), {}},
      {"Long 0", kSign, L(0), kS, S(0.0f), {}},
      {"Double 2.5 as Double", kSign, D(2.5), kD, D(1.0), {}},
      {"Single -3 as Double", kSign, S(-3.0f), kD, D(-1.0), {}},
      {"Single 0 as Double", kSign, S(0.0f), kD, D(0.0), {}},
      {"Single smallest subnormal", kSign, S(SingleFromBits(1)), kL, L(1), {}},
      {"Currency -0.0001 as Currency", kSign, C(-1), kC, Cy(-1), {}},
      {"Currency 0", kSign, C(0), kC, C(0), {}},
      {"Currency max as Single", kSign, C(kMaxCy), kS, S(1.0f), {}},
      {"NaN takes its sign bit", kSign, D(DoubleFromBits(0x7FF8000000000000u)), kL, L(1), {}},
      {"negative NaN", kSign, S(SingleFromBits(0xFFC00000u)), kL, L(-1), {}},
  });
}

// Currency is floored on its raw value to a multiple of 10000, downward for negatives: -15000
// becomes -20000, and raw -1 becomes -10000. The maximum ends in 5807, so its floor is that much
// lower. Infinity passes through without an error, which Truncate relies on to report just one.
TEST_F(SignFunctionTest, Floor) {
  Run({
      {"Double -2.5", kFloor, D(-2.5), kD, D(-3.0), {}},
      {"Double 2.5", kFloor, D(2.5), kD, D(2.0), {}},
      {"Double -3.0", kFloor, D(-3.0), kD, D(-3.0), {}},
      {"Double -0.5 as Long", kFloor, D(-0.5), kL, L(-1), {}},
      {"Double infinity", kFloor, D(kInfinity), kD, D(kInfinity), {}},
      // The floored Double converts exactly; 3.7 itself would round to 4.
      {"Single 3.7 as Long", kFloor, S(3.7f), kL, L(3), {}},
      {"Single -2.5 as Single", kFloor, S(-2.5f), kS, S(-3.0f), {}},
      {"Single 2.5 as Currency", kFloor, S(2.5f), kC, Cy(2), {}},
      {"Currency -1.5", kFloor, Cy(-1, 5000), kC, Cy(-2), {}},
      {"Currency -2.0000 stays", kFloor, Cy(-2), kC, Cy(-2), {}},
      {"Currency 1.9999", kFloor, Cy(1, 9999), kC, Cy(1), {}},
      {"Currency -0.0001 as Double", kFloor, C(-1), kD, D(-10000 * kTenThousandth), {}},
      {"Currency max", kFloor, C(kMaxCy), kC, C(kMaxCy - 5807), {}},
      {"Long -7 is whole", kFloor, L(-7), kD, D(-7.0), {}},
  });
}

// Floor of any NaN, signaling or quiet, of either sign and with any payload,
// is the one quiet NaN 0x7FF8000000000000 on every machine; Absolute and
// Negate keep the payload and only touch the sign bit, as long as the width
// stays the same.
TEST_F(SignFunctionTest, NaNsTheyDeliver) {
  // Changing the width loses the sign along with the payload: negating 0x7F800001 would set the
  // sign bit, yet the Double that arrives is the positive quiet NaN.
  Run({
      {"floor, signaling NaN",
       kFloor,
       D(DoubleFromBits(0x7FF0000000000001u)),
       kD,
       D(DoubleFromBits(0x7FF8000000000000u)),
       {}},
      {"floor, negative signaling NaN",
       kFloor,
       D(DoubleFromBits(0xFFF4000000000000u)),
       kD,
       D(DoubleFromBits(0x7FF8000000000000u)),
       {}},
      {"floor, negative quiet NaN with payload",
       kFloor,
       D(DoubleFromBits(0xFFF8000000000123u)),
       kD,
       D(DoubleFromBits(0x7FF8000000000000u)),
       {}},
      {"floor, Single NaN into Single",
       kFloor,
       S(SingleFromBits(0xFFC00001u)),
       kS,
       S(SingleFromBits(0x7FC00000u)),
       {}},
      {"absolute keeps the payload",
       kAbs,
       D(DoubleFromBits(0xFFF0000000000001u)),
       kD,
       D(DoubleFromBits(0x7FF0000000000001u)),
       {}},
      {"negate keeps the payload",
       kNeg,
       S(SingleFromBits(0x7F800001u)),
       kS,
       S(SingleFromBits(0xFF800001u)),
       {}},
      {"negate into the other width converts",
       kNeg,
       S(SingleFromBits(0x7F800001u)),
       kD,
       D(DoubleFromBits(0x7FF8000000000000u)),
       {}},
      {"absolute into the other width converts",
       kAbs,
       D(DoubleFromBits(0xFFF8000000000123u)),
       kS,
       S(SingleFromBits(0x7FC00000u)),
       {}},
  });
}

// Below -922337203685477.0000 the next lower whole number has no 64-bit
// Currency: error 6, and the operand goes on unchanged.
TEST_F(SignFunctionTest, FloorOfCurrencyBelowLowestWholeNumber) {
  // The raw minimum ends in 5808, so adding that gives a multiple of 10000. The next whole number
  // down would end in 780000 and lie below the 64-bit range.
  const int64_t lowestWhole = kMinCy + 5808;  // -922337203685477.0000
  // The boundary is tested from both sides: one raw unit below the lowest whole number fails, and
  // one above floors back onto it. On failure a Double result carries the converted operand, not
  // zero.
  Run({
      {"most negative", kFloor, C(kMinCy), kC, C(kMinCy), {6}},
      {"just below the lowest whole", kFloor, C(lowestWhole - 1), kC, C(lowestWhole - 1), {6}},
      {"as Double",
       kFloor,
       C(lowestWhole - 1),
       kD,
       D(static_cast<double>(lowestWhole - 1) * kTenThousandth),
       {6}},
      {"the lowest whole stays", kFloor, C(lowestWhole), kC, C(lowestWhole), {}},
      {"just above it", kFloor, C(lowestWhole + 1), kC, C(lowestWhole), {}},
  });
}

// Taking the absolute value first makes the floor round toward zero: -2.5 becomes 2.5, then 2,
// then -2, where a plain floor gives -3. The Currency next to the minimum becomes the maximum,
// loses its 5807 and is negated, all within range.
TEST_F(SignFunctionTest, Truncate) {
  Run({
      {"Double -2.5", kTrunc, D(-2.5), kD, D(-2.0), {}},
      {"Double 2.5", kTrunc, D(2.5), kD, D(2.0), {}},
      // The sign -1 times the floor +0.
      {"Double -0.5 is -0.0", kTrunc, D(-0.5), kD, D(-0.0), {}},
      {"Double 2.99999 as Double", kTrunc, D(2.99999), kD, D(2.0), {}},
      // The absolute value becomes the Currency 3.0000 before the floor.
      {"Double 2.99999 as Currency", kTrunc, D(2.99999), kC, Cy(3), {}},
      {"Single -2.5 as Single", kTrunc, S(-2.5f), kS, S(-2.0f), {}},
      {"Single 7.75 as Double", kTrunc, S(7.75f), kD, D(7.0), {}},
      {"Currency -1.5", kTrunc, Cy(-1, 5000), kC, Cy(-1), {}},
      {"Currency -1.5 as Double", kTrunc, Cy(-1, 5000), kD, D(-1.0), {}},
      {"Currency 0", kTrunc, C(0), kC, C(0), {}},
      {"Currency just above the most negative", kTrunc, C(kMinCy + 1), kC, C(-(kMaxCy - 5807)), {}},
      // Absolute and Floor pass it on unchanged, each with error 6, and
      // -1 times it overflows.
      {"most negative Currency", kTrunc, C(kMinCy), kC, C(0), {6, 6, 6}},
      // Long operands are whole.
      {"Long -5 as Double", kTrunc, L(-5), kD, D(-5.0), {}},
      {"Long -5 as Single", kTrunc, L(-5), kS, S(-5.0f), {}},
  });
}

// Infinite and NaN operands, and a Double too large for a Single result,
// overflow in the Multiply step.
TEST_F(SignFunctionTest, TruncateOverflowsInItsMultiply) {
  // Each row expects a single 6, because the steps before the multiplication raise nothing for
  // these operands. The last row shows that size alone is no error: 1e300 is already whole and
  // finite in Double.
  Run({
      {"infinity", kTrunc, D(kInfinity), kD, D(0.0), {6}},
      {"minus infinity", kTrunc, D(-kInfinity), kD, D(0.0), {6}},
      {"NaN", kTrunc, D(DoubleFromBits(0x7FF8000000000000u)), kD, D(0.0), {6}},
      {"Single infinity", kTrunc, S(SingleFromBits(0x7F800000u)), kS, S(0.0f), {6}},
      {"1e300 as Single", kTrunc, D(1e300), kS, S(0.0f), {6}},
      {"-1e300 as Single", kTrunc, D(-1e300), kS, S(0.0f), {6}},
      {"1e300 as Double is fine", kTrunc, D(1e300), kD, D(1e300), {}},
  });
}

// No Long Multiply exists for a Long result: the truncation in the
// operand's wide type, converted.
TEST_F(SignFunctionTest, TruncateToLong) {
  // Truncation must happen before the conversion to Long, which rounds: -2.7 converted directly
  // would give -3 and 3.7 would give 4. For the NaN, the multiplication raises 6 and leaves zero,
  // which then converts without a second error.
  Run({
      {"Double -2.7", kTrunc, D(-2.7), kL, L(-2), {}},
      {"Double 2.5", kTrunc, D(2.5), kL, L(2), {}},
      {"Single 3.7", kTrunc, S(3.7f), kL, L(3), {}},
      {"Currency -2.7", kTrunc, Cy(-2, 7000), kL, L(-2), {}},
      {"Currency 3.5", kTrunc, Cy(3, 5000), kL, L(3), {}},
      {"Long -5", kTrunc, L(-5), kL, L(-5), {}},
      {"NaN", kTrunc, D(DoubleFromBits(0x7FF8000000000000u)), kL, L(0), {6}},
  });
}

TEST_F(SignFunctionTest, TypesTheSlotsDoNotTakeRaise5) {
  const NumrtOperandWord one = Word(D(1.0));
  // All five slots must refuse alike, including Truncate, which must report one 5 and not one for
  // each of its steps.
  for (int slot : {kAbs, kNeg, kSign, kFloor, kTrunc}) {
    uint64_t out = 77;
    Slot<NumrtUnaryWideFn>(slot)(inst(), one, NUMRT_TYPEWORD(6, 0, kD), &out);
    EXPECT_EQ(out, 0u) << slot;
    EXPECT_EQ(TakeErrors(), Errors{5}) << slot;
    // The buffer is refilled because the previous call cleared it; otherwise an untouched output
    // could not be recognised.
    out = 77;  // a Single result from the wide slot: nothing is written
    Slot<NumrtUnaryWideFn>(slot)(inst(), one, NUMRT_TYPEWORD(kD, 0, kS), &out);
    EXPECT_EQ(out, 77u) << slot;
    EXPECT_EQ(TakeErrors(), Errors{5}) << slot;
    // Each narrow slot follows its wide one and cannot deliver a Double.
    EXPECT_EQ(Slot<NumrtUnaryNarrowFn>(slot + 1)(inst(), one, NUMRT_TYPEWORD(kD, 0, kD)), 0)
        << slot;
    EXPECT_EQ(TakeErrors(), Errors{5}) << slot;
    // Without its top byte this word asks for a Double operand and a Single result, which a narrow
    // slot takes, so the refusal comes from that byte alone.
    EXPECT_EQ(Slot<NumrtUnaryNarrowFn>(slot + 1)(inst(), one, 0x01020001u), 0) << slot;
    EXPECT_EQ(TakeErrors(), Errors{5}) << slot;
  }
}

}  // namespace sign_function_cases
}  // namespace
}  // namespace numrt::testing
