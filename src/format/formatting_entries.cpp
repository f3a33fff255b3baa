// The formatting slots RenderNumber (63), RenderCurrency (60) and
// RenderPercent (61).
//
// Each slot:
//  1. resolves its default decimal count (-1): 2, or for currency the
//     locale's currency decimals (2 when the locale gives none or a negative
//     number); a count below -1 raises runtime error 5 and returns at once,
//     creating no text and leaving the out location as it was;
//  2. resolves negativeParentheses NUMRT_FLAG_DEFAULT: on for currency, off
//     otherwise (the engine resolves leadingZero and grouping, both on by
//     default);
//  3. renders through the engine and dresses the text:
//       number    "-" becomes "(" with ")" appended when parentheses are on;
//       currency  the same, then the symbol after a leading "(" or "-", else
//                 in front: "($1,234.50)", "-$1,234.50", "$0.00";
//       percent   "%" right after the last digit, inside the parentheses:
//                 "(25.60%)".
//
// The currency symbol is refreshed from the locale at every currency call,
// even one that then fails on its decimal count; it is one UTF-16 code unit
// (the first of the locale's text) and goes to the host whole, so "€" (U+20AC)
// arrives as itself.
//
// A value the engine refuses (an infinite or NaN Single or Double, runtime
// error 6) leaves the out location untouched; the slot then has nothing to
// dress and returns.  The word every slot returns carries no meaning: 0.
//
// A host that fails to create the text, or refuses an edit of it (a
// negative status), ends the slot: the text made so far is released and the
// out location is left null, with nothing raised.  Whatever the location
// held before is never written, released or returned.
#include "frame/float_semantics.h"

#include "format/formatting_entries.h"

#include <cstdint>

#include "format/number_formatting.h"
#include "frame/slots.h"
#include "text/digit_rendering.h"
#include "text/locale_separators.h"

namespace numrt {
namespace {

constexpr int32_t kDefaultDecimals = 2;
// The characters the currency and percent slots add to every rendering.
constexpr int32_t kSymbolCharacters = 1;
constexpr int32_t kPercentCharacters = 1;

// The index of the first "-" in the text into *index (-1: none); false
// when the host's search failed (a negative status) or the text reports a
// negative length, which end the slot like a refused edit.  An index
// outside the text counts as none.
bool FindMinus(HostString* text, int32_t* index) {
  const uint16_t minus[2] = {'-', 0};
  *index = -1;
  const int32_t status = host::Find(text, minus, index);
  if (status < 0) return false;
  if (status != 0 || *index < 0) {
    *index = -1;
    return true;
  }
  int32_t length = 0;
  if (!TextLength(text, &length)) return false;
  if (*index >= length) *index = -1;
  return true;
}

// The slot's end when the host refused an edit: no half-dressed text.
bool Dressed(bool edited, HostString** out) {
  if (!edited) DiscardText(out);
  return edited;
}

// The decimal count of a number or percent rendering: -1 asks for the
// default of two; a count below -1 is refused with error 5 (false).
bool TakeDecimalCount(LibInstance* self, int32_t* decimalDigits) {
  if (*decimalDigits == -1) *decimalDigits = kDefaultDecimals;
  if (*decimalDigits >= 0) return true;
  RaiseError(self, ErrorNumber::kInvalidArgument);
  return false;
}

}  // namespace

void LoadCurrencySymbol(LibInstance* self) {
  self->currencySymbol = '$';
  if (self->localeInfo == nullptr) return;
  HostString* symbol = nullptr;
  host::GetCurrencySymbol(self->localeInfo, &symbol);
  int32_t length = 0;
  if (symbol != nullptr && TextLength(symbol, &length) && length > 0) {
    self->currencySymbol = CodeUnitAt(symbol, 0);
  }
  ReleaseIfSet(&symbol);
}

void LoadCurrencyDigits(LibInstance* self) {
  if (self->localeInfo != nullptr) host::GetCurrencyDigits(self->localeInfo, &self->currencyDigits);
  if (self->currencyDigits < 0) self->currencyDigits = kDefaultDecimals;
}

bool BuildSignedText(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                     int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                     uint32_t typeWord, HostString** out, int32_t added) {
  const Dressing dressing{added, negativeParentheses != 0};
  if (!BuildNumberText(self, operand, decimalDigits, leadingZero, grouping, 0, typeWord, out,
                       dressing)) {
    return false;
  }
  if (negativeParentheses != 0) {
    HostString* text = *out;
    int32_t minus = -1;
    if (!Dressed(FindMinus(text, &minus), out)) return false;
    if (minus >= 0 &&
        !Dressed(host::SetCharAt(text, minus, '(') >= 0 && AppendChar(text, ')'), out)) {
      return false;
    }
  }
  return true;
}

// Slot 63
int32_t RenderNumber(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                     int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                     uint32_t typeWord, HostString** out) {
  if (!TakeDecimalCount(self, &decimalDigits)) return 0;
  if (negativeParentheses == NUMRT_FLAG_DEFAULT) negativeParentheses = 0;
  BuildSignedText(self, operand, decimalDigits, leadingZero, negativeParentheses, grouping,
                  typeWord, out);
  return 0;
}

// Slot 60
int32_t RenderCurrency(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                       int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                       uint32_t typeWord, HostString** out) {
  EnsureLocale(self);
  LoadCurrencySymbol(self);
  if (decimalDigits == -1) {
    LoadCurrencyDigits(self);
    decimalDigits = self->currencyDigits;
  }
  if (decimalDigits < -1) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return 0;
  }
  if (negativeParentheses == NUMRT_FLAG_DEFAULT) negativeParentheses = -1;
  if (!BuildSignedText(self, operand, decimalDigits, leadingZero, negativeParentheses, grouping,
                       typeWord, out, kSymbolCharacters)) {
    return 0;
  }
  HostString* text = *out;
  // The sign or parenthesis decides where the symbol goes: a text that
  // cannot be read ends the rendering (no call is made to tell).
  if (!Dressed(ReadableText(text), out)) return 0;
  const uint16_t first = CodeUnitAt(text, 0);  // 0 for an empty text
  if (first == '(' || first == '-') {
    Dressed(InsertChar(text, self->currencySymbol, 1), out);
  } else {
    Dressed(PrependChar(text, self->currencySymbol), out);
  }
  return 0;
}

// Slot 61
int32_t RenderPercent(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                      int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                      uint32_t typeWord, HostString** out) {
  if (!TakeDecimalCount(self, &decimalDigits)) return 0;
  if (negativeParentheses == NUMRT_FLAG_DEFAULT) negativeParentheses = 0;
  // "%", and with parentheses "(" and ")" in place of the minus sign.
  const Dressing dressing{kPercentCharacters, negativeParentheses != 0};
  if (!BuildNumberText(self, operand, decimalDigits, leadingZero, grouping, -1, typeWord, out,
                       dressing)) {
    return 0;
  }
  HostString* text = *out;
  int32_t minus = -1;
  if (negativeParentheses != 0 && !Dressed(FindMinus(text, &minus), out)) return 0;
  if (minus >= 0) {
    // A negative rendering begins with its minus sign.
    Dressed(host::Delete(text, 0, 1) >= 0 && PrependChar(text, '(') && AppendChar(text, '%') &&
                AppendChar(text, ')'),
            out);
  } else {
    Dressed(AppendChar(text, '%'), out);
  }
  return 0;
}

}  // namespace numrt
