// The binary operator frames: an operator is a PromotionMask and one routine
// per working type; the frames promote, dispatch, check a floating result
// for overflow and deliver the result in the type the host asked for.
#pragma once

#include <cstdint>

#include "arith/promotion.h"
#include "frame/lib_instance.h"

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

// Promotes the operands, runs the routine of the working type and leaves
// its result in *result as an operand word of that type (a Double or
// Currency in *area, which *result then points to).  A Single or Double
// result that is infinite or NaN raises error 6 and becomes 0.  Returns
// false, computing nothing, when the operand pair is not numeric.
bool DispatchBinary(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                    const BinaryOperator& op, uint64_t* area, OperandWord* result);

// The wide frame writes the result as the Double or Currency of the result
// field through out; the narrow frame returns it as a Long or Single.
void BinaryWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                const BinaryOperator& op, void* out);
int32_t BinaryNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t* typeWord,
                     const BinaryOperator& op);

// Slot-entry checks shared by this subsystem: the result field suits the
// slot's width (Double or Currency wide, Long or Single narrow).
constexpr bool IsWideResult(uint32_t typeWord) {
  return (typeWord & 0xFFu) == 2u || (typeWord & 0xFFu) == 3u;
}
constexpr bool IsNarrowResult(uint32_t typeWord) { return (typeWord & 0xFFu) <= 1u; }

}  // namespace numrt
