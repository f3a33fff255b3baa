// The slot entries of the one-argument functions (slots 37 to 50) and of
// the power operator (slots 13 and 14).  Each entry takes an operand of any
// numeric type to Double with ConvertWide, calls its core routine, rejects
// unusable results with runtime error 5, and delivers the result in the
// type the TypeWord asks for.
//
// The one-argument entries reject every infinity and NaN the core returns
// (an overflow such as Exponential(710) is error 5, not 6) and then deliver
// 0.  The power operator rejects only a NaN: 10 ^ 400 gives +inf.
#include "frame/float_semantics.h"

#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "math/elementary.h"
#include "math/math_constants.h"
#include "math/math_entries.h"

namespace numrt {

namespace {

// The result field becomes Double; every other field stays.
constexpr uint32_t WithDoubleResult(uint32_t w) { return WithResultType(w, kDouble); }
// The left field becomes Double; every other field stays.
constexpr uint32_t WithDoubleOperand(uint32_t w) { return WithLeftType(w, kDouble); }
// The right operand's type moved into the operand field, result Double.
constexpr uint32_t RightOperandToDouble(uint32_t w) {
  return MakeTypeWord(RightType(w), 0, kDouble);
}

// Whether the operand, in its own type, is below zero.  -0 as a Single or
// Double passes; an unknown type is never rejected.
bool IsNegativeOperand(OperandWord operand, uint32_t w) {
  switch (LeftType(w)) {
    case kLong: return OperandLong(operand) < 0;
    case kSingle: return OperandSingle(operand) < 0.0f;
    case kDouble: return OperandDouble(operand) < 0.0;
    case kCurrency: return OperandCurrency(operand) < 0;
    default: return false;
  }
}

// The operand as the Double the core works on: ConvertWide's conversions,
// with the common ones (a Double, a Long) written out here so that they need
// no call and no trip through memory.  An operand of a type ConvertWide
// does not know leaves +0.
inline double OperandAsDouble(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  const uint32_t word = WithDoubleResult(typeWord);
  switch (LeftType(word)) {
    case kDouble: return OperandDouble(operand);
    case kLong: return static_cast<double>(OperandLong(operand));
    default: {
      double d = 0.0;
      ConvertWide(self, operand, word, &d);
      return d;
    }
  }
}

// ConvertWide of the Double result into the TypeWord's result type, a
// Double result (a copy) written out here.
inline void DeliverDouble(LibInstance* self, double r, uint32_t typeWord, void* out) {
  const uint32_t word = WithDoubleOperand(typeWord);
  if (LeftType(word) == kDouble && ResultType(word) == kDouble) {
    StoreDouble(out, r);
  } else {
    ConvertWide(self, PointerOperand(&r), word, out);
  }
}

// Each entry expands its own frame around a direct call of its core.
template <MathCore kCore>
int32_t ApplyMathWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  double r = kCore(OperandAsDouble(self, operand, typeWord));
  if (IsNonFinite(r)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    r = +0.0;
  }
  DeliverDouble(self, r, typeWord, out);
  return 0;
}

template <MathCore kCore>
int32_t ApplyMathNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  double t = 0.0;
  ApplyMathWide<kCore>(self, operand, WithDoubleResult(typeWord), &t);
  return ConvertNarrow(self, PointerOperand(&t), WithDoubleOperand(typeWord));
}

}  // namespace

// ---------------------------------------------------------------------------
// Slots 37 to 50
// ---------------------------------------------------------------------------

// Slot 37
int32_t SineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<Sine>(self, operand, typeWord, out);
}
// Slot 38
int32_t SineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<Sine>(self, operand, typeWord);
}
// Slot 39
int32_t CosineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<Cosine>(self, operand, typeWord, out);
}
// Slot 40
int32_t CosineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<Cosine>(self, operand, typeWord);
}
// Slot 41
int32_t TangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<Tangent>(self, operand, typeWord, out);
}
// Slot 42
int32_t TangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<Tangent>(self, operand, typeWord);
}
// Slot 43
int32_t ArcTangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<ArcTangent>(self, operand, typeWord, out);
}
// Slot 44
int32_t ArcTangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<ArcTangent>(self, operand, typeWord);
}
// Slot 45
int32_t NaturalLogWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<NaturalLog>(self, operand, typeWord, out);
}
// Slot 46
int32_t NaturalLogNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<NaturalLog>(self, operand, typeWord);
}
// Slot 47
int32_t ExponentialWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide<Exponential>(self, operand, typeWord, out);
}
// Slot 48
int32_t ExponentialNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow<Exponential>(self, operand, typeWord);
}

// Slot 49
// A negative operand is rejected in its own type before any conversion;
// the wide form then writes nothing.
int32_t SquareRootWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (IsNegativeOperand(operand, typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  return ApplyMathWide<SquareRoot>(self, operand, typeWord, out);
}

// Slot 50
int32_t SquareRootNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (IsNegativeOperand(operand, typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  return ApplyMathNarrow<SquareRoot>(self, operand, typeWord);
}

// ---------------------------------------------------------------------------
// Slots 13 and 14: the power operator
// ---------------------------------------------------------------------------

// Slot 13
// The text parser calls this with (Long 10, Long n, TypeWord 2) for its
// powers of ten.  A NaN result raises error 5 and writes nothing; an
// infinite one is delivered.
int32_t PowerWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                  void* out) {
  const double a = OperandAsDouble(self, left, typeWord);
  const double b = OperandAsDouble(self, right, RightOperandToDouble(typeWord));
  double r = Power(a, b);
  if (IsNaN(r)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  DeliverDouble(self, r, typeWord, out);
  return 0;
}

// Slot 14
// After error 5 the wide step writes nothing and t keeps its +0, so the
// narrow form returns the conversion of 0, as the one-argument entries do.
int32_t PowerNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  double t = 0.0;
  PowerWide(self, left, right, WithDoubleResult(typeWord), &t);
  return ConvertNarrow(self, PointerOperand(&t), WithDoubleOperand(typeWord));
}

}  // namespace numrt
