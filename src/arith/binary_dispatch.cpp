// DispatchBinary, BinaryWide and BinaryNarrow.
//
// Method:
//   1. PromoteOperands with the operator's mask; T is then the operand type
//      of the rewritten TypeWord.
//   2. Long: the Long routine's result, unchecked (the routine reports its
//      own errors).
//   3. Single, Double: the routine's result; an all-ones exponent field
//      (infinity or NaN) raises error 6 and the result becomes 0.
//   4. Currency: the routine's result, which the Currency routines check
//      themselves.
//   5. The frame converts the working result to the result type with
//      ConvertWide or ConvertNarrow.  That conversion is not checked: a
//      finite Double too large for a Single result type becomes an infinite
//      Single without an error.
//
// What callers must not pass is answered with runtime error 5 (invalid
// argument) and the placeholder 0: an operand code outside 0-3 or a set
// bits 24-31 (nothing is computed; a wide slot writes 0 of its result
// type), and a result type that does not suit the slot (a wide slot then
// writes nothing, since its out location may not hold 8 bytes).
#include "arith/binary_dispatch.h"

#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

namespace {

constexpr int32_t kInvalidArgument = 5;
constexpr int32_t kOverflow = 6;

bool IsInfiniteOrNaN(float v) {
  return (std::bit_cast<uint32_t>(v) & 0x7F800000u) == 0x7F800000u;
}
bool IsInfiniteOrNaN(double v) {
  return (std::bit_cast<uint64_t>(v) & 0x7FF0000000000000u) == 0x7FF0000000000000u;
}

}  // namespace

bool DispatchBinary(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                    const BinaryOperator& op, uint64_t* area, OperandWord* result) {
  PromotionScratch scratch;
  if (!PromoteOperands(self, &left, &right, &scratch, typeWord, op.mask)) return false;
  *result = PointerOperand(area);
  switch (LeftType(*typeWord)) {
    case kLong:
      if (op.longRoutine == nullptr) break;
      *result = LongOperand(op.longRoutine(self, OperandLong(left), OperandLong(right)));
      return true;
    case kSingle: {
      if (op.singleRoutine == nullptr) break;
      const float v = op.singleRoutine(self, OperandSingle(left), OperandSingle(right));
      if (IsInfiniteOrNaN(v)) {
        *result = LongOperand(0);
        RaiseError(self, kOverflow);
      } else {
        *result = SingleOperand(v);
      }
      return true;
    }
    case kDouble: {
      if (op.doubleRoutine == nullptr) break;
      StoreDouble(area, op.doubleRoutine(self, OperandDouble(left), OperandDouble(right)));
      if (IsInfiniteOrNaN(LoadDouble(area))) {
        StoreDouble(area, 0.0);
        RaiseError(self, kOverflow);
      }
      return true;
    }
    case kCurrency:
      if (op.currencyRoutine == nullptr) break;
      StoreCurrency(area, op.currencyRoutine(self, OperandCurrency(left), OperandCurrency(right)));
      return true;
    default:
      break;
  }
  // A working type without a routine: no operator's mask selects one, but
  // a caller-made operator could.
  *area = 0;
  if (LeftType(*typeWord) == kLong || LeftType(*typeWord) == kSingle) *result = LongOperand(0);
  RaiseError(self, kInvalidArgument);
  return true;
}

void BinaryWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                const BinaryOperator& op, void* out) {
  if (!IsWideResult(*typeWord)) {
    RaiseError(self, kInvalidArgument);
    return;
  }
  uint64_t area = 0;
  OperandWord result = 0;
  if (!DispatchBinary(self, left, right, typeWord, op, &area, &result)) {
    RaiseError(self, kInvalidArgument);
    StoreCurrency(out, 0);  // 8 zero bytes: 0 as a Double and as a Currency
    return;
  }
  ConvertWide(self, result, *typeWord, out);
}

int32_t BinaryNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                     const BinaryOperator& op) {
  uint64_t area = 0;
  OperandWord result = 0;
  if (!IsNarrowResult(*typeWord) ||
      !DispatchBinary(self, left, right, typeWord, op, &area, &result)) {
    RaiseError(self, kInvalidArgument);
    return 0;
  }
  return ConvertNarrow(self, result, *typeWord);
}

}  // namespace numrt
