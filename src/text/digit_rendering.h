// Decimal digit generation into host texts: integer, significant-digit,
// fixed-decimal and Currency renderings, and the one-character text and
// buffer routines they share.
#pragma once

#include <cstdint>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "frame/host_interface.h"
#include "frame/numeric_types.h"

namespace numrt {

// Every routine that edits a host text returns true when all its edits went
// through and false at the first edit the host refused (a negative status);
// it makes no edit after a refused one.  A positive status is no refusal.
//
// One-character text routines.
bool InsertChar(HostString* text, uint16_t character, int32_t index);
bool PrependChar(HostString* text, uint16_t character);
bool AppendChar(HostString* text, uint16_t character);
// Removes the last character when it equals `character`; *dropped says
// whether it did.
bool TextDropLast(HostString* text, uint16_t character, bool* dropped);
// Drops trailing '0's, then one trailing separator.
bool TextTrimZeros(HostString* text, uint16_t separator);

// Every character goes to the host as UTF-16 code units, so a separator
// outside 7-bit ASCII arrives whole.
//
// Renderers.  The Double renderers write nothing for an infinite or NaN
// value; no rendering is bounded in length.
bool AppendInteger(int64_t value, uint8_t plus, int32_t minimumDigits, HostString* text);
bool AppendSignificant(double value, int32_t significantDigits, uint16_t separator,
                       HostString* text, uint8_t leadingZero);
// Fills an empty text (its content is replaced).  A negative decimal count
// counts as 0; an infinite or NaN value leaves the text empty.
bool AppendFixed(double value, int32_t decimals, int32_t maximumSignificant, uint8_t leadingZero,
                 uint16_t separator, HostString* text);
bool AppendCurrency(const int64_t* value, HostString* text, uint16_t separator,
                    uint8_t leadingZero);

// The integer part of a digit-loop value 0 <= v < 2^32, as a Double: the
// same number as (double)(uint32_t)v, without the round trip through an
// integer register (which is most of a digit's latency).  The portable form:
// v < 2^52, so v + 2^52 has its last bit at the units place and the sum
// rounds v to the nearest integer exactly; one is taken off where that
// went up.
inline double WholePartBySum(double v) {
  constexpr double kUnitsAtLastBit = 4503599627370496.0;  // 2^52
  const double nearest = (v + kUnitsAtLastBit) - kUnitsAtLastBit;
  return nearest - (nearest > v ? 1.0 : 0.0);
}
// Built for SSE4.1, the truncating rounding instruction; the portable form
// elsewhere.
inline double WholePartOfDigitValue(double v) {
#if defined(__SSE4_1__)
  return _mm_cvtsd_f64(_mm_round_sd(_mm_setzero_pd(), _mm_set_sd(v),
                                    _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
#else
  return WholePartBySum(v);
#endif
}

// The mantissa steps the two Double renderers share.  TakeDigit returns the
// value's integer digit d and moves the value on to (value - d) * 10; it is
// inline, being the step of every digit loop.  The digit loops keep their
// values in [0, 10]; anything else takes the saturating conversion.
inline uint32_t TakeDigit(double* value) {
  const double v = *value;
  if (!(v >= 0.0 && v < 4294967296.0)) [[unlikely]] {
    const uint32_t digit = TruncateToUint32(v);
    *value = (v - static_cast<double>(digit)) * 10.0;
    return digit;
  }
  const double whole = WholePartOfDigitValue(v);
  *value = (v - whole) * 10.0;
  return static_cast<uint32_t>(whole);
}
// Adds 5 * 0.1^digits (half a unit of the last kept digit of a mantissa in
// [1, 10)) and renormalises once when the sum reaches 10.
void RoundMantissa(double* value, int32_t* exp10, int64_t digits);
// 5 * 0.1^digits as RoundMantissa forms it: 5.0 multiplied by 0.1 digits
// times in turn (+0 once that has underflowed).
double HalfUnitAt(int64_t digits);

}  // namespace numrt
