// The six comparisons, slots 15-20.  Results are -1 (true) and 0 (false).
//
// LessThan, method:
//   1. PromoteOperands with the comparison mask 0xFFE6D6E8: Long with
//      Single or Double works in Double, anything with Currency in Currency,
//      Single with Double (either order) in Single, the Double narrowed.
//   2. Single and Double: the IEEE comparison, so a NaN is never less than
//      anything nor anything less than it.  Currency: the signed raw values.
//   3. -1 if the comparison holds, else 0.
// The others are built from LessThan, each evaluation promoting afresh:
//   Equal(a, b)        LessThan(a, b) ? 0 : NOT LessThan(b, a) (types swapped)
//   NotEqual           NOT Equal
//   LessOrEqual(a, b)  LessThan(a, b) ? -1 : Equal(a, b)
//   GreaterThan        NOT LessOrEqual
//   GreaterOrEqual     NOT LessThan
// So a NaN operand makes Equal, LessOrEqual and GreaterOrEqual true and
// the other three false; 0.0 equals -0.0.
//
// Two Long operands work in Long and are compared as the integers they are.
// Only the operand fields of the TypeWord are read.  An operand code outside
// 0-3, or a set bits 24-31, raises error 5 (invalid argument) and gives 0.
#include "frame/float_semantics.h"

#include "arith/comparison.h"

#include "arith/promotion.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

namespace {

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

// The word's operand pair must be numeric.
int32_t Less(LibInstance* self, OperandWord a, OperandWord b, uint32_t w) {
  PromotionScratch scratch;
  PromoteOperands(self, &a, &b, &scratch, &w, kComparisonMask);
  bool holds = false;
  switch (LeftType(w)) {
    case kLong: holds = OperandLong(a) < OperandLong(b); break;
    case kSingle: holds = OperandSingle(a) < OperandSingle(b); break;
    case kDouble: holds = OperandDouble(a) < OperandDouble(b); break;
    case kCurrency: holds = OperandCurrency(a) < OperandCurrency(b); break;
    default: break;
  }
  return holds ? kTrue : kFalse;
}

int32_t Same(LibInstance* self, OperandWord a, OperandWord b, uint32_t w) {
  if (Less(self, a, b, w) == kTrue) return kFalse;
  return ~Less(self, b, a, SwapOperandTypes(w));
}

int32_t LessOrSame(LibInstance* self, OperandWord a, OperandWord b, uint32_t w) {
  if (Less(self, a, b, w) == kTrue) return kTrue;
  return Same(self, a, b, w);
}

bool Rejected(LibInstance* self, uint32_t w) {
  if (HasNumericOperands(w)) return false;
  RaiseError(self, ErrorNumber::kInvalidArgument);
  return true;
}

}  // namespace

// Slot 15
int32_t Equal(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : Same(self, left, right, typeWord);
}

// Slot 16
int32_t NotEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : ~Same(self, left, right, typeWord);
}

// Slot 17
int32_t LessThan(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : Less(self, left, right, typeWord);
}

// Slot 18
int32_t LessOrEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : LessOrSame(self, left, right, typeWord);
}

// Slot 19
int32_t GreaterThan(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : ~LessOrSame(self, left, right, typeWord);
}

// Slot 20
int32_t GreaterOrEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  return Rejected(self, typeWord) ? kFalse : ~Less(self, left, right, typeWord);
}

}  // namespace numrt
