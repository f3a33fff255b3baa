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
//  - The flags are DefaultableFlags: 0 off, -2 (the default) and every other
//    value on.  A flag is tested as a whole word, so 256 is on.
//  - Infinite and NaN values have no digits: they are refused with runtime
//    error 6, the error the library raises for any non-finite number to
//    render, and the out location keeps what it held, as for a bad decimal
//    count.  This includes finite values that the percent scaling overflows:
//    the Single 3e38 shown as a percentage is 3e40, beyond Single.
//  - Very long renderings come out in full.  The fixed renderer builds its
//    text in a 128-byte area, but past the significant-digit limit every
//    digit it writes is a 0, so the engine hands it only the part that
//    carries digits and appends the zeros itself (RenderFixedInFull).  The
//    text is the same, character for character, as an unbounded run of the
//    renderer would give: 1e308 with 2 decimals is 309 integer digits, ".00".
//  - Separators outside 7-bit ASCII: the fixed renderer carries the decimal
//    separator as its low 8 bits, which the host widens to some other
//    character (U+066B ARABIC DECIMAL SEPARATOR would arrive as "k").  The
//    engine puts the full code unit back in its place, writes it whole on the
//    Long and Currency paths, and the grouping step looks for that code unit,
//    so both separators arrive exactly as the locale gives them.
//
// Constants:
//   kHundred       100.0f  0x42C80000   percent multiplier (Single)
//   kOne             1.0f  0x3F800000
//   kTenth           0.1   0x3FB999999999999A  the renderer's own scale step
//   kDoubleShiftAt  1e17   0x4376345785D8A000  10^(15 + 2)
//   kSingleShiftAt   1e9   0x41CDCD6500000000  10^(7 + 2)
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
constexpr double kTenth = 0.1;
constexpr double kDoubleShiftAt = 1e17;
constexpr double kSingleShiftAt = 1e9;
static_assert(std::bit_cast<uint32_t>(kHundred) == 0x42C80000u);
static_assert(std::bit_cast<uint32_t>(kOne) == 0x3F800000u);
static_assert(std::bit_cast<uint64_t>(kTenth) == 0x3FB999999999999Aull);
static_assert(std::bit_cast<uint64_t>(kDoubleShiftAt) == 0x4376345785D8A000ull);
static_assert(std::bit_cast<uint64_t>(kSingleShiftAt) == 0x41CDCD6500000000ull);

constexpr int32_t kDoubleDigitLimit = 15;
constexpr int32_t kSingleDigitLimit = 7;

constexpr char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr int32_t kZeroRun = sizeof kZeros - 1;

bool IsFinite(double x) {
  return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Long runs of zeros go to the host in slices of one constant run.
void AppendZeros(HostString* text, int32_t count) {
  while (count > 0) {
    const int32_t slice = count < kZeroRun ? count : kZeroRun;
    host::Append(text, kZeros, 0, slice, host::kNarrow);
    count -= slice;
  }
}

void AppendCodeUnit(HostString* text, uint16_t unit) {
  const uint16_t one[1] = {unit};
  host::Append(text, one, 0, 1, host::kWide);
}

void AppendSeparatorAndZeros(HostString* text, uint16_t separator, int32_t count) {
  AppendCodeUnit(text, separator);
  AppendZeros(text, count);
}

// Long: digits, "00" for percent, then zeros for the decimals.
void BuildLongText(int32_t value, int32_t percent, int32_t decimalDigits, int32_t leadingZero,
                   uint16_t separator, HostString* text) {
  if (value == 0) {
    // A percentage of 0 is still 0: no "00".
    if (decimalDigits > 0) AppendSeparatorAndZeros(text, separator, decimalDigits);
    if (leadingZero != 0) PrependChar(text, '0');
    return;
  }
  AppendInteger(value, 0, 0, text);
  if (percent != 0) AppendZeros(text, 2);
  if (decimalDigits > 0) AppendSeparatorAndZeros(text, separator, decimalDigits);
}

// The fixed renderer on a finite x, with texts of any length.
//
// The renderer scales x by 0.1 until it is below 10, rounds to
// min(exponent + decimals + 1, limit) significant digits, and writes a 0 for
// every digit after the limit-th.  So:
//  - |x| >= 10^(limit + 2): the engine does the first scaling steps itself,
//    the same multiplications in the same order, stopping once the value is
//    below 10^(limit + 2) (it is then at least 10^(limit + 1), so at least
//    limit integer digits remain).  The renderer, given 0 decimals, continues
//    the scaling to the same mantissa and rounds it at the same limit-th
//    digit; each step taken here is one integer 0 appended after its digits,
//    and every decimal is a 0.
//    Example: 1e308 with 2 decimals: about 292 steps here, the renderer's
//    digits, as many zeros as steps, ".00".
//  - otherwise, more decimals than the limit: rendering exactly `limit`
//    decimals already rounds at the limit-th significant digit and reaches
//    the limit (a value below 1 has no integer digits to count), so the
//    remaining decimals are zeros.
void RenderFixedInFull(double x, int32_t decimals, int32_t limit, double shiftAt,
                       uint8_t leadingZero, uint16_t separator, HostString* text) {
  const bool negative = x < 0.0;
  double magnitude = negative ? -x : x;
  int32_t shifted = 0;
  while (magnitude >= shiftAt) {
    magnitude = magnitude * kTenth;
    ++shifted;
  }
  const double rendered = negative ? -magnitude : magnitude;
  if (shifted > 0) {
    AppendFixed(rendered, 0, limit, leadingZero, separator, text);
    AppendZeros(text, shifted);
    if (decimals > 0) AppendSeparatorAndZeros(text, separator, decimals);
    return;
  }
  const int32_t direct = decimals < limit ? decimals : limit;
  AppendFixed(rendered, direct, limit, leadingZero, separator, text);
  AppendZeros(text, decimals - direct);
  if (decimals > 0 && separator > 0x7F) {
    // The renderer wrote the separator's low byte; the decimals that follow
    // it are all digits, so it stands decimals + 1 from the end.
    host::SetCharAt(text, host::Length(text) - decimals - 1, separator);
  }
}

}  // namespace

