// ParseDouble: the general number grammar into a Double.
//
// 1. Result 0.0; load the locale and both separators.  Missing locale
//    objects make the parse fail as an overflow.
// 2. A null or empty text is invalid.  A text whose length the host reports
//    as negative cannot be read (NUMRT_E_FAIL): the slots give their
//    placeholder 0 and raise nothing, as for any host fault.  Leading
//    blanks are skipped.
// 3. In front: "-" (negative) or "+" is taken as the sign; "&h"/"&H" selects
//    base 16, "&o"/"&O" base 8, and "&" before anything else base 8 (the
//    character is not taken); a grouping separator there is invalid.
// 4. The body, character by character, by the first matching rule:
//    a digit of the base: in fraction mode value = value + digit * weight
//      and weight = weight * 0.1; otherwise value = base * value + digit,
//      and an infinite result is an overflow;
//    "$" as the first or last character of the text: ignored;
//    "+" or "-" as the last character with no sign in front: the sign;
//    either separator: invalid in base 8 or 16, and invalid when fraction
//      mode is on and the two separators are the same character; the
//      decimal separator turns fraction mode on; otherwise passed over (so
//      grouping is never checked, and a blank grouping separator is taken
//      here, inside and after the number);
//    anything else ends the body.
// 5. After the body: an exponent letter (e, E, d, D, not at index 0) takes
//    the rest of the text as the exponent, which must lie in -324..308;
//    the value is multiplied by 10^e as the wide power entry gives it,
//    through the logarithm (1E3 gives 1000.0000000000001); those 633
//    powers are kept in a table (text/powers_of_ten).  Any other end
//    must be a blank followed by blanks only.
// 6. No digit at all is invalid.  The sign is applied.  In base 8 or 16 a
//    value above 4294967295 is invalid and one at or above 2^31 is read as
//    a 32-bit two's-complement integer (value - 4294967295 - 1).
//
// The value is the plain sum of the digit steps, each rounded; there is no
// correctly rounded conversion.  The exponent substring is released on
// every path.
//
// Two ways of doing the same steps faster, neither changing a bit nor a
// host call:
// - While the integer part stays below 2^49 it is kept as a 64-bit integer:
//   there base * value + digit stays below 2^53 for every base, so each
//   Double step would be exact and the integer holds the very same value.
//   The Double takes over (exactly, by one conversion) at the first digit
//   beyond that, at the decimal separator and at the end of the body.
// - After that, the Double steps of a run of digits wait (up to 16 digits)
//   and are done together: every character is still fetched in its turn,
//   but the value stays in a register through the run instead of being
//   saved and reloaded around each host call.  An integer digit can end the
//   parse (an infinite value), so integer digits wait only while that is
//   impossible: the first 250 integer digits stay below 16^250 = 2^1000 in
//   every base, and beyond them each step is done at once, as written.
#include "frame/float_semantics.h"

#include "frame/double_bits.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "text/locale_separators.h"
#include "text/number_parsing.h"
#include "text/powers_of_ten.h"

