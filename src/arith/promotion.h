// Operand promotion and the binary operator frames.
//
// The promotion masks and their tables are in frame/type_word.h.  The
// operators hand their four per-type routines and their mask to the
// frames; the comparisons and the power operator promote on their own.
//
// Operand promotion, method:
//   1. L = bits 16-23, R = bits 8-15 of the TypeWord; the working type T is
//      the 2-bit entry 4L + R of the mask.
//   2. A left operand not of type T is converted with a TypeWord (L, -, T):
//      to Double or Currency by ConvertWide into the first half of the
//      scratch area, the word then pointing there; to Long or Single by
//      ConvertNarrow, whose result replaces the word.  Conversions to Long
//      round half to even; Double to Currency rounds positive values half up
//      and truncates negative ones at the fourth decimal.  Nothing is range
//      checked.
//   3. The same for the right operand, into the second half.
//   4. The TypeWord becomes (T, T, result), bits 24-31 clear.
//
// Operand codes outside 0-3, or a set top byte, have no mask entry (the
// shift would leave the word): such a pair is not promoted at all, and the
// caller decides what to report.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "frame/type_word.h"

namespace numrt {

// Room for the converted operands: left first, right second.
struct PromotionScratch {
  uint64_t left;
  uint64_t right;
};

// True when both operand fields name Long, Single, Double or Currency and
// bits 24-31 are clear.  Only such words can be promoted.
inline bool HasNumericOperands(uint32_t typeWord) {
  return LeftType(typeWord) <= kCurrency && RightType(typeWord) <= kCurrency;
}

// The working type the mask gives for the word's operand pair; the word
// must have numeric operands.
// ConvertWide with its commonest cases written out where the frames can
// inline them: a Long to Double, and a Double or Currency that is already
// of the result type (copied).  The same statements as in ConvertWide;
// every other case goes to ConvertWide itself.
[[gnu::always_inline]] inline void ConvertWideInline(LibInstance* self, OperandWord operand,
                                                     uint32_t typeWord, void* out) {
  const uint32_t source = LeftType(typeWord);
  const uint32_t target = ResultType(typeWord);
  if (target == kDouble && source == kLong) {
    StoreDouble(out, static_cast<double>(OperandLong(operand)));
  } else if (target == kDouble && source == kDouble) {
    StoreDouble(out, OperandDouble(operand));
  } else if (target == kCurrency && source == kCurrency) {
    StoreCurrency(out, OperandCurrency(operand));
  } else {
    ConvertWide(self, operand, typeWord, out);
  }
}

// One operand to the working type `to`: by ConvertWide into *area (the
// word then points there) for Double and Currency, by ConvertNarrow in the
// word itself for Long and Single.
[[gnu::always_inline]] inline void ConvertOperand(LibInstance* self, OperandWord* word,
                                                  uint32_t from, uint32_t to, uint64_t* area) {
  const uint32_t conversion = MakeTypeWord(from, 0, to);
  if (to == kDouble || to == kCurrency) {
    ConvertWideInline(self, *word, conversion, area);
    *word = PointerOperand(area);
  } else {
    *word = static_cast<OperandWord>(static_cast<uint32_t>(ConvertNarrow(self, *word, conversion)));
  }
}

// Brings both operands to the working type: a Long or Single travels in the
// word itself, a Double or Currency in the scratch area the word then points
// to.  Rewrites *typeWord to name the working type in both operand fields,
// keeping the result field.  An operand pair that is not numeric (see
// HasNumericOperands) is left untouched and false is returned.
//
// Forced inline, like the operator frames, so that every caller's mask is
// a constant where the promotion is made.
[[gnu::always_inline]] inline bool PromoteOperands(LibInstance* self, OperandWord* left,
                                                   OperandWord* right, PromotionScratch* scratch,
                                                   uint32_t* typeWord, PromotionMask mask) {
  if (!HasNumericOperands(*typeWord)) return false;
  const uint32_t l = LeftType(*typeWord);
  const uint32_t r = RightType(*typeWord);
  const uint32_t t = WorkingType(mask, l, r);
  if (l != t) ConvertOperand(self, left, l, t, &scratch->left);
  if (r != t) ConvertOperand(self, right, r, t, &scratch->right);
  *typeWord = MakeTypeWord(t, t, ResultType(*typeWord));
  return true;
}

}  // namespace numrt
