// Operand promotion and the binary operator frames.
//
// A PromotionMask packs, for every pair of operand types (left L, right R,
// each 0-3), the working type both operands are brought to before an
// operator or comparison computes: entry i = 4L + R sits in bits 2i and
// 2i+1.  The operators hand their four per-type routines and their mask to
// the frames; the comparisons and the power operator promote on their own.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

using PromotionMask = uint32_t;

constexpr PromotionMask kAddSubtractMask = 0xFFEAE6E8u;
constexpr PromotionMask kMultiplyMask = 0xEBAAA6E8u;
constexpr PromotionMask kDivideMask = 0xAAAAA6AAu;    // Double, Single with Single in Single
constexpr PromotionMask kIntegerDivideMask = 0u;      // always Long
constexpr PromotionMask kComparisonMask = 0xFFE6D6E8u;

// Room for the converted operands: left first, right second.
struct PromotionScratch {
  uint64_t left;
  uint64_t right;
};

// True when both operand fields name Long, Single, Double or Currency and
// bits 24-31 are clear.  Only such words can be promoted.
bool HasNumericOperands(uint32_t typeWord);

// The working type the mask gives for the word's operand pair; the word
// must have numeric operands.
uint32_t WorkingType(uint32_t typeWord, PromotionMask mask);

// Brings both operands to the working type: a Long or Single travels in the
// word itself, a Double or Currency in the scratch area the word then points
// to.  Rewrites *typeWord to name the working type in both operand fields,
// keeping the result field.  An operand pair that is not numeric (see
// HasNumericOperands) is left untouched and false is returned.
bool PromoteOperands(LibInstance* self, OperandWord* left, OperandWord* right,
                     PromotionScratch* scratch, uint32_t* typeWord, PromotionMask mask);

}  // namespace numrt
