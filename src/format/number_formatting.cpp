// Fixed-decimal rendering of Long, Single, Double and Currency operands for
// the locale formatting slots.
//
// BuildNumberText:
//  1. Refresh the locale objects and the decimal separator.
//  2. Single and Double: x = value times the multiplier (100 for percent,
//     else 1; the Single product in single precision).  An infinite or NaN
//     x raises runtime error 6 and no text is created (see below).
//  3. Create an empty host text in the out location (what it held before is
//     not released: it is the host's variable, not ours).
//  4. Render by the operand type, taken as the whole upper half of the
//     TypeWord:
//       Long      the decimal integer, "00" for percent, then the separator
//                 and decimalDigits zeros; 0 is special: no digit at all
//                 unless the leading zero is on.
//       Single    x through the fixed renderer, at most 7 significant digits.
//       Double    x through the fixed renderer, at most 15 significant
//                 digits.
//       Currency  BuildCurrencyText, exact on the scaled integer.
//       other     the text stays empty.
//  5. Grouping on: InsertGroupSeparators.
//
// Special cases:
//  - The flags are DefaultableFlags: 0 off, NUMRT_FLAG_DEFAULT (-2, the
//    slot's default, which is on for both flags here) and every other
//    value on.  A flag is tested as a whole word, so 256 is on.
//  - Infinite and NaN values have no digits: they are refused with runtime
//    error 6, the error the library raises for any non-finite number to
//    render, and the out location keeps what it held, as for a bad decimal
//    count.  This includes finite values that the percent scaling overflows:
//    the Single 3e38 shown as a percentage is 3e40, beyond Single.
//  - Very long renderings come out in full: the digit renderers have no
//    length bound, and the engine appends its own runs of zeros in slices,
//    so 1e308 with 2 decimals is all its 309 integer digits and ".00", and
//    any number of decimals a text can hold is written out.
//  - A text's length is a 32-bit count, so no text holds more than
//    2^31 - 1 code units.  A rendering that would be longer once finished
//    (its sign, integer digits and group separators, the separator and the
//    decimals, and the "$", "%" and parentheses of the calling slot) is
//    refused before the host is asked for anything, and ends as a refused
//    edit does.  Its length is worked out from the same steps that would
//    write it (the sign only where a nonzero digit shows it), so every
//    rendering that fits comes out as before: "1." with 2,147,483,645
//    zeros fits, one zero more does not.  The dressing is counted with the
//    sign the digits show; a locale whose thousands separator is "-" can
//    have the slot find that "-" and add parentheses beyond the count,
//    which the host then refuses as it must.  (Only a decimal count within
//    512 of the limit can come near it, so no other rendering pays for the
//    count.)
//  - Separators outside 7-bit ASCII arrive whole: the digit renderers hand
//    every character to the host as a UTF-16 code unit, the engine writes
//    its own separators the same way, and the grouping step looks for the
//    decimal separator's code unit itself (not its low byte), so U+066B
//    ARABIC DECIMAL SEPARATOR is found and the decimals stay ungrouped.
//  - Currency rounds half away from zero on the magnitude in unsigned 64-bit
//    arithmetic, so the values within half a shown unit of the 64-bit limits
//    round like all others instead of wrapping around (BuildCurrencyText).
//  - A host that hands out no text object (the out location null after
//    CreateString) gets nothing written and the callers nothing to dress.
//
// Constants:
//   kHundred  100.0f  0x42C80000  percent multiplier (Single)
//   kOne        1.0f  0x3F800000
#include "frame/float_semantics.h"

#include "format/number_formatting.h"

#include <bit>
#include <cstdint>

#include "frame/numeric_types.h"
#include "text/digit_rendering.h"
#include "text/locale_separators.h"

