// The six binary arithmetic operators, slots 1-12.  Each is a PromotionMask
// and one routine per working type, run by the frames of binary_dispatch.
//
//   operator        mask        Long        Single, Double   Currency
//   Add, Subtract   0xFFEAE6E8  sum*        sum              CurrencyAdd, CurrencySubtract
//   Multiply        0xEBAAA6E8  product*    product          CurrencyMultiply
//   Divide          0xAAAAA6AA  -           quotient         -
//   IntDivide       0           quotient    -                -
//   Modulo          0           remainder   -                -
//
// * Two Long operands of Add, Subtract and Multiply work in Long.  They get
//   the exact integer result; one outside the Long range raises error 6 and
//   gives 0, like every other overflowing working result.
//
// Divide tests the divisor first (IEEE equality, so -0.0 too): a zero
// divisor raises error 11 and gives +0.0, so 0 / 0 reports 11, not 6.  Any
// other infinite or NaN quotient is caught by the frame as error 6.
//
// IntDivide and Modulo work on Long values; floating and Currency operands
// are first converted with half-to-even rounding (2.5 gives 2, 3.5 gives
// 4), and a divisor that rounds to 0 raises error 11 and gives 0.  The
// quotient truncates toward zero and the remainder has the sign of the
// dividend.  -2147483648 by -1 has the quotient 2^31, which a Long cannot
// hold and which makes the hardware division trap on x86: both operators
// raise error 6 and give 0 for it instead (the remainder would be 0, but it
// comes from the same overflowing division).
#include "frame/float_semantics.h"

#include "arith/binary_dispatch.h"
#include "arith/currency_arith.h"
#include "frame/host_interface.h"
#include "frame/slots.h"

namespace numrt {

namespace {

int32_t DeliverLong(LibInstance* self, int64_t exact) {
  if (exact >= INT32_MIN && exact <= INT32_MAX) return static_cast<int32_t>(exact);
  RaiseError(self, ErrorNumber::kOverflow);
  return 0;
}

int32_t LongSum(LibInstance* self, int32_t a, int32_t b) {
  return DeliverLong(self, int64_t{a} + b);
}
int32_t LongDifference(LibInstance* self, int32_t a, int32_t b) {
  return DeliverLong(self, int64_t{a} - b);
}
int32_t LongProduct(LibInstance* self, int32_t a, int32_t b) {
  return DeliverLong(self, int64_t{a} * b);
}

float SingleSum(LibInstance*, float a, float b) { return a + b; }
float SingleDifference(LibInstance*, float a, float b) { return a - b; }
float SingleProduct(LibInstance*, float a, float b) { return a * b; }
double DoubleSum(LibInstance*, double a, double b) { return a + b; }
double DoubleDifference(LibInstance*, double a, double b) { return a - b; }
double DoubleProduct(LibInstance*, double a, double b) { return a * b; }

float SingleQuotient(LibInstance* self, float a, float b) {
  if (b == 0.0f) {
    RaiseError(self, ErrorNumber::kDivisionByZero);
    return +0.0f;
  }
  return a / b;
}
double DoubleQuotient(LibInstance* self, double a, double b) {
  if (b == 0.0) {
    RaiseError(self, ErrorNumber::kDivisionByZero);
    return +0.0;
  }
  return a / b;
}

// Division by zero and the one overflowing quotient, shared by both
// integer operators; true when the division may run.
bool CanDivide(LibInstance* self, int32_t a, int32_t b) {
  if (b == 0) {
    RaiseError(self, ErrorNumber::kDivisionByZero);
    return false;
  }
  if (a == INT32_MIN && b == -1) {
    RaiseError(self, ErrorNumber::kOverflow);
    return false;
  }
  return true;
}

int32_t LongQuotient(LibInstance* self, int32_t a, int32_t b) {
  return CanDivide(self, a, b) ? a / b : 0;
}
int32_t LongRemainder(LibInstance* self, int32_t a, int32_t b) {
  return CanDivide(self, a, b) ? a % b : 0;
}

constexpr BinaryOperator kAdd{LongSum, SingleSum, DoubleSum, CurrencyAdd, kAddSubtractMask};
constexpr BinaryOperator kSubtract{LongDifference, SingleDifference, DoubleDifference,
                                   CurrencySubtract, kAddSubtractMask};
constexpr BinaryOperator kMultiply{LongProduct, SingleProduct, DoubleProduct, CurrencyMultiply,
                                   kMultiplyMask};
constexpr BinaryOperator kDivide{nullptr, SingleQuotient, DoubleQuotient, nullptr, kDivideMask};
constexpr BinaryOperator kIntDivide{LongQuotient, nullptr, nullptr, nullptr, kIntegerDivideMask};
constexpr BinaryOperator kModulo{LongRemainder, nullptr, nullptr, nullptr, kIntegerDivideMask};
// The null-sanitizer build cannot evaluate the routines' null tests at
// compile time; every other build checks them.
#if !defined(NUMRT_NULL_SANITIZER)
static_assert(HasEveryRoutineItsMaskSelects(kAdd) && HasEveryRoutineItsMaskSelects(kSubtract) &&
              HasEveryRoutineItsMaskSelects(kMultiply) && HasEveryRoutineItsMaskSelects(kDivide) &&
              HasEveryRoutineItsMaskSelects(kIntDivide) && HasEveryRoutineItsMaskSelects(kModulo));
#endif

}  // namespace

// Slot 1
int32_t AddWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                void* out) {
  BinaryWide(self, left, right, &typeWord, kAdd, out);
  return 0;
}

// Slot 2
int32_t AddNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kAdd);
}

// Slot 3
int32_t SubtractWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                     void* out) {
  BinaryWide(self, left, right, &typeWord, kSubtract, out);
  return 0;
}

// Slot 4
int32_t SubtractNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kSubtract);
}

// Slot 5
int32_t MultiplyWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                     void* out) {
  BinaryWide(self, left, right, &typeWord, kMultiply, out);
  return 0;
}

// Slot 6
int32_t MultiplyNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kMultiply);
}

// Slot 7
int32_t DivideWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                   void* out) {
  BinaryWide(self, left, right, &typeWord, kDivide, out);
  return 0;
}

// Slot 8
int32_t DivideNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kDivide);
}

// Slot 9
int32_t IntDivideWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                      void* out) {
  BinaryWide(self, left, right, &typeWord, kIntDivide, out);
  return 0;
}

// Slot 10
int32_t IntDivideNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kIntDivide);
}

// Slot 11
int32_t ModuloWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                   void* out) {
  BinaryWide(self, left, right, &typeWord, kModulo, out);
  return 0;
}

// Slot 12
int32_t ModuloNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return BinaryNarrow(self, left, right, &typeWord, kModulo);
}

}  // namespace numrt
