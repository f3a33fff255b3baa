// The TypeWord and the promotion masks: everything the library, the numrt
// command and the tests know about the fields of a TypeWord.  Plain
// constexpr functions over the public header's codes, so that a host-side
// program may include it without the library's internals.
//
// A TypeWord is 32 bits: bits 0-7 the result type, bits 8-15 the type of
// the right operand (0 where there is none), bits 16-23 the type of the
// left (or only) operand, bits 24-31 zero.
#pragma once

#include <cstdint>

#include <numrt/numrt.h>

namespace numrt {

enum TypeCode : uint32_t {
  kLong = NUMRT_TYPE_LONG,
  kSingle = NUMRT_TYPE_SINGLE,
  kDouble = NUMRT_TYPE_DOUBLE,
  kCurrency = NUMRT_TYPE_CURRENCY,
  kBoolean = NUMRT_TYPE_BOOLEAN,
  kDateObject = NUMRT_TYPE_DATE,
};

// ---------------------------------------------------------------------------
// Reading the fields.  The left field has two readings: most routines read
// the left operand's type as the whole upper half of the word (LeftType),
// so that a nonzero top byte reads as an unknown type; a few read bits
// 16-23 alone (LeftTypeByte).
// ---------------------------------------------------------------------------

// The byte readings are the public header's, which hosts use.
constexpr uint32_t ResultType(uint32_t typeWord) { return NUMRT_TYPEWORD_RESULT(typeWord); }
constexpr uint32_t RightType(uint32_t typeWord) { return NUMRT_TYPEWORD_RIGHT(typeWord); }
constexpr uint32_t LeftType(uint32_t typeWord) { return typeWord >> 16; }
constexpr uint32_t LeftTypeByte(uint32_t typeWord) { return NUMRT_TYPEWORD_LEFT(typeWord); }

// The result field suits the slot's width: Double or Currency for a wide
// slot, Long or Single for a narrow one.
constexpr bool IsWideResult(uint32_t typeWord) {
  return ResultType(typeWord) == kDouble || ResultType(typeWord) == kCurrency;
}
constexpr bool IsNarrowResult(uint32_t typeWord) { return ResultType(typeWord) <= kSingle; }

// ---------------------------------------------------------------------------
// Making and rewriting words.  The rewriting functions change one field and
// keep every other bit, the top byte included.
// ---------------------------------------------------------------------------

constexpr uint32_t MakeTypeWord(uint32_t left, uint32_t right, uint32_t result) {
  return (left << 16) | (right << 8) | result;
}
// t in all three fields.
constexpr uint32_t UniformTypeWord(uint32_t t) { return MakeTypeWord(t, t, t); }

constexpr uint32_t WithResultType(uint32_t typeWord, uint32_t type) {
  return (typeWord & ~0x000000FFu) | type;
}
constexpr uint32_t WithLeftType(uint32_t typeWord, uint32_t type) {
  return (typeWord & ~0x00FF0000u) | (type << 16);
}
// Widening a Single operand to Double: the left field becomes 2, written
// as the host's runtime writes it, (word AND NOT 0x00FD0000) OR 0x00020000.
constexpr uint32_t WidenLeftToDouble(uint32_t typeWord) {
  return (typeWord & ~0x00FD0000u) | 0x00020000u;
}
static_assert(WidenLeftToDouble(0x00FF0303u) == WithLeftType(0x00FF0303u, kDouble));
static_assert(MakeTypeWord(kLong, kDouble, kDouble) == NUMRT_TYPEWORD(kLong, kDouble, kDouble));

// Exchanges the left and right operand fields of a word whose bits 24-31
// are clear; the result field stays.
constexpr uint32_t SwapOperandTypes(uint32_t typeWord) {
  return ((typeWord >> 8) & 0xFFFF00u) | ((typeWord & 0xFF00u) << 8) | (typeWord & 0xFFu);
}

// ---------------------------------------------------------------------------
// Promotion masks.  A PromotionMask packs, for every pair of operand types
// (left L, right R, each 0-3), the working type both operands are brought
// to: entry i = 4L + R sits in bits 2i and 2i+1.  Each mask is built here
// from its table (rows: left type, columns: right type).
// ---------------------------------------------------------------------------

using PromotionMask = uint32_t;
using PromotionTable = TypeCode[4][4];

constexpr PromotionMask MaskOfTable(const PromotionTable& table) {
  PromotionMask mask = 0;
  for (uint32_t left = 0; left < 4; ++left) {
    for (uint32_t right = 0; right < 4; ++right) {
      mask |= static_cast<uint32_t>(table[left][right]) << (2 * (4 * left + right));
    }
  }
  return mask;
}

// The working type of an operand pair, both 0-3.
constexpr uint32_t WorkingType(PromotionMask mask, uint32_t left, uint32_t right) {
  return (mask >> (2 * (4 * left + right))) & 3u;
}

namespace promotion_tables {

constexpr TypeCode L = kLong, S = kSingle, D = kDouble, C = kCurrency;

constexpr PromotionTable kAddSubtract = {
    {L, D, D, C},
    {D, S, D, C},
    {D, D, D, C},
    {C, C, C, C},
};
constexpr PromotionTable kMultiply = {
    {L, D, D, C},
    {D, S, D, D},
    {D, D, D, D},
    {C, D, D, C},
};
constexpr PromotionTable kDivide = {
    {D, D, D, D},
    {D, S, D, D},
    {D, D, D, D},
    {D, D, D, D},
};
constexpr PromotionTable kIntegerDivide = {
    {L, L, L, L},
    {L, L, L, L},
    {L, L, L, L},
    {L, L, L, L},
};
// A Single compared with a Double works in Single: the Double is narrowed.
constexpr PromotionTable kComparison = {
    {L, D, D, C},
    {D, S, S, C},
    {D, S, D, C},
    {C, C, C, C},
};
// The power operator brings every pair to Double.
constexpr PromotionTable kPower = {
    {D, D, D, D},
    {D, D, D, D},
    {D, D, D, D},
    {D, D, D, D},
};

}  // namespace promotion_tables

constexpr PromotionMask kAddSubtractMask = MaskOfTable(promotion_tables::kAddSubtract);
constexpr PromotionMask kMultiplyMask = MaskOfTable(promotion_tables::kMultiply);
constexpr PromotionMask kDivideMask = MaskOfTable(promotion_tables::kDivide);
constexpr PromotionMask kIntegerDivideMask = MaskOfTable(promotion_tables::kIntegerDivide);
constexpr PromotionMask kComparisonMask = MaskOfTable(promotion_tables::kComparison);
constexpr PromotionMask kPowerMask = MaskOfTable(promotion_tables::kPower);

// The words the host's own tables carry.
static_assert(kAddSubtractMask == 0xFFEAE6E8u);
static_assert(kMultiplyMask == 0xEBAAA6E8u);
static_assert(kDivideMask == 0xAAAAA6AAu);
static_assert(kIntegerDivideMask == 0u);
static_assert(kComparisonMask == 0xFFE6D6E8u);
static_assert(kPowerMask == 0xAAAAAAAAu);

}  // namespace numrt
