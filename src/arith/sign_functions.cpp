// Absolute value, negation, sign, floor and truncation: slots 31-36, 54-57.
// Each computes in the operand's own type and converts the result to the
// type the host asked for at the end.
//
// Absolute: Single and Double clear the sign bit (-0.0 gives +0.0, a NaN
//   keeps its payload); Currency and Long negate a negative value.
// Negate: Single and Double flip the sign bit (0.0 gives -0.0); Currency
//   and Long negate.
//   In both, the most negative Currency (and Long) has no positive
//   counterpart: error 6, and the operand goes on unchanged.
// Sign: -1, 0 or 1 as a Long; a floating value equal to 0 (-0.0 too) gives
//   0, any other, NaN included, the sign of its sign bit.
// Floor: Single widens to Double (the TypeWord's operand field becomes
//   Double) and takes FloorValue.  Currency, raw v, rem = v mod 10000 with
//   the sign of v: v - rem for v >= 0 or rem = 0, else v - rem - 10000.
//   Below -922337203685477.0000 that last sum leaves the 64-bit range (for
//   -922337203685477.5 it would wrap to +922337203685477.1616): error 6,
//   and the operand goes on unchanged, as for Absolute and Negate.
// Truncate, result type t: Sign(x) times Floor(Absolute(x)), every step
//   delivered in type t; see TruncateWide.
//
// Long operands, which a host should not pass to Absolute, Negate, Floor
// and Truncate, get the exact integer answer: Floor and Truncate give the
// operand itself, Absolute and Negate of -2147483648 raise error 6 and pass
// it on unchanged, as for Currency.  An operand code outside 0-3 (or a set
// bits 24-31), or a result type that does not suit the slot's width, raises
// error 5 (invalid argument): a narrow slot returns 0, a wide slot writes 0
// for a bad operand and nothing for a bad result type.
#include "frame/float_semantics.h"

#include <limits>

#include "arith/binary_dispatch.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

