// Decimal digit generation into host texts: integer, significant-digit,
// fixed-decimal and Currency renderings, and the one-character text and
// buffer routines they share.
#pragma once

#include <cstdint>

#include "frame/host_interface.h"
#include "frame/numeric_types.h"

namespace numrt {

// One-character text routines.
void InsertChar(HostString* text, uint16_t character, int32_t index);
void PrependChar(HostString* text, uint16_t character);
void AppendChar(HostString* text, uint16_t character);
// Removes the last character when it equals `character`; true if it did.
bool TextDropLast(HostString* text, uint16_t character);
// Drops trailing '0's, then one trailing separator; the result of that last
// drop.
bool TextTrimZeros(HostString* text, uint16_t separator);

// Every character goes to the host as UTF-16 code units, so a separator
// outside 7-bit ASCII arrives whole.
//
// Renderers.  The Double renderers write nothing for an infinite or NaN
// value; no rendering is bounded in length.
void AppendInteger(int64_t value, uint8_t plus, int32_t minimumDigits, HostString* text);
void AppendSignificant(double value, int32_t significantDigits, uint16_t separator,
                       HostString* text, uint8_t leadingZero);
// Fills an empty text (its content is replaced).  A negative decimal count
// counts as 0; an infinite or NaN value leaves the text empty.
void AppendFixed(double value, int32_t decimals, int32_t maximumSignificant, uint8_t leadingZero,
                 uint16_t separator, HostString* text);
void AppendCurrency(const int64_t* value, HostString* text, uint16_t separator,
                    uint8_t leadingZero);

// The mantissa steps the two Double renderers share.  TakeDigit returns the
// value's integer digit d and moves the value on to (value - d) * 10; it is
// inline, being the step of every digit loop.
inline uint32_t TakeDigit(double* value) {
  const uint32_t digit = TruncateToUint32(*value);
  *value = (*value - static_cast<double>(digit)) * 10.0;
  return digit;
}
// Adds 5 * 0.1^digits (half a unit of the last kept digit of a mantissa in
// [1, 10)) and renormalises once when the sum reaches 10.
void RoundMantissa(double* value, int32_t* exp10, int64_t digits);

}  // namespace numrt
