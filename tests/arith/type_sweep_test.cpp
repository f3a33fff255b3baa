// Every operand type pair and every result type of each operator and
// comparison, and every operand and result type of the sign functions,
// through the table with small values that are exact in every type: each
// call must give the plain arithmetic answer, converted to the result type,
// and raise nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "arith_fixture.h"

namespace numrt::testing {
namespace {

constexpr uint32_t kTypes[4] = {NUMRT_TYPE_LONG, NUMRT_TYPE_SINGLE, NUMRT_TYPE_DOUBLE,
                                NUMRT_TYPE_CURRENCY};

// v (a multiple of 0.5) in type t; a Long rounds half to even, as the
// conversion to Long does.
Value As(uint32_t t, double v) {
  switch (t) {
    case NUMRT_TYPE_LONG: {
      const int64_t twice = static_cast<int64_t>(v * 2);  // exact
      if (twice % 2 == 0) return L(static_cast<int32_t>(twice / 2));
      const int64_t below = (twice - 1) / 2;  // the whole number under v
      return L(static_cast<int32_t>(below % 2 == 0 ? below : below + 1));
    }
    case NUMRT_TYPE_SINGLE: return S(static_cast<float>(v));
    case NUMRT_TYPE_DOUBLE: return D(v);
    default: return C(static_cast<int64_t>(v * 10000));
  }
}

class TypeSweepTest : public ArithTest {};

TEST_F(TypeSweepTest, OperatorsTakeEveryPairAndResultType) {
  struct Operator {
    int slot;
    double expected;  // of 3 op 2
  };
  const Operator operators[] = {
      {NUMRT_SLOT_ADD_WIDE, 5},      {NUMRT_SLOT_SUBTRACT_WIDE, 1},   {NUMRT_SLOT_MULTIPLY_WIDE, 6},
      {NUMRT_SLOT_DIVIDE_WIDE, 1.5}, {NUMRT_SLOT_INT_DIVIDE_WIDE, 1}, {NUMRT_SLOT_MODULO_WIDE, 1},
  };
  for (const Operator& op : operators) {
    for (uint32_t left : kTypes) {
      for (uint32_t right : kTypes) {
        for (uint32_t result : kTypes) {
          EXPECT_EQ(Binary(op.slot, As(left, 3), As(right, 2), result), As(result, op.expected))
              << "slot " << op.slot << " types " << left << right << result;
        }
      }
    }
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(TypeSweepTest, ComparisonsTakeEveryPair) {
  const int slots[6] = {NUMRT_SLOT_EQUAL,        NUMRT_SLOT_NOT_EQUAL,
                        NUMRT_SLOT_LESS_THAN,    NUMRT_SLOT_LESS_OR_EQUAL,
                        NUMRT_SLOT_GREATER_THAN, NUMRT_SLOT_GREATER_OR_EQUAL};
  struct Pair {
    double a, b;
    int32_t truth[6];
  };
  const Pair pairs[] = {
      {2, 3, {0, -1, -1, -1, 0, 0}},
      {3, 3, {-1, 0, 0, -1, 0, -1}},
      {-3, -4, {0, -1, 0, 0, -1, -1}},
  };
  for (uint32_t left : kTypes) {
    for (uint32_t right : kTypes) {
      for (const Pair& p : pairs) {
        for (int op = 0; op < 6; ++op) {
          EXPECT_EQ(Compare(slots[op], As(left, p.a), As(right, p.b)), p.truth[op])
              << "slot " << slots[op] << " types " << left << right << " " << p.a << " " << p.b;
        }
      }
    }
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(TypeSweepTest, SignFunctionsTakeEveryOperandAndResultType) {
  struct Function {
    int slot;
    double ofMinus2Point5, ofMinus3;  // a Long operand is -3
  };
  const Function functions[] = {
      {NUMRT_SLOT_ABSOLUTE_WIDE, 2.5, 3}, {NUMRT_SLOT_NEGATE_WIDE, 2.5, 3},
      {NUMRT_SLOT_SIGN_WIDE, -1, -1},     {NUMRT_SLOT_FLOOR_WIDE, -3, -3},
      {NUMRT_SLOT_TRUNCATE_WIDE, -2, -3},
  };
  for (const Function& f : functions) {
    for (uint32_t operand : kTypes) {
      const bool isLong = operand == NUMRT_TYPE_LONG;
      for (uint32_t result : kTypes) {
        EXPECT_EQ(Unary(f.slot, As(operand, isLong ? -3 : -2.5), result),
                  As(result, isLong ? f.ofMinus3 : f.ofMinus2Point5))
            << "slot " << f.slot << " types " << operand << result;
      }
    }
  }
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