namespace {

constexpr int64_t kScale = 10000;

bool IsNumeric(uint32_t typeWord) { return LeftType(typeWord) <= kCurrency; }

// The entry checks of a wide and a narrow slot; true when the call may go
// on.
bool AcceptWide(LibInstance* self, uint32_t typeWord, void* out) {
  if (!IsWideResult(typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return false;
  }
  if (!IsNumeric(typeWord)) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    StoreCurrency(out, 0);  // 8 zero bytes: 0 as a Double and as a Currency
    return false;
  }
  return true;
}

bool AcceptNarrow(LibInstance* self, uint32_t typeWord) {
  if (IsNarrowResult(typeWord) && IsNumeric(typeWord)) return true;
  RaiseError(self, ErrorNumber::kInvalidArgument);
  return false;
}

// -v, or v itself with error 6 where -v does not fit.
template <typename Integer>
Integer NegateChecked(LibInstance* self, Integer v) {
  if (v == std::numeric_limits<Integer>::min()) {
    RaiseError(self, ErrorNumber::kOverflow);
    return v;
  }
  return -v;
}

// The cores deliver their result as an operand word of the operand's type,
// an 8-byte value in *temporary.
OperandWord AbsoluteCore(LibInstance* self, OperandWord operand, uint32_t type,
                         uint64_t* temporary) {
  switch (type) {
    case kLong: {
      const int32_t v = OperandLong(operand);
      return LongOperand(v < 0 ? NegateChecked(self, v) : v);
    }
    case kSingle: return OperandBits32(operand) & ~kSingleSignMask;
    case kDouble:
      *temporary = std::bit_cast<uint64_t>(OperandDouble(operand)) & ~kSignMask;
      return PointerOperand(temporary);
    default: {
      const int64_t v = OperandCurrency(operand);
      StoreCurrency(temporary, v < 0 ? NegateChecked(self, v) : v);
      return PointerOperand(temporary);
    }
  }
}

OperandWord NegateCore(LibInstance* self, OperandWord operand, uint32_t type, uint64_t* temporary) {
  switch (type) {
    case kLong: return LongOperand(NegateChecked(self, OperandLong(operand)));
    case kSingle: return OperandBits32(operand) ^ kSingleSignMask;
    case kDouble:
      *temporary = std::bit_cast<uint64_t>(OperandDouble(operand)) ^ kSignMask;
      return PointerOperand(temporary);
    default:
      StoreCurrency(temporary, NegateChecked(self, OperandCurrency(operand)));
      return PointerOperand(temporary);
  }
}

int32_t SignOf(OperandWord operand, uint32_t type) {
  switch (type) {
    case kLong: {
      const int32_t v = OperandLong(operand);
      return v < 0 ? -1 : (v > 0 ? 1 : 0);
    }
    case kSingle: {
      const float v = OperandSingle(operand);
      if (v == 0.0f) return 0;
      return (OperandBits32(operand) & kSingleSignMask) != 0 ? -1 : 1;
    }
    case kDouble: {
      const double v = OperandDouble(operand);
      if (v == 0.0) return 0;
      return (std::bit_cast<uint64_t>(v) & kSignMask) != 0 ? -1 : 1;
    }
    default: {
      const int64_t v = OperandCurrency(operand);
      return v < 0 ? -1 : (v > 0 ? 1 : 0);
    }
  }
}

int64_t FloorCurrency(LibInstance* self, int64_t v) {
  const int64_t rem = v % kScale;  // sign of v
  if (v >= 0 || rem == 0) return v - rem;
  const int64_t whole = v - rem;  // v truncated toward zero: always in range
  if (whole < std::numeric_limits<int64_t>::min() + kScale) {
    RaiseError(self, ErrorNumber::kOverflow);
    return v;
  }
  return whole - kScale;
}

// A Single operand rewrites *typeWord to Double.
OperandWord FloorCore(LibInstance* self, OperandWord operand, uint32_t* typeWord,
                      uint64_t* temporary) {
  switch (LeftType(*typeWord)) {
    case kLong: return operand;  // whole already
    case kSingle:
      *typeWord = WidenLeftToDouble(*typeWord);
      StoreDouble(temporary, FloorValue(static_cast<double>(OperandSingle(operand))));
      return PointerOperand(temporary);
    case kDouble:
      StoreDouble(temporary, FloorValue(OperandDouble(operand)));
      return PointerOperand(temporary);
    default:
      StoreCurrency(temporary, FloorCurrency(self, OperandCurrency(operand)));
      return PointerOperand(temporary);
  }
}

// The Sign result is a Long: the TypeWord's operand field is cleared.
constexpr uint32_t AsLongOperand(uint32_t typeWord) { return WithLeftType(typeWord, kLong); }

}  // namespace

// Slot 31
int32_t AbsoluteWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (!AcceptWide(self, typeWord, out)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = AbsoluteCore(self, operand, LeftType(typeWord), &temporary);
  return ConvertWide(self, r, typeWord, out);
}

// Slot 32
int32_t AbsoluteNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (!AcceptNarrow(self, typeWord)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = AbsoluteCore(self, operand, LeftType(typeWord), &temporary);
  return ConvertNarrow(self, r, typeWord);
}

// Slot 33
int32_t NegateWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (!AcceptWide(self, typeWord, out)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = NegateCore(self, operand, LeftType(typeWord), &temporary);
  return ConvertWide(self, r, typeWord, out);
}

// Slot 34
int32_t NegateNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (!AcceptNarrow(self, typeWord)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = NegateCore(self, operand, LeftType(typeWord), &temporary);
  return ConvertNarrow(self, r, typeWord);
}

// Slot 35
int32_t SignWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (!AcceptWide(self, typeWord, out)) return 0;
  const int32_t s = SignOf(operand, LeftType(typeWord));
  return ConvertWide(self, LongOperand(s), AsLongOperand(typeWord), out);
}