void BuildCurrencyText(int64_t value, int32_t percent, int32_t decimalDigits,
                       int32_t leadingZero, uint16_t decimalSeparator, HostString* text) {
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
  const uint64_t whole = magnitude / unit;  // below 2^63: fits the integer renderer
  uint64_t fraction = magnitude % unit;

  char decimals[4];
  for (int32_t i = carried - 1; i >= 0; --i) {
    decimals[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  const int32_t kept = decimalDigits < carried ? decimalDigits : carried;
  bool shownNonzero = whole != 0;
  for (int32_t i = 0; i < kept; ++i) shownNonzero = shownNonzero || decimals[i] != '0';

  if (value < 0 && shownNonzero) AppendChar(text, '-');
  if (whole != 0) {
    AppendInteger(static_cast<int64_t>(whole), 0, 0, text);
  } else if (leadingZero != 0) {
    AppendChar(text, '0');
  }
  if (decimalDigits > 0) {
    AppendCodeUnit(text, decimalSeparator);
    if (kept > 0) host::Append(text, decimals, 0, kept, host::kNarrow);
    AppendZeros(text, decimalDigits - kept);
  }
}

void InsertGroupSeparators(LibInstance* self, HostString* text, uint16_t decimalSeparator) {
  EnsureLocale(self);
  LoadThousandsSeparator(self);
  const uint16_t needle[2] = {decimalSeparator, 0};
  int32_t pos = 0;
  if (host::Find(text, needle, &pos) != 0) pos = host::Length(text);
  const uint16_t separator[1] = {self->thousandsSeparator};
  // Stops at the first non-digit left of an insertion point: no separator
  // after a minus sign and none at index 0.
  for (pos -= 3; pos > 0 && IsDigit(host::CharAt(text, pos - 1)); pos -= 3) {
    host::Insert(text, pos, separator, 0, 1, host::kWide);
  }
}

int32_t BuildNumberText(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                        int32_t leadingZero, int32_t grouping, int32_t percent,
                        uint32_t typeWord, HostString** out) {
  EnsureLocale(self);
  LoadDecimalSeparator(self);
  const uint16_t separator = self->decimalSeparator;
  const uint32_t type = LeftType(typeWord);

  const float multiplier = percent != 0 ? kHundred : kOne;
  double x = 0.0;
  if (type == kSingle) x = static_cast<double>(OperandSingle(operand) * multiplier);
  if (type == kDouble) x = OperandDouble(operand) * static_cast<double>(multiplier);
  if (!IsFinite(x)) {
    RaiseError(self, NUMRT_ERROR_OVERFLOW);
    return kNotRendered;
  }

  host::CreateString(Services(self), nullptr, out);
  HostString* text = *out;
  if (text == nullptr) return kNoText;

  if (leadingZero == -2) leadingZero = -1;
  if (grouping == -2) grouping = -1;
  const uint8_t leadingZeroOn = leadingZero != 0 ? 1 : 0;

  switch (type) {
    case kLong:
      BuildLongText(OperandLong(operand), percent, decimalDigits, leadingZero, separator, text);
      break;
    case kSingle:
      RenderFixedInFull(x, decimalDigits, kSingleDigitLimit, kSingleShiftAt, leadingZeroOn,
                        separator, text);
      break;
    case kDouble:
      RenderFixedInFull(x, decimalDigits, kDoubleDigitLimit, kDoubleShiftAt, leadingZeroOn,
                        separator, text);
      break;
    case kCurrency:
      BuildCurrencyText(OperandCurrency(operand), percent, decimalDigits, leadingZero, separator,
                        text);
      break;
    default:
      break;
  }

  if (grouping != 0) InsertGroupSeparators(self, text, separator);
  return kTextBuilt;
}

}  // namespace numrt
