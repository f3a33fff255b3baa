// NumberToText (slot 25): a number or a Boolean as a new text.
//
// 1. Load the locale and the decimal separator.
// 2. Create an empty result text in the caller's variable (whatever it held
//    is overwritten, not released).
// 3. The operand type is the whole upper half of the TypeWord; the mode
//    byte (bits 0-7) picks the plain form (0) or the padded form (nonzero:
//    a blank before values that are not negative, no "0" before the
//    separator).
// 4. Boolean: the text is remade as "True" or "False".  Currency: up to four
//    decimals without trailing zeros.  Double: 15 significant digits;
//    Single: widened, 7.  An infinite or NaN Double or Single raises 6 and
//    leaves the text empty.  Any other type leaves it empty.
// 5. Padded form: a blank in front of a value that is not negative (-0.0
//    included, since -0.0 >= 0.0).
//
// A host that fails to create a text, or refuses an edit of it, ends the
// operation: the text made so far is released and the caller's variable is
// left null.  Nothing is raised; the host knows its own failure.  Whatever
// the variable held before is never touched, only overwritten.
#include "frame/float_semantics.h"

#include "frame/double_bits.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "text/digit_rendering.h"
#include "text/locale_separators.h"

namespace numrt {
namespace {

constexpr int32_t kDoublePrecision = 15;
constexpr int32_t kSinglePrecision = 7;

struct Rendered {
  bool edited;       // every edit went through
  bool notNegative;  // the padded form's blank belongs in front (not negative)
};

// Renders the operand into the empty text.
Rendered RenderOperand(LibInstance* self, OperandWord operand, uint32_t type, uint8_t leadingZero,
                       HostString* text) {
  const uint16_t separator = self->decimalSeparator;
  switch (type) {
    case kCurrency: {
      const int64_t raw = OperandCurrency(operand);
      return {AppendCurrency(&raw, text, separator, leadingZero), raw >= 0};
    }
    case kDouble: {
      const double value = OperandDouble(operand);
      if (IsNonFinite(value)) {
        RaiseError(self, ErrorNumber::kOverflow);
        return {true, false};
      }
      return {AppendSignificant(value, kDoublePrecision, separator, text, leadingZero,
                                self->digitRounding != 0),
              value >= 0.0};
    }
    case kSingle: {
      const float value = OperandSingle(operand);
      if (IsNonFinite(value)) {
        RaiseError(self, ErrorNumber::kOverflow);
        return {true, false};
      }
      return {AppendSignificant(static_cast<double>(value), kSinglePrecision, separator, text,
                                leadingZero, self->digitRounding != 0),
              value >= 0.0f};
    }
    default: return {true, false};
  }
}

}  // namespace

// Slot 25
int32_t NumberToText(LibInstance* self, OperandWord operand, uint32_t typeWord, HostString** out) {
  EnsureLocale(self);
  LoadDecimalSeparator(self);
  if (!CreateText(self, nullptr, out)) return 0;

  const uint32_t type = LeftType(typeWord);
  const uint32_t mode = ResultType(typeWord);
  if (type == kBoolean) {
    DiscardText(out);
    CreateText(self, OperandLong(operand) != 0 ? "True" : "False", out);
    return 0;
  }
  const uint8_t leadingZero = mode == 0 ? 1 : 0;
  const Rendered r = RenderOperand(self, operand, type, leadingZero, *out);
  const bool edited = r.edited && (!r.notNegative || mode == 0 || PrependChar(*out, ' '));
  if (!edited) DiscardText(out);
  return 0;
}

}  // namespace numrt