// Slot 36
int32_t SignNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (!AcceptNarrow(self, typeWord)) return 0;
  const int32_t s = SignOf(operand, LeftType(typeWord));
  return ConvertNarrow(self, LongOperand(s), AsLongOperand(typeWord));
}

// Slot 56
int32_t FloorWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (!AcceptWide(self, typeWord, out)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = FloorCore(self, operand, &typeWord, &temporary);
  return ConvertWide(self, r, typeWord, out);
}

// Slot 57
int32_t FloorNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (!AcceptNarrow(self, typeWord)) return 0;
  uint64_t temporary = 0;
  const OperandWord r = FloorCore(self, operand, &typeWord, &temporary);
  return ConvertNarrow(self, r, typeWord);
}

// Slot 54.  Truncate(x) = Sign(x) * Floor(Absolute(x)), each step delivered
// in the result type t, the floor and the product working with t in every
// field.  The absolute value is converted to t before the floor, so a
// Double operand with a Currency result is first rounded at the fourth
// decimal: 2.99999 gives 3.
//
// The sign being -1, 0 or 1 does not keep the Multiply step from
// overflowing: an infinite or NaN operand (with a Double result) makes an
// infinite or NaN product, which Multiply reports as error 6 with the
// result 0.  (With a Currency result the conversion of the absolute value
// is not range-checked: an infinity saturates to the largest Currency and
// a NaN becomes 0, and the product then fits.)  The Currency
// -922337203685477.5808 with a Currency result raises error 6 in Absolute
// and in Floor, each passing it on unchanged, and then in the product
// -1 * -922337203685477.5808, which gives 0.
int32_t TruncateWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out) {
  if (!AcceptWide(self, typeWord, out)) return 0;
  if (LeftType(typeWord) == kLong) return ConvertWide(self, operand, typeWord, out);
  const uint32_t w = UniformTypeWord(ResultType(typeWord));
  uint64_t sign = 0, magnitude = 0, floor = 0;
  SignWide(self, operand, typeWord, &sign);
  AbsoluteWide(self, operand, typeWord, &magnitude);
  FloorWide(self, PointerOperand(&magnitude), w, &floor);
  return MultiplyWide(self, PointerOperand(&sign), PointerOperand(&floor), w, out);
}

// Slot 55.  As the wide slot, with a Single result (the same overflow:
// a Double too large for a Single becomes an infinite Single, and its
// product with the sign raises error 6).
//
// A Long result is not one a host should ask for: the steps in Long would
// round the absolute value to a whole number before the floor (2.7 would
// give 3).  It is the truncation in the operand's own wide type instead
// (Double for Single and Double operands, Currency for Currency), converted
// to Long; that whole value converts exactly, and beyond the Long range the
// conversion is not checked, like every conversion.
int32_t TruncateNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  if (!AcceptNarrow(self, typeWord)) return 0;
  if (LeftType(typeWord) == kLong) return ConvertNarrow(self, operand, typeWord);
  if (ResultType(typeWord) == kLong) {
    const uint32_t wide = LeftType(typeWord) == kCurrency ? kCurrency : kDouble;
    uint64_t whole = 0;
    TruncateWide(self, operand, WithResultType(typeWord, wide), &whole);
    return ConvertNarrow(self, PointerOperand(&whole), MakeTypeWord(wide, 0, kLong));
  }
  const uint32_t w = UniformTypeWord(ResultType(typeWord));
  const int32_t magnitude = AbsoluteNarrow(self, operand, typeWord);
  const int32_t floor = FloorNarrow(self, LongOperand(magnitude), w);
  const int32_t sign = SignNarrow(self, operand, typeWord);
  return MultiplyNarrow(self, LongOperand(sign), LongOperand(floor), w);
}

}  // namespace numrt