namespace numrt {
namespace {

constexpr int32_t kLargestExponent = kLargestDecimalExponent;
constexpr int32_t kSmallestExponent = kSmallestDecimalExponent;
constexpr double kUint32Limit = 4294967295.0;
constexpr double kInt32Limit = 2147483648.0;

constexpr uint64_t kExactIntegerLimit = uint64_t{1} << 49;
constexpr int32_t kDigitsWithoutOverflow = 250;
constexpr int32_t kPendingCapacity = 16;

struct DoubleParse {
  double value = 0.0;
  uint64_t whole = 0;  // the value while `exact`
  bool exact = true;
  int32_t base = 10;
  bool fraction = false;
  double weight = 0.1;
  bool digitSeen = false;
  bool negative = false;
  bool signSeen = false;
  int32_t integerDigits = 0;
  int32_t pendingCount = 0;  // digits whose Double steps wait
  uint8_t pending[kPendingCapacity];
};

// The waiting steps, in order: integer ones before the decimal separator,
// fraction ones after it.  False when an integer step gave infinity.
bool FlushDigits(DoubleParse* p) {
  double value = p->value;
  double weight = p->weight;
  const double base = static_cast<double>(p->base);
  for (int32_t i = 0; i < p->pendingCount; ++i) {
    const double digit = static_cast<double>(p->pending[i]);
    if (p->fraction) {
      value = value + digit * weight;
      weight = weight * 0.1;
    } else {
      value = base * value + digit;
      if (IsNonFinite(value)) return false;
    }
  }
  p->value = value;
  p->weight = weight;
  p->pendingCount = 0;
  return true;
}

bool QueueDigit(DoubleParse* p, uint32_t digit) {
  p->pending[p->pendingCount++] = static_cast<uint8_t>(digit);
  return p->pendingCount < kPendingCapacity || FlushDigits(p);
}

// The Double value, with every step done: from the exact integer, or after
// the waiting steps.
bool SettleValue(DoubleParse* p) {
  if (!p->exact) return FlushDigits(p);
  p->value = static_cast<double>(p->whole);
  p->exact = false;
  return true;
}

// value = base * value + digit; false when that is infinite (an overflow).
bool TakeIntegerDigit(DoubleParse* p, uint32_t digit) {
  ++p->integerDigits;
  if (p->exact) {
    if (p->whole < kExactIntegerLimit) {
      p->whole = p->whole * static_cast<uint32_t>(p->base) + digit;
      return true;
    }
    SettleValue(p);
  }
  if (p->integerDigits <= kDigitsWithoutOverflow) return QueueDigit(p, digit);
  if (!FlushDigits(p)) return false;
  p->value = static_cast<double>(p->base) * p->value + static_cast<double>(digit);
  return !IsNonFinite(p->value);
}

// value = value + digit * weight, weight = weight * 0.1.
void TakeFractionDigit(DoubleParse* p, uint32_t digit) { QueueDigit(p, digit); }

bool IsExponentLetter(uint32_t c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Step 3: what may stand in front of the digits.
int32_t ParsePrefix(LibInstance* self, HostString* text, int32_t n, int32_t* index,
                    DoubleParse* p) {
  if (*index >= n) return NUMRT_S_OK;
  const uint32_t c = CodeUnitAt(text, *index);
  if (c == '-') {
    p->negative = true;
    p->signSeen = true;
    ++*index;
  } else if (c == '+') {
    p->signSeen = true;
    ++*index;
  } else if (c == '&') {
    ++*index;
    const uint32_t radix = *index < n ? CodeUnitAt(text, *index) : 0;
    if (radix == 'h' || radix == 'H') {
      p->base = 16;
      ++*index;
    } else {
      p->base = 8;
      if (radix == 'o' || radix == 'O') ++*index;
    }
  } else if (c == self->thousandsSeparator) {
    return NUMRT_E_INVALIDARG;
  }
  return NUMRT_S_OK;
}

// Step 5, exponent branch: the text after the letter at `index`.
int32_t ApplyExponent(HostString* text, int32_t index, DoubleParse* p) {
  HostString* rest = nullptr;
  host::Substring(text, index + 1, &rest);
  int32_t exponent = 0;
  const int32_t status = ParseExponent(rest, &exponent);
  if (status < 0 || exponent > kLargestExponent || exponent < kSmallestExponent) {
    ReleaseIfSet(&rest);
    return NUMRT_S_FALSE;
  }
  p->value = p->value * PowerOfTen(exponent);
  ReleaseIfSet(&rest);
  return NUMRT_S_OK;
}

bool OnlyBlanksFrom(HostString* text, int32_t index, int32_t n) {
  for (int32_t i = index; i < n; ++i) {
    if (!IsBlank(CodeUnitAt(text, i))) return false;
  }
  return true;
}

}  // namespace

int32_t ParseExponent(HostString* text, int32_t* out) {
  int32_t n = 0;
  if (text != nullptr && !TextLength(text, &n)) return NUMRT_E_FAIL;
  if (n == 0) return NUMRT_E_INVALIDARG;
  const uint16_t* chars = nullptr;
  if (host::GetChars(text, &chars) < 0 || chars == nullptr) return NUMRT_E_FAIL;
  int32_t i = 0;
  bool negative = false;
  if (chars[0] == '-' || chars[0] == '+') {
    negative = chars[0] == '-';
    i = 1;
  }
  // Wraps modulo 2^32 without a check: the caller's range test sees the
  // wrapped value ("1E4294967297" reads as exponent 1).
  uint32_t value = 0;
  for (; i < n && chars[i] >= '0' && chars[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(chars[i] - '0');
  }
  for (; i < n && chars[i] != 0; ++i) {
    if (!IsBlank(chars[i])) return NUMRT_E_INVALIDARG;
  }
  *out = static_cast<int32_t>(negative ? 0u - value : value);
  return NUMRT_S_OK;
}

int32_t ParseDouble(LibInstance* self, HostString* text, double* out) {
  *out = 0.0;
  EnsureLocale(self);
  LoadThousandsSeparator(self);
  LoadDecimalSeparator(self);
  if (self->localeService == nullptr || self->localeInfo == nullptr) return NUMRT_S_FALSE;
  if (text == nullptr) return NUMRT_E_INVALIDARG;
  int32_t n = 0;
  if (!TextLength(text, &n)) return NUMRT_E_FAIL;
  if (n == 0) return NUMRT_E_INVALIDARG;

  DoubleParse p;
  int32_t i = 0;
  while (i < n && IsBlank(CodeUnitAt(text, i))) ++i;
  if (ParsePrefix(self, text, n, &i, &p) != NUMRT_S_OK) return NUMRT_E_INVALIDARG;

  const uint32_t decimal = self->decimalSeparator;
  const uint32_t grouping = self->thousandsSeparator;
  for (; i < n; ++i) {
    const uint32_t c = CodeUnitAt(text, i);
    if (IsDigitOfBase(c, p.base)) {
      p.digitSeen = true;
      if (p.fraction) {
        TakeFractionDigit(&p, DigitValue(c));
      } else if (!TakeIntegerDigit(&p, DigitValue(c))) {
        return NUMRT_S_FALSE;
      }
    } else if (c == '$' && (i == 0 || i == n - 1)) {
      // A currency sign at either end of the text is passed over.
    } else if ((c == '+' || c == '-') && i == n - 1 && !p.signSeen) {
      if (c == '-') p.negative = true;
    } else if (c == decimal || c == grouping) {
      if (p.fraction && decimal == grouping) return NUMRT_E_INVALIDARG;
      if (p.base != 10) return NUMRT_E_INVALIDARG;
      if (c == decimal && !p.fraction) {
        if (!SettleValue(&p)) return NUMRT_S_FALSE;
        p.fraction = true;
      }
    } else {
      if (!SettleValue(&p)) return NUMRT_S_FALSE;
      if (i > 0 && IsExponentLetter(c)) {
        if (ApplyExponent(text, i, &p) != NUMRT_S_OK) return NUMRT_S_FALSE;
      } else if (!IsBlank(c) || !OnlyBlanksFrom(text, i + 1, n)) {
        return NUMRT_E_INVALIDARG;
      }
      break;
    }
  }

  if (!p.digitSeen) return NUMRT_E_INVALIDARG;
  if (!SettleValue(&p)) return NUMRT_S_FALSE;
  if (p.negative) p.value = -p.value;
  if (p.base != 10) {
    if (p.value > kUint32Limit) return NUMRT_E_INVALIDARG;
    if (p.value >= kInt32Limit) p.value = p.value - kUint32Limit - 1.0;
  }
  *out = p.value;
  return NUMRT_S_OK;
}

double ParseDoubleOrRaise(LibInstance* self, HostString* text) {
  double value = 0.0;
  const int32_t status = ParseDouble(self, text, &value);
  if (status == NUMRT_E_INVALIDARG) {
    RaiseError(self, ErrorNumber::kTypeMismatch);
    return 0.0;
  }
  if (status == NUMRT_S_FALSE) {
    RaiseError(self, ErrorNumber::kOverflow);
    return 0.0;
  }
  return value;
}

}  // namespace numrt
