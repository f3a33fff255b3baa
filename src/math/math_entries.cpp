// The slot entries of the one-argument functions (slots 37 to 50) and of
// the power operator (slots 13 and 14).  Each entry takes an operand of any
// numeric type to Double with ConvertWide, calls its core routine, rejects
// unusable results with runtime error 5, and delivers the result in the
// type the TypeWord asks for.
//
// The one-argument entries reject every infinity and NaN the core returns
// (an overflow such as Exponential(710) is error 5, not 6) and then deliver
// 0.  The power operator rejects only a NaN: 10 ^ 400 gives +inf.
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "math/double_bits.h"
#include "math/elementary.h"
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

}  // namespace

// An operand of a type ConvertWide does not know leaves d at +0.
int32_t ApplyMathWide(LibInstance* self, OperandWord operand, uint32_t typeWord, MathCore core,
                      void* out) {
  double d = 0.0;
  ConvertWide(self, operand, WithDoubleResult(typeWord), &d);
  double r = core(d);
  if (math::IsNonFinite(r)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    r = +0.0;
  }
  ConvertWide(self, PointerOperand(&r), WithDoubleOperand(typeWord), out);
  return 0;
}

int32_t ApplyMathNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord,
                        MathCore core) {
  double t = 0.0;
  ApplyMathWide(self, operand, WithDoubleResult(typeWord), core, &t);
  return ConvertNarrow(self, PointerOperand(&t), WithDoubleOperand(typeWord));
}

// ---------------------------------------------------------------------------
// Slots 37 to 50
// ---------------------------------------------------------------------------

int32_t SineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, Sine, out);
}
int32_t SineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, Sine);
}
int32_t CosineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, Cosine, out);
}
int32_t CosineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, Cosine);
}
int32_t TangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, Tangent, out);
}
int32_t TangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, Tangent);
}
int32_t ArcTangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, ArcTangent, out);
}
int32_t ArcTangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, ArcTangent);
}
int32_t NaturalLogWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, NaturalLog, out);
}
int32_t NaturalLogNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, NaturalLog);
}
int32_t ExponentialWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  return ApplyMathWide(self, operand, typeWord, Exponential, out);
}
int32_t ExponentialNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  return ApplyMathNarrow(self, operand, typeWord, Exponential);
}

// A negative operand is rejected in its own type before any conversion;
// the wide form then writes nothing.
int32_t SquareRootWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (IsNegativeOperand(operand, typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  return ApplyMathWide(self, operand, typeWord, SquareRoot, out);
}

int32_t SquareRootNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (IsNegativeOperand(operand, typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  return ApplyMathNarrow(self, operand, typeWord, SquareRoot);
}

// ---------------------------------------------------------------------------
// Slots 13 and 14: the power operator
// ---------------------------------------------------------------------------

// The text parser calls this with (Long 10, Long n, TypeWord 2) for its
// powers of ten.  A NaN result raises error 5 and writes nothing; an
// infinite one is delivered.
int32_t PowerWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                  void* out) {
  double a = 0.0;
  double b = 0.0;
  ConvertWide(self, left, WithDoubleResult(typeWord), &a);
  ConvertWide(self, right, RightOperandToDouble(typeWord), &b);
  double r = Power(a, b);
  if (math::IsNaN(r)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  ConvertWide(self, PointerOperand(&r), WithDoubleOperand(typeWord), out);
  return 0;
}

// After error 5 the wide step writes nothing and t keeps its +0, so the
// narrow form returns the conversion of 0, as the one-argument entries do.
int32_t PowerNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord) {
  double t = 0.0;
  PowerWide(self, left, right, WithDoubleResult(typeWord), &t);
  return ConvertNarrow(self, PointerOperand(&t), WithDoubleOperand(typeWord));
}

}  // namespace numrt
