// The binary operator frames: an operator is a PromotionMask and one routine
// per working type; the frames promote, dispatch, check a floating result
// for overflow and deliver the result in the type the host asked for.
//
// DispatchBinary, BinaryWide and BinaryNarrow, method:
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
//
// The frames are inline: each operator's slot entry passes a constant
// BinaryOperator, so its mask and routines are known where the frame is
// expanded and the routines are called directly instead of through
// pointers (the dispatch is most of the cost of an addition).  They are
// forced inline, with the promotion under them: clang's own judgement (the
// wasm build's compiler) kept one out-of-line copy for all six operators
// and called every routine through a pointer, which doubled the time of a
// Double addition in wasm.
#pragma once

#include <bit>
#include <cstdint>

#include "arith/promotion.h"
#include "frame/host_interface.h"
#include "frame/lib_instance.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

using LongRoutine = int32_t (*)(LibInstance* self, int32_t a, int32_t b);
using SingleRoutine = float (*)(LibInstance* self, float a, float b);
using DoubleRoutine = double (*)(LibInstance* self, double a, double b);
using CurrencyRoutine = int64_t (*)(LibInstance* self, int64_t a, int64_t b);

// A routine the mask never selects may be null.
struct BinaryOperator {
  LongRoutine longRoutine;
  SingleRoutine singleRoutine;
  DoubleRoutine doubleRoutine;
  CurrencyRoutine currencyRoutine;
  PromotionMask mask;
};

// Whether every working type the operator's mask selects has its routine;
// each operator is checked where it is defined, so the dispatcher never
// meets a null routine.
constexpr bool HasEveryRoutineItsMaskSelects(const BinaryOperator& op) {
  for (uint32_t left = 0; left < 4; ++left) {
    for (uint32_t right = 0; right < 4; ++right) {
      switch (WorkingType(op.mask, left, right)) {
        case kLong:
          if (op.longRoutine == nullptr) return false;
          break;
        case kSingle:
          if (op.singleRoutine == nullptr) return false;
          break;
        case kDouble:
          if (op.doubleRoutine == nullptr) return false;
          break;
        default:
          if (op.currencyRoutine == nullptr) return false;
          break;
      }
    }
  }
  return true;
}

// Promotes the operands, runs the routine of the working type and leaves
// its result in *result as an operand word of that type (a Double or
// Currency in *area, which *result then points to).  A Single or Double
// result that is infinite or NaN raises error 6 and becomes 0.  Returns
// false, computing nothing, when the operand pair is not numeric.
[[gnu::always_inline]] inline bool DispatchBinary(LibInstance* self, OperandWord left,
                                                  OperandWord right, uint32_t* typeWord,
                                                  const BinaryOperator& op, uint64_t* area,
                                                  OperandWord* result) {
  PromotionScratch scratch;
  if (!PromoteOperands(self, &left, &right, &scratch, typeWord, op.mask)) return false;
  *result = PointerOperand(area);
  // The analyzer cannot follow the mask to the working type, so it tries
  // every routine of every operator; the routines a mask selects are never
  // null (HasEveryRoutineItsMaskSelects, checked where each operator is
  // defined).
  // NOLINTBEGIN(clang-analyzer-core.CallAndMessage)
  switch (LeftType(*typeWord)) {
    case kLong:
      *result = LongOperand(op.longRoutine(self, OperandLong(left), OperandLong(right)));
      return true;
    case kSingle: {
      const float v = op.singleRoutine(self, OperandSingle(left), OperandSingle(right));
      if (IsNonFinite(v)) {
        *result = LongOperand(0);
        RaiseError(self, ErrorNumber::kOverflow);
      } else {
        *result = SingleOperand(v);
      }
      return true;
    }
    case kDouble: {
      StoreDouble(area, op.doubleRoutine(self, OperandDouble(left), OperandDouble(right)));
      if (IsNonFinite(LoadDouble(area))) {
        StoreDouble(area, 0.0);
        RaiseError(self, ErrorNumber::kOverflow);
      }
      return true;
    }
    default:  // Currency, the last of the four working types
      StoreCurrency(area, op.currencyRoutine(self, OperandCurrency(left), OperandCurrency(right)));
      return true;
  }
  // NOLINTEND(clang-analyzer-core.CallAndMessage)
}

// The wide frame writes the result as the Double or Currency of the result
// field through out; the narrow frame returns it as a Long or Single.
//
// Three Currency fields of an operator that works Currency pairs in
// Currency take a short path with the same outcome: nothing to promote,
// no floating check, and the result copied as it is.  The general path
// saves registers and walks the type switches, as much again as the
// product itself.
[[gnu::always_inline]] inline void BinaryWide(LibInstance* self, OperandWord left,
                                              OperandWord right, uint32_t* typeWord,
                                              const BinaryOperator& op, void* out) {
  if (WorkingType(op.mask, kCurrency, kCurrency) == kCurrency &&
      *typeWord == UniformTypeWord(kCurrency)) {
    StoreCurrency(out, op.currencyRoutine(self, OperandCurrency(left), OperandCurrency(right)));
    return;
  }
  if (!IsWideResult(*typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return;
  }
  uint64_t area = 0;
  OperandWord result = 0;
  if (!DispatchBinary(self, left, right, typeWord, op, &area, &result)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    StoreCurrency(out, 0);  // 8 zero bytes: 0 as a Double and as a Currency
    return;
  }
  ConvertWideInline(self, result, *typeWord, out);
}

[[gnu::always_inline]] inline int32_t BinaryNarrow(LibInstance* self, OperandWord left,
                                                   OperandWord right, uint32_t* typeWord,
                                                   const BinaryOperator& op) {
  uint64_t area = 0;
  OperandWord result = 0;
  if (!IsNarrowResult(*typeWord) ||
      !DispatchBinary(self, left, right, typeWord, op, &area, &result)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  return ConvertNarrow(self, result, *typeWord);
}

}  // namespace numrt
