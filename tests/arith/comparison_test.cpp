// The six comparisons through the table: each row gives a pair and the
// truth of Equal, NotEqual, LessThan, LessOrEqual, GreaterThan and
// GreaterOrEqual, which must come back as exactly -1 or 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "arith/comparison.h"
#include "arith_fixture.h"

namespace numrt::testing {
namespace {

// Runs one table of operand pairs through the six comparison slots and probes how they treat the
// type word. A row's order picks a row of kTruth, and the loop index picks the slot, its printed
// name and the truth column, so kSlots, kNames and the columns of kTruth must keep the same order.
// Compare packs the operand types with 0 in the result field; the two tests that need another type
// word call the slot directly. SwapOperandTypes is checked on plain numbers, without a slot.
constexpr int kSlots[6] = {NUMRT_SLOT_EQUAL,        NUMRT_SLOT_NOT_EQUAL,
                           NUMRT_SLOT_LESS_THAN,    NUMRT_SLOT_LESS_OR_EQUAL,
                           NUMRT_SLOT_GREATER_THAN, NUMRT_SLOT_GREATER_OR_EQUAL};
constexpr const char* kNames[6] = {"=", "<>", "<", "<=", ">", ">="};

// The values 0 to 3 index the rows of kTruth, so a moved enumerator needs its row moved too.
// kUnordered selects the same truths as kSame: with a NaN, =, <= and >= give -1, unlike the C++
// operators.
enum Order { kLess, kSame, kMore, kUnordered };

struct Case {
  const char* what;
  Value a, b;
  Order order;
};

// The truths of the six operations for each outcome of the comparison.
constexpr int32_t kTruth[4][6] = {
    {0, -1, -1, -1, 0, 0},  // less
    {-1, 0, 0, -1, 0, -1},  // equal
    {0, -1, 0, 0, -1, -1},  // greater
    {-1, 0, 0, -1, 0, -1},  // a NaN: neither is less than the other
};

class ComparisonTest : public ArithTest {};

TEST_F(ComparisonTest, PairsCompareInTheirWorkingType) {
  const double nan = DoubleFromBits(0x7FF8000000000000u);
  const float nanSingle = SingleFromBits(0xFFC00000u);
  // Operands are chosen so that a wrong working type changes the order. 16777217 is 2^24 + 1,
  // which a Single would round to 16777216, giving kSame instead of kMore.
  const Case cases[] = {
      {"Single 0.1 and Double 0.1 compare as Singles", S(0.1f), D(0.1), kSame},
      {"Double 1 + 2^-40 narrows to Single 1", D(1.0 + 0x1p-40), S(1.0f), kSame},
      {"a tiny Double narrows to 0", S(0.0f), D(1e-50), kSame},
      {"Long 16777217 and Single 16777216 compare in Double", L(16777217), S(16777216.0f), kMore},
      {"Long and Double compare in Double", L(1), D(1.0 + 0x1p-40), kLess},
      {"Double 0.1 becomes the Currency 0.1", D(0.1), Cy(0, 1000), kSame},
      {"Double 0.00005 rounds up to 0.0001", D(0.00005), C(1), kSame},
      {"Double -0.00005 truncates to 0", C(0), D(-0.00005), kSame},
      {"Single with Currency in Currency", S(-1.5f), Cy(-1, 5000), kSame},
      {"Long with Currency", L(-2), Cy(-1, 9999), kLess},
      {"0.0 and -0.0", D(0.0), D(-0.0), kSame},
      {"Single -0.0 and Long 0", S(-0.0f), L(0), kSame},
      {"Currency signs", C(-1), C(0), kLess},
      {"Currency low words compare unsigned", C(0xFFFFFFFF), C(0x100000000), kLess},
      {"Currency extremes", C(std::numeric_limits<int64_t>::max()),
       C(std::numeric_limits<int64_t>::min()), kMore},
      {"Single order", S(-2.0f), S(1.0f), kLess},
      {"NaN left", D(nan), D(1.0), kUnordered},
      {"NaN right", L(3), D(nan), kUnordered},
      {"Single NaN with itself", S(nanSingle), S(nanSingle), kUnordered},
      {"NaN narrowed from a Double", S(1.0f), D(nan), kUnordered},
      {"two Longs compare as integers", L(-5), L(3), kLess},
      {"two equal Longs", L(7), L(7), kSame},
      {"Long extremes", L(std::numeric_limits<int32_t>::max()),
       L(std::numeric_limits<int32_t>::min()), kMore},
  };
  for (const Case& c : cases) {
    for (int op = 0; op < 6; ++op) {
      EXPECT_EQ(Compare(kSlots[op], c.a, c.b), kTruth[c.order][op]) << c.what << " " << kNames[op];
    }
  }
  // Nothing clears the errors inside the loops, so this one check covers every row, the NaN rows
  // included.
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(ComparisonTest, ResultFieldIsIgnored) {
  const NumrtOperandWord a = Word(D(1.0)), b = Word(D(2.0));
  for (uint32_t result : {0u, 2u, 3u, 0xFFu}) {
    EXPECT_EQ(
        Slot<NumrtCompareFn>(NUMRT_SLOT_LESS_THAN)(inst(), a, b, NUMRT_TYPEWORD(2, 2, result)), -1);
  }
}

TEST_F(ComparisonTest, UnknownOperandTypesRaise5) {
  // The third word sets a bit above both operand fields. TakeErrors clears the list, so each call
  // must raise exactly one error 5.
  for (uint32_t w : {NUMRT_TYPEWORD(6, 0, 0), NUMRT_TYPEWORD(0, 4, 0), 0x02000000u}) {
    for (int slot : kSlots) {
      EXPECT_EQ(Slot<NumrtCompareFn>(slot)(inst(), 1, 1, w), 0);
      EXPECT_EQ(TakeErrors(), Errors{5});
    }
  }
}

TEST(SwapOperandTypes, ExchangesTheOperandFields) {
  // Bytes 01 and 02 change places while the low byte 03 stays.
  EXPECT_EQ(SwapOperandTypes(0x00010203u), 0x00020103u);
  EXPECT_EQ(SwapOperandTypes(0x00030000u), 0x00000300u);
  EXPECT_EQ(SwapOperandTypes(SwapOperandTypes(0x00021302u)), 0x00021302u);
}

}  // namespace
}  // namespace numrt::testing