namespace numrt {
namespace {

constexpr float kHundred = 100.0f;
constexpr float kOne = 1.0f;
static_assert(std::bit_cast<uint32_t>(kHundred) == 0x42C80000u);
static_assert(std::bit_cast<uint32_t>(kOne) == 0x3F800000u);

constexpr int32_t kDoubleDigitLimit = 15;
constexpr int32_t kSingleDigitLimit = 7;

constexpr char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr int32_t kZeroRun = sizeof kZeros - 1;

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Long runs of zeros go to the host in slices of one constant run.
bool AppendZeros(HostString* text, int32_t count) {
  while (count > 0) {
    const int32_t slice = count < kZeroRun ? count : kZeroRun;
    if (host::Append(text, kZeros, 0, slice, host::kNarrow) < 0) return false;
    count -= slice;
  }
  return true;
}

bool AppendSeparatorAndZeros(HostString* text, uint16_t separator, int32_t count) {
  return AppendChar(text, separator) && AppendZeros(text, count);
}

// Long: digits, "00" for percent, then zeros for the decimals.
bool BuildLongText(int32_t value, int32_t percent, int32_t decimalDigits, int32_t leadingZero,
                   uint16_t separator, HostString* text) {
  if (value == 0) {
    // A percentage of 0 is still 0: no "00".
    return (decimalDigits <= 0 || AppendSeparatorAndZeros(text, separator, decimalDigits)) &&
           (leadingZero == 0 || PrependChar(text, '0'));
  }
  return AppendInteger(value, 0, 0, text) && (percent == 0 || AppendZeros(text, 2)) &&
         (decimalDigits <= 0 || AppendSeparatorAndZeros(text, separator, decimalDigits));
}

// A Currency value rounded for showing (steps 1 to 3 of BuildCurrencyText).
struct CurrencyParts {
  uint64_t whole;    // the integer part, below 2^63: fits the integer renderer
  char decimals[4];  // the carried decimals
  int32_t kept;      // how many of them are shown
  bool minus;        // negative, with a nonzero digit shown
};

CurrencyParts RoundCurrency(int64_t value, int32_t percent, int32_t decimalDigits) {
  // The shown number carries 4 decimals (2 as a percentage); the offset is
  // half a unit of the last shown decimal, 0 once no carried decimal is cut.
  const int32_t carried = percent != 0 ? 2 : 4;
  const uint64_t unit = percent != 0 ? 100 : 10000;
  uint64_t offset = percent != 0 ? 50 : 5000;
  for (int32_t i = 0; i < decimalDigits && offset != 0; ++i) offset /= 10;

  // Rounding half away from zero on the magnitude, in unsigned arithmetic:
  // |v| + offset is at most 2^63 + 5000, so the values within half a unit of
  // the 64-bit limits round like all others (922337203685477.5807 with 0
  // decimals is 922337203685478) instead of wrapping around.
  const uint64_t magnitude =
      (value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)) + offset;
  CurrencyParts parts;
  parts.whole = magnitude / unit;
  uint64_t fraction = magnitude % unit;
  for (int32_t i = carried - 1; i >= 0; --i) {
    parts.decimals[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  parts.kept = decimalDigits < carried ? decimalDigits : carried;
  bool shownNonzero = parts.whole != 0;
  for (int32_t i = 0; i < parts.kept; ++i) {
    shownNonzero = shownNonzero || parts.decimals[i] != '0';
  }
  parts.minus = value < 0 && shownNonzero;
  return parts;
}

int64_t DigitCount(uint64_t magnitude) {
  int64_t digits = 1;
  for (; magnitude >= 10; magnitude /= 10) ++digits;
  return digits;
}

// The longest text a HostString can hold: its length is a 32-bit count.
constexpr int64_t kLongestText = INT32_MAX;
// Beside its decimals a rendering holds fewer than 512 characters: at most
// a minus sign, the 309 integer digits of the largest Double, their 102
// group separators, the decimal separator and two characters of dressing.
constexpr int64_t kMostBesideDecimals = 512;

// The length of the finished rendering, worked out from the same steps that
// will write it: the sign, the integer digits and their group separators,
// the separator and the decimals, and the slot's dressing.
int64_t RenderingLength(OperandWord operand, uint32_t type, double x, int32_t decimalDigits,
                        int32_t leadingZero, int32_t grouping, int32_t percent,
                        const Dressing& dressing) {
  const uint8_t leadingZeroOn = leadingZero != 0 ? 1 : 0;
  FixedShape shape{0, false};
  switch (type) {
    case kLong: {
      const int32_t value = OperandLong(operand);
      const uint64_t magnitude =
          value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      shape = value == 0 ? FixedShape{leadingZeroOn, false}
                         : FixedShape{DigitCount(magnitude) + (percent != 0 ? 2 : 0), value < 0};
      break;
    }
    case kSingle: shape = FixedTextShape(x, decimalDigits, kSingleDigitLimit, leadingZeroOn); break;
    case kDouble: shape = FixedTextShape(x, decimalDigits, kDoubleDigitLimit, leadingZeroOn); break;
    case kCurrency: {
      const CurrencyParts parts = RoundCurrency(OperandCurrency(operand), percent, decimalDigits);
      shape = {parts.whole != 0 ? DigitCount(parts.whole) : leadingZeroOn, parts.minus};
      break;
    }
    default: return dressing.always;  // the text stays empty
  }
  const int64_t groups =
      grouping != 0 && shape.integerDigits > 0 ? (shape.integerDigits - 1) / 3 : 0;
  const int64_t decimals = decimalDigits > 0 ? 1 + int64_t{decimalDigits} : 0;
  const int64_t sign = shape.minus ? 1 : 0;
  return sign + shape.integerDigits + groups + decimals + dressing.always +
         (dressing.parentheses ? sign : 0);
}

}  // namespace

bool BuildCurrencyText(int64_t value, int32_t percent, int32_t decimalDigits, int32_t leadingZero,
                       uint16_t decimalSeparator, HostString* text) {
  const CurrencyParts parts = RoundCurrency(value, percent, decimalDigits);
  if (parts.minus && !AppendChar(text, '-')) return false;
  if (parts.whole != 0) {
    if (!AppendInteger(static_cast<int64_t>(parts.whole), 0, 0, text)) return false;
  } else if (leadingZero != 0) {
    if (!AppendChar(text, '0')) return false;
  }
  if (decimalDigits > 0) {
    if (!AppendChar(text, decimalSeparator)) return false;
    if (parts.kept > 0 && host::Append(text, parts.decimals, 0, parts.kept, host::kNarrow) < 0) {
      return false;
    }
    return AppendZeros(text, decimalDigits - parts.kept);
  }
  return true;
}

bool InsertGroupSeparators(LibInstance* self, HostString* text, uint16_t decimalSeparator) {
  EnsureLocale(self);
  LoadThousandsSeparator(self);
  const uint16_t needle[2] = {decimalSeparator, 0};
  // A negative length is a host fault and ends the rendering like a
  // refused edit: the walk below counts down from it.
  int32_t length = 0;
  if (!TextLength(text, &length)) return false;
  // A failed search (a negative status) ends the rendering like a refused
  // edit.  An index outside the text (a host reporting "found" without
  // writing one) counts as not found, so the walk below stays within it.
  int32_t pos = -1;
  const int32_t found = host::Find(text, needle, &pos);
  if (found < 0) return false;
  if (found != 0 || pos < 0 || pos > length) pos = length;
  const uint16_t separator[1] = {self->thousandsSeparator};
  // Stops at the first non-digit left of an insertion point: no separator
  // after a minus sign and none at index 0.
  for (pos -= 3; pos > 0 && IsDigit(CodeUnitAt(text, pos - 1)); pos -= 3) {
    if (host::Insert(text, pos, separator, 0, 1, host::kWide) < 0) return false;
  }
  return true;
}

bool BuildNumberText(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                     int32_t leadingZero, int32_t grouping, int32_t percent, uint32_t typeWord,
                     HostString** out, Dressing dressing) {
  EnsureLocale(self);
  LoadDecimalSeparator(self);
  const uint16_t separator = self->decimalSeparator;
  const uint32_t type = LeftType(typeWord);

  const float multiplier = percent != 0 ? kHundred : kOne;
  double x = 0.0;
  if (type == kSingle) x = static_cast<double>(OperandSingle(operand) * multiplier);
  if (type == kDouble) x = OperandDouble(operand) * static_cast<double>(multiplier);
  if (IsNonFinite(x)) {
    RaiseError(self, ErrorNumber::kOverflow);
    return false;
  }

  if (leadingZero == NUMRT_FLAG_DEFAULT) leadingZero = -1;
  if (grouping == NUMRT_FLAG_DEFAULT) grouping = -1;
  const uint8_t leadingZeroOn = leadingZero != 0 ? 1 : 0;

  // A rendering longer than any text can be is refused before the host is
  // asked for anything, as a refused edit would end it.  Only a decimal
  // count within kMostBesideDecimals of the limit can come near it.
  if (int64_t{decimalDigits} + kMostBesideDecimals > kLongestText &&
      RenderingLength(operand, type, x, decimalDigits, leadingZero, grouping, percent, dressing) >
          kLongestText) {
    *out = nullptr;
    return false;
  }

  if (!CreateText(self, nullptr, out)) return false;
  HostString* text = *out;

  bool edited = true;
  switch (type) {
    case kLong:
      edited =
          BuildLongText(OperandLong(operand), percent, decimalDigits, leadingZero, separator, text);
      break;
    case kSingle:
      edited = AppendFixed(x, decimalDigits, kSingleDigitLimit, leadingZeroOn, separator, text,
                           self->digitRounding != 0);
      break;
    case kDouble:
      edited = AppendFixed(x, decimalDigits, kDoubleDigitLimit, leadingZeroOn, separator, text,
                           self->digitRounding != 0);
      break;
    case kCurrency:
      edited = BuildCurrencyText(OperandCurrency(operand), percent, decimalDigits, leadingZero,
                                 separator, text);
      break;
    default: break;
  }

  if (edited && grouping != 0) edited = InsertGroupSeparators(self, text, separator);
  if (!edited) {
    DiscardText(out);
    return false;
  }
  return true;
}

}  // namespace numrt
