// The promotion masks decode to their working-type tables, and promotion
// converts exactly the operands that are not of the working type.
#include <gtest/gtest.h>

#include <cstdint>

#include "arith/promotion.h"
#include "arith_fixture.h"

namespace numrt::testing {
namespace {

constexpr uint32_t l = 0, s = 1, d = 2, c = 3;

struct MaskTable {
  const char* name;
  PromotionMask mask;
  uint32_t working[4][4];  // [left][right]
};

TEST(PromotionMask, DecodesToEachOperatorsTable) {
  const MaskTable tables[] = {
      {"Add, Subtract", kAddSubtractMask, {{l, d, d, c}, {d, s, d, c}, {d, d, d, c}, {c, c, c, c}}},
      {"Multiply", kMultiplyMask, {{l, d, d, c}, {d, s, d, d}, {d, d, d, d}, {c, d, d, c}}},
      {"Divide", kDivideMask, {{d, d, d, d}, {d, s, d, d}, {d, d, d, d}, {d, d, d, d}}},
      {"IntDivide, Modulo",
       kIntegerDivideMask,
       {{l, l, l, l}, {l, l, l, l}, {l, l, l, l}, {l, l, l, l}}},
      {"comparisons", kComparisonMask, {{l, d, d, c}, {d, s, s, c}, {d, s, d, c}, {c, c, c, c}}},
  };
  for (const MaskTable& t : tables) {
    for (uint32_t left = 0; left < 4; ++left) {
      for (uint32_t right = 0; right < 4; ++right) {
        EXPECT_EQ(WorkingType(t.mask, left, right), t.working[left][right])
            << t.name << " " << left << "," << right;
      }
    }
  }
}

class PromotionTest : public ArithTest {};

TEST_F(PromotionTest, ConvertsOnlyOperandsNotOfTheWorkingType) {
  // Long 3 with Double 0.5 for Add: the Long goes to the scratch area.
  NumrtOperandWord left = Word(L(3));
  const NumrtOperandWord half = Word(D(0.5));
  NumrtOperandWord right = half;
  PromotionScratch scratch{};
  uint32_t w = NUMRT_TYPEWORD(l, d, d);
  ASSERT_TRUE(PromoteOperands(inst(), &left, &right, &scratch, &w, kAddSubtractMask));
  EXPECT_EQ(w, 0x00020202u);
  EXPECT_EQ(left, reinterpret_cast<NumrtOperandWord>(&scratch.left));
  EXPECT_EQ(scratch.left, Bits(3.0));
  EXPECT_EQ(right, half);  // already a Double: untouched

  // A comparison of a Single with a Double narrows the Double in the word.
  left = Word(S(0.1f));
  right = Word(D(0.1));
  w = NUMRT_TYPEWORD(s, d, 0);
  ASSERT_TRUE(PromoteOperands(inst(), &left, &right, &scratch, &w, kComparisonMask));
  EXPECT_EQ(w, 0x00010100u);
  EXPECT_EQ(static_cast<uint32_t>(right), Bits(0.1f));

  // For IntDivide both go to Long, rounded: the Currency 2.5 to 2, -3.5 to -4.
  left = Word(Cy(2, 5000));
  right = Word(D(-3.5));
  w = NUMRT_TYPEWORD(c, d, l);
  ASSERT_TRUE(PromoteOperands(inst(), &left, &right, &scratch, &w, kIntegerDivideMask));
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(static_cast<int32_t>(left), 2);
  EXPECT_EQ(static_cast<int32_t>(right), -4);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(PromotionTest, RefusesOperandCodesWithoutAMaskEntry) {
  // The words point at real values: once the promotion is inlined, g++
  // warns about reading through a made-up address on the paths not taken.
  const NumrtOperandWord keptLeft = Word(D(1.5)), keptRight = Word(Cy(2, 0));
  for (uint32_t w : {NUMRT_TYPEWORD(4, 0, 2), NUMRT_TYPEWORD(0, 7, 2), 0x01000000u | 0x0303u}) {
    NumrtOperandWord left = keptLeft, right = keptRight;
    PromotionScratch scratch{};
    uint32_t word = w;
    EXPECT_FALSE(PromoteOperands(inst(), &left, &right, &scratch, &word, kAddSubtractMask));
    EXPECT_EQ(word, w);
    EXPECT_EQ(left, keptLeft);
    EXPECT_EQ(right, keptRight);
  }
}

}  // namespace
}  // namespace numrt::testing
