// The six binary operators through the table, as a table of cases over
// type pairs: each case names the operator, the operands, the result type,
// the expected result bits and the errors the host must have seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "arith_fixture.h"

namespace numrt::testing {
namespace {
// This file's own names: a test program's files compile as one unit.
namespace operators_cases {

// Feeds rows of operands to the binary slots and checks both the delivered value and the errors
// the host recorded. One shared loop makes the call, compares the result, then takes the errors,
// so a row leaves nothing behind for the next. Every constant here names a wide slot, and the last
// test reaches the narrow one by adding 1. That test bypasses the loop, because it needs type
// words that no well-formed row would produce.
constexpr int kAdd = NUMRT_SLOT_ADD_WIDE;
constexpr int kSub = NUMRT_SLOT_SUBTRACT_WIDE;
constexpr int kMul = NUMRT_SLOT_MULTIPLY_WIDE;
constexpr int kDiv = NUMRT_SLOT_DIVIDE_WIDE;
constexpr int kIDiv = NUMRT_SLOT_INT_DIVIDE_WIDE;
constexpr int kMod = NUMRT_SLOT_MODULO_WIDE;
// Currency limits are raw counts of ten-thousandths, so this one stands for 922337203685477.5807.
constexpr int64_t kMaxCy = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinCy = std::numeric_limits<int64_t>::min();
constexpr int32_t kMinLong = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxLong = std::numeric_limits<int32_t>::max();
// A Currency becomes a Double by multiplying its raw value by this.
const double kTenThousandth = DoubleFromBits(0x3F1A36E2EB1C432Du);
const double kNaN = DoubleFromBits(0x7FF8000000000000u);

// The operands are in left, right order, and the expected value is written in the requested result
// type. An empty error list is a real expectation: a row that delivers the right value but also
// raises an error fails.
struct Case {
  const char* what;
  int slot;
  Value a, b;
  uint32_t result;
  Value expected;
  Errors errors;
};

class OperatorTest : public ArithTest {
 protected:
  // Errors are taken after every call, even when none are expected; otherwise a stray one would be
  // blamed on a later row. The EXPECT macros let the remaining rows run after a failure, and the
  // label tells which row it was.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(Binary(c.slot, c.a, c.b, c.result), c.expected) << c.what;
      EXPECT_EQ(TakeErrors(), c.errors) << c.what;
    }
  }
};

// The working type each pair promotes to shows in results that differ
// between the candidate types.
TEST_F(OperatorTest, PairsWorkInTheTypeTheirTableGives) {
  // Operands are chosen so that the wrong working type gives a different answer. 16777217 + 1 is
  // 16777218 in Double, but 16777216 if the Long first became a Single, so the sum shows the
  // working type even in a Single result. 0.1f times Currency 1 keeps the Single's excess digits
  // in Double, where Currency would cut it to 0.1000. For Double to Currency, 0.00005 is half a
  // raw unit and becomes 1, while -0.00005 becomes 0.
  Run({
      {"Long + Double works in Double", kAdd, L(3), D(0.5), kD, D(3.5), {}},
      // In Single 16777217 would already round to 16777216.
      {"Long + Single works in Double", kAdd, L(16777217), S(1.0f), kD, D(16777218.0), {}},
      {"... even with a Single result", kAdd, L(16777217), S(1.0f), kS, S(16777218.0f), {}},
      {"Single + Long works in Double", kSub, S(1.0f), L(16777217), kD, D(-16777216.0), {}},
      {"Single + Single works in Single", kAdd, S(16777216.0f), S(1.0f), kD, D(16777216.0), {}},
      {"Single + Double works in Double",
       kAdd,
       S(0.1f),
       D(0.2),
       kD,
       D(static_cast<double>(0.1f) + 0.2),
       {}},
      {"Double + Currency works in Currency", kAdd, D(0.00005), C(0), kC, C(1), {}},
      {"... a negative Double truncates", kAdd, D(-0.00005), C(0), kC, C(0), {}},
      {"Currency + Single works in Currency",
       kAdd,
       C(5),
       S(0.5f),
       kD,
       D(5005 * kTenThousandth),
       {}},
      {"Long + Currency works in Currency", kAdd, L(2), Cy(0, 5000), kC, Cy(2, 5000), {}},
      // Multiply: a floating operand takes a Currency into Double.
      {"Single * Currency works in Double",
       kMul,
       S(0.1f),
       Cy(1),
       kD,
       D(static_cast<double>(0.1f)),
       {}},
      {"Currency * Double works in Double", kMul, Cy(3), D(0.1), kD, D(3.0 * 0.1), {}},
      {"Long * Currency works in Currency", kMul, L(3), Cy(1, 5000), kC, Cy(4, 5000), {}},
      {"Currency * Long works in Currency", kMul, Cy(-1, 5000), L(3), kD, D(-4.5), {}},
      // Divide: Double except Single with Single.
      {"Long / Long works in Double",
       kDiv,
       L(1),
       L(3),
       kD,
       D(DoubleFromBits(0x3FD5555555555555u)),
       {}},
      {"Single / Single works in Single",
       kDiv,
       S(1.0f),
       S(3.0f),
       kD,
       D(static_cast<double>(SingleFromBits(0x3EAAAAABu))),
       {}},
      {"Single / Double works in Double", kDiv, S(1.0f), D(3.0), kS, S(1.0f / 3.0f), {}},
      {"Currency / Currency works in Double", kDiv, Cy(1), Cy(3), kC, C(3333), {}},
      // IntDivide and Modulo: Long, operands rounded half to even.
      {"Double operands round to Long", kIDiv, D(7.5), D(2.0), kL, L(4), {}},
      {"2.5 rounds to 2", kIDiv, D(2.5), L(1), kL, L(2), {}},
      {"3.5 rounds to 4", kIDiv, D(3.5), L(1), kL, L(4), {}},
      {"Single 2.5 rounds to 2", kMod, S(2.5f), L(3), kL, L(2), {}},
      {"Currency -2.5 rounds to -3", kIDiv, Cy(-2, 5000), L(1), kL, L(-3), {}},
      {"a Long quotient as a Double", kIDiv, L(7), L(2), kD, D(3.0), {}},
      {"a Long remainder as a Currency", kMod, L(7), L(4), kC, Cy(3), {}},
  });
}

TEST_F(OperatorTest, IntegerDivisionTruncatesAndRemainderFollowsTheDividend) {
  Run({
      {"7 \\ 2", kIDiv, L(7), L(2), kL, L(3), {}},
      {"-7 \\ 2", kIDiv, L(-7), L(2), kL, L(-3), {}},
      {"7 \\ -2", kIDiv, L(7), L(-2), kL, L(-3), {}},
      {"-7 Mod 2", kMod, L(-7), L(2), kL, L(-1), {}},
      {"7 Mod -2", kMod, L(7), L(-2), kL, L(1), {}},
      {"-2147483648 \\ 2", kIDiv, L(kMinLong), L(2), kL, L(-1073741824), {}},
      {"-2147483648 Mod 7", kMod, L(kMinLong), L(7), kL, L(-2), {}},
      {"2147483647 \\ -1", kIDiv, L(kMaxLong), L(-1), kL, L(-kMaxLong), {}},
  });
}

TEST_F(OperatorTest, DivisionByZeroRaises11) {
  Run({
      {"Double 1 / 0", kDiv, D(1.0), D(0.0), kD, D(0.0), {11}},
      {"0 / 0 is 11, not 6", kDiv, D(0.0), D(0.0), kD, D(0.0), {11}},
      {"Single 1 / -0", kDiv, S(1.0f), S(-0.0f), kS, S(0.0f), {11}},
      {"Long / Long 0", kDiv, L(5), L(0), kC, C(0), {11}},
      {"IntDivide by 0", kIDiv, L(5), L(0), kL, L(0), {11}},
      {"IntDivide by 0.4, which rounds to 0", kIDiv, L(5), D(0.4), kL, L(0), {11}},
      {"Modulo by 0.5, which rounds to 0", kMod, L(5), S(0.5f), kS, S(0.0f), {11}},
      {"Modulo by Currency 0.0001", kMod, L(5), C(1), kD, D(0.0), {11}},
  });
}

// The quotient 2^31 does not fit a Long; the hardware division would trap.
TEST_F(OperatorTest, MostNegativeLongByMinusOneRaises6) {
  // Modulo raises the error too, although the mathematical remainder is 0. The Double row gets
  // here after its operands are rounded to Long, so the check must look at the converted values.
  Run({
      {"IntDivide narrow", kIDiv, L(kMinLong), L(-1), kL, L(0), {6}},
      {"IntDivide wide", kIDiv, L(kMinLong), L(-1), kD, D(0.0), {6}},
      {"Modulo narrow", kMod, L(kMinLong), L(-1), kL, L(0), {6}},
      {"Modulo wide", kMod, L(kMinLong), L(-1), kC, C(0), {6}},
      {"from a Double operand", kIDiv, D(-2147483648.0), D(-1.0), kL, L(0), {6}},
  });
}

// A working result that is infinite or NaN is replaced by zero before delivery, which is why the
// Currency row reports one error and not a second from converting an infinity. 3e38 * 10 passes
// because Single with Long works in Double, where 3e39 is finite.
TEST_F(OperatorTest, FloatingOverflowRaises6AndGivesZero) {
  Run({
      {"Single 3e38 + 3e38", kAdd, S(3e38f), S(3e38f), kS, S(0.0f), {6}},
      {"Double 1e308 + 1e308", kAdd, D(1e308), D(1e308), kD, D(0.0), {6}},
      {"... delivered as Currency", kAdd, D(1e308), D(1e308), kC, C(0), {6}},
      {"Double -1e308 - 1e308", kSub, D(-1e308), D(1e308), kD, D(0.0), {6}},
      {"Double 1e200 * 1e200", kMul, D(1e200), D(1e200), kD, D(0.0), {6}},
      {"Single * Long in Double stays finite",
       kMul,
       S(3e38f),
       L(10),
       kD,
       D(static_cast<double>(3e38f) * 10.0),
       {}},
      {"Double quotient overflows", kDiv, D(1e308), D(1e-10), kD, D(0.0), {6}},
      {"NaN operand", kAdd, D(kNaN), D(1.0), kD, D(0.0), {6}},
      {"infinity minus infinity",
       kSub,
       D(DoubleFromBits(0x7FF0000000000000u)),
       D(DoubleFromBits(0x7FF0000000000000u)),
       kS,
       S(0.0f),
       {6}},
      // Only the working result is checked: its conversion to Single is not.
      {"finite Double, infinite Single result",
       kAdd,
       D(3e38),
       D(3e38),
       kS,
       S(SingleFromBits(0x7F800000u)),
       {}},
  });
}

// The value alone cannot prove an overflow was noticed: min + min wraps to exactly 0 in 64 bits,
// the same as the placeholder, so only the error tells them apart. 0 - min would be one past the
// maximum, while -1 - max lands exactly on the minimum and must pass.
TEST_F(OperatorTest, CurrencySumsAndDifferences) {
  Run({
      {"max + 0.0001", kAdd, C(kMaxCy), C(1), kC, C(0), {6}},
      {"min - 0.0001", kSub, C(kMinCy), C(1), kC, C(0), {6}},
      {"max + min", kAdd, C(kMaxCy), C(kMinCy), kC, C(-1), {}},
      {"min + min", kAdd, C(kMinCy), C(kMinCy), kC, C(0), {6}},
      {"0 - min", kSub, C(0), C(kMinCy), kC, C(0), {6}},
      {"-1 - max is min", kSub, C(-1), C(kMaxCy), kC, C(kMinCy), {}},
      {"1.25 - 3.5 as Double", kSub, Cy(1, 2500), Cy(3, 5000), kD, D(-22500 * kTenThousandth), {}},
  });
}

// The raw values are multiplied and the product divided by 10000. 15000 * 1 gives 1.5 and goes to
// 2, 25000 * 1 gives 2.5 and also goes to 2, and 3 * 5 gives 0.0015 and goes to 0. Only the final
// quotient has to fit 64 bits, so 3037000 squared succeeds though its raw product does not fit.
TEST_F(OperatorTest, CurrencyProductsRoundHalfToEven) {
  Run({
      {"0.0003 * 0.0005 is 0", kMul, C(3), C(5), kC, C(0), {}},
      {"1.5 * 0.0001 is 0.0002", kMul, Cy(1, 5000), C(1), kC, C(2), {}},
      {"2.5 * 0.0001 is 0.0002", kMul, Cy(2, 5000), C(1), kC, C(2), {}},
      {"-1.5 * 0.0001 is -0.0002", kMul, Cy(-1, 5000), C(1), kC, C(-2), {}},
      {"-2.5 * 0.0001 is -0.0002", kMul, Cy(-2, 5000), C(1), kC, C(-2), {}},
      {"-0.0007 * 0.1 is -0.0001", kMul, C(-7), Cy(0, 1000), kC, C(-1), {}},
      {"0.0007 * 0.1 is 0.0001", kMul, C(7), Cy(0, 1000), kC, C(1), {}},
      {"0.0004 * 0.1 is 0", kMul, C(4), Cy(0, 1000), kC, C(0), {}},
      {"1e9 * 1e9 overflows", kMul, Cy(1000000000), Cy(1000000000), kC, C(0), {6}},
      {"large exact product", kMul, Cy(3037000), Cy(3037000), kC, Cy(9223369000000), {}},
      {"large rounds up",
       kMul,
       C(3037000499),
       C(3037000499),
       kC,
       C(922337203092625),
       {}},  // 9223372030926249001 / 10000
      // Beyond 32 bits the product takes the 128-bit path.
      {"large tie stays even", kMul, C(5000000005000), C(1), kC, C(500000000), {}},
      {"large tie goes up to even", kMul, C(5000000015000), C(1), kC, C(500000002), {}},
      {"negative large tie", kMul, C(1), C(-5000000015000), kC, C(-500000002), {}},
  });
}

// The most negative Currency has no positive counterpart in 64 bits.
TEST_F(OperatorTest, MostNegativeCurrencyProducts) {
  // The range check depends on the sign of the result: a magnitude of 2^63 is valid when negative
  // and an overflow when positive. Times 0.0001 the raw quotient is -922337203685477.5808, which
  // rounds to -922337203685478.
  Run({
      {"min * 1", kMul, C(kMinCy), Cy(1), kC, C(kMinCy), {}},
      {"min * -1", kMul, C(kMinCy), Cy(-1), kC, C(0), {6}},
      {"1 * min", kMul, Cy(1), C(kMinCy), kC, C(kMinCy), {}},
      {"min * 0.0001", kMul, C(kMinCy), C(1), kC, C(-922337203685478), {}},
      {"min * -0.0001", kMul, C(kMinCy), C(-1), kC, C(922337203685478), {}},
      {"min * min", kMul, C(kMinCy), C(kMinCy), kC, C(0), {6}},
      {"(min + 1) * -1", kMul, C(kMinCy + 1), Cy(-1), kC, C(kMaxCy), {}},
      {"max * -1", kMul, C(kMaxCy), Cy(-1), kC, C(kMinCy + 1), {}},
      {"min * Long 1", kMul, C(kMinCy), L(1), kC, C(kMinCy), {}},
  });
}

// Two Long operands of Add, Subtract and Multiply: the exact integer
// result, error 6 beyond the Long range.
TEST_F(OperatorTest, LongPairsGiveExactResultsOrError6) {
  // The limit is the Long range whatever result type is requested, so min * -1 raises 6 even
  // though a Double could hold 2^31. 46340 squared is 2147395600 and fits; 46341 squared is
  // 2147488281 and does not.
  Run({
      {"2 + 3", kAdd, L(2), L(3), kL, L(5), {}},
      {"2 + 3 as Double", kAdd, L(2), L(3), kD, D(5.0), {}},
      {"2 - 3 as Currency", kSub, L(2), L(3), kC, Cy(-1), {}},
      {"max + 1", kAdd, L(kMaxLong), L(1), kL, L(0), {6}},
      {"min - 1", kSub, L(kMinLong), L(1), kL, L(0), {6}},
      {"min + max", kAdd, L(kMinLong), L(kMaxLong), kS, S(-1.0f), {}},
      {"46340 * -46340", kMul, L(46340), L(-46340), kL, L(-2147395600), {}},
      {"46341 * 46341", kMul, L(46341), L(46341), kL, L(0), {6}},
      {"min * -1", kMul, L(kMinLong), L(-1), kD, D(0.0), {6}},
      {"min * 1", kMul, L(kMinLong), L(1), kL, L(kMinLong), {}},
  });
}

// The sum is formed first and converted once, with rounding that depends on both types: a Double
// 2.5 becomes the Long 2, but a Currency -2.5 becomes -3.
TEST_F(OperatorTest, ResultIsConvertedToTheRequestedType) {
  Run({
      {"Double sum as Currency rounds half up", kAdd, D(1.0), D(0.23456), kC, Cy(1, 2346), {}},
      {"Double sum as Long rounds half to even", kAdd, D(2.0), D(0.5), kL, L(2), {}},
      {"Double sum as Long", kAdd, D(3.0), D(0.5), kL, L(4), {}},
      {"Currency sum as Long ties away from zero", kAdd, Cy(-2), Cy(0, -5000), kL, L(-3), {}},
      {"Currency sum as Single", kAdd, Cy(1), Cy(0, 5000), kS, S(1.5f), {}},
  });
}

// Type words a host must not send: error 5 and the placeholder.
TEST_F(OperatorTest, UnknownTypesRaise5) {
  const NumrtOperandWord one = Word(Cy(1));
  // A nonzero start value separates a slot that wrote 0 from one that wrote nothing.
  uint64_t out = 77;
  Slot<NumrtBinaryWideFn>(kAdd)(inst(), one, one, NUMRT_TYPEWORD(6, kC, kC), &out);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(TakeErrors(), Errors{5});
  out = 77;
  // The three low bytes all name Currency, so only the top byte can cause the refusal.
  Slot<NumrtBinaryWideFn>(kAdd)(inst(), one, one, 0x01030303u, &out);  // top byte set
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(TakeErrors(), Errors{5});
  out = 77;  // a Long result from the wide slot: nothing written
  // Unlike the calls above, error 5 leaves the output untouched here, so a caller cannot count on
  // it being cleared.
  Slot<NumrtBinaryWideFn>(kMul)(inst(), one, one, NUMRT_TYPEWORD(kC, kC, kL), &out);
  EXPECT_EQ(out, 77u);
  EXPECT_EQ(TakeErrors(), Errors{5});
  // Narrow slots return their result instead of writing through a pointer, so the placeholder is
  // the return value. Operand code 4 lies just past the last type.
  EXPECT_EQ(Slot<NumrtBinaryNarrowFn>(kDiv + 1)(inst(), 1, 2, NUMRT_TYPEWORD(kL, 4, kL)), 0);
  EXPECT_EQ(TakeErrors(), Errors{5});
  // The operands are acceptable here; a Double result does not belong to the narrow slot.
  EXPECT_EQ(Slot<NumrtBinaryNarrowFn>(kSub + 1)(inst(), one, one, NUMRT_TYPEWORD(kC, kC, kD)), 0);
  EXPECT_EQ(TakeErrors(), Errors{5});
}

}  // namespace operators_cases
}  // namespace
}  // namespace numrt::testing
