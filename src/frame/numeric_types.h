// The numeric type model: reading and writing operands (the TypeWord is in
// frame/type_word.h),
// explicit float-to-integer conversions, and the exact Double routines that
// rounding rests on.  The conversion slots themselves (21, 22, 26, 27, 58,
// 59, 62) are declared in frame/slots.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "frame/double_bits.h"
#include "frame/lib_instance.h"
#include "frame/type_word.h"

namespace numrt {

// A Currency is the value times 10000 in 64 bits.
constexpr int64_t kCurrencyScale = 10000;

// ---------------------------------------------------------------------------
// Operand words.  A Long or Single travels in the low 32 bits of the word; a
// Double or Currency travels as a pointer to its 8 bytes.
// ---------------------------------------------------------------------------

inline int32_t OperandLong(OperandWord w) { return static_cast<int32_t>(static_cast<uint32_t>(w)); }
inline uint32_t OperandBits32(OperandWord w) { return static_cast<uint32_t>(w); }
inline float OperandSingle(OperandWord w) { return std::bit_cast<float>(static_cast<uint32_t>(w)); }
inline double OperandDouble(OperandWord w) {
  double v;
  std::memcpy(&v, reinterpret_cast<const void*>(w), sizeof v);
  return v;
}
inline int64_t OperandCurrency(OperandWord w) {
  int64_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(w), sizeof v);
  return v;
}
inline OperandWord LongOperand(int32_t v) {
  return static_cast<OperandWord>(static_cast<uint32_t>(v));
}
inline OperandWord SingleOperand(float v) {
  return static_cast<OperandWord>(std::bit_cast<uint32_t>(v));
}
inline OperandWord PointerOperand(const void* p) { return reinterpret_cast<OperandWord>(p); }

inline int32_t SingleBits(float v) { return static_cast<int32_t>(std::bit_cast<uint32_t>(v)); }
inline float SingleFromBits(int32_t bits) {
  return std::bit_cast<float>(static_cast<uint32_t>(bits));
}

inline void StoreDouble(void* out, double v) { std::memcpy(out, &v, sizeof v); }
inline void StoreCurrency(void* out, int64_t v) { std::memcpy(out, &v, sizeof v); }
inline double LoadDouble(const void* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline int64_t LoadCurrency(const void* p) {
  int64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// ---------------------------------------------------------------------------
// Delivered NaNs.  Machines disagree on the NaN an operation makes (x86
// sets the sign, ARM clears it, riscv64 drops payloads, soft-float
// narrowing drops the sign), so every NaN the library computes — by an
// operation, a Single/Double conversion, a NaN operand carried through
// arithmetic, a routine's own domain NaN — is delivered as the one quiet
// NaN below.  Only steps that copy a value (a Double to a Double, a Single
// to a Single, an estimate handed back unchanged) keep the operand's bits;
// Absolute and Negate clear or flip its sign bit.  So Sign of any NaN the
// library makes is 1.
// ---------------------------------------------------------------------------

constexpr uint64_t kDeliveredNaNBits = 0x7FF8000000000000u;
constexpr uint32_t kDeliveredSingleNaNBits = 0x7FC00000u;

// x, or the delivered NaN when x is any NaN.
inline double WithDeliveredNaN(double x) {
  return IsNaNBits(std::bit_cast<uint64_t>(x)) ? std::bit_cast<double>(kDeliveredNaNBits) : x;
}
inline float WithDeliveredNaN(float x) {
  return IsNaNBits(std::bit_cast<uint32_t>(x)) ? std::bit_cast<float>(kDeliveredSingleNaNBits) : x;
}

// Stores a computed Double result, its NaN made the delivered one.
inline void StoreComputedDouble(void* out, double v) { StoreDouble(out, WithDeliveredNaN(v)); }

// ---------------------------------------------------------------------------
// Float-to-integer conversion.  C++ leaves out-of-range conversions
// undefined and x86 and ARM disagree on them, so the library never converts
// without going through these.  They truncate toward zero; a value beyond
// the target's range saturates to its nearest limit, and NaN gives 0 — the
// same on every architecture.
// ---------------------------------------------------------------------------

// The Double ones are inline: the digit and calendar loops call them at
// every step.
inline int64_t TruncateToInt64(double x) {
  if (x != x) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();  // 2^63
  if (x < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}
inline int32_t TruncateToInt32(double x) {
  if (x != x) return 0;
  if (x >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}
int64_t TruncateSingleToInt64(float x);
// For digit extraction; below 0 gives 0.
inline uint32_t TruncateToUint32(double x) {
  if (!(x > -1.0)) return 0;  // NaN too
  if (x >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(x);
}

// ---------------------------------------------------------------------------
// Exact Double routines and rounding
// ---------------------------------------------------------------------------

// x minus its integer part truncated toward zero, computed on the bits.  With
// keepSign 0 the sign of the result is cleared, except on the |x| < 1 path,
// which returns x unchanged.
double FractionalPart(double x, int keepSign);

// The greatest whole number not above x.
double FloorValue(double x);

// Rounds the operand (Single, Double or Currency) to digits decimals into
// the 8-byte result, as a Double or Currency of the operand's (possibly
// rewritten) type; a Single operand rewrites *typeWord to Double.  Any other
// operand type stores nothing.
void RoundToDigits(LibInstance* self, OperandWord operand, int32_t digits, uint32_t* typeWord,
                   void* result);

}  // namespace numrt
