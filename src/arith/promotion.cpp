// Operand promotion by PromotionMask.
//
// Method:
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
#include "arith/promotion.h"

#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

bool HasNumericOperands(uint32_t typeWord) {
  return LeftType(typeWord) <= kCurrency && RightType(typeWord) <= kCurrency;
}

uint32_t WorkingType(uint32_t typeWord, PromotionMask mask) {
  const uint32_t index = 4 * LeftType(typeWord) + RightType(typeWord);
  return (mask >> (2 * index)) & 3u;
}

namespace {

void ConvertOperand(LibInstance* self, OperandWord* word, uint32_t from, uint32_t to,
                    uint64_t* area) {
  const uint32_t conversion = MakeTypeWord(from, 0, to);
  if (to == kDouble || to == kCurrency) {
    ConvertWide(self, *word, conversion, area);
    *word = PointerOperand(area);
  } else {
    *word = static_cast<OperandWord>(static_cast<uint32_t>(ConvertNarrow(self, *word, conversion)));
  }
}

}  // namespace

bool PromoteOperands(LibInstance* self, OperandWord* left, OperandWord* right,
                     PromotionScratch* scratch, uint32_t* typeWord, PromotionMask mask) {
  if (!HasNumericOperands(*typeWord)) return false;
  const uint32_t l = LeftType(*typeWord);
  const uint32_t r = RightType(*typeWord);
  const uint32_t t = WorkingType(*typeWord, mask);
  if (l != t) ConvertOperand(self, left, l, t, &scratch->left);
  if (r != t) ConvertOperand(self, right, r, t, &scratch->right);
  *typeWord = MakeTypeWord(t, t, ResultType(*typeWord));
  return true;
}

}  // namespace numrt
