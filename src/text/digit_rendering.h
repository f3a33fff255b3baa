// Decimal digit generation into host texts: integer, significant-digit,
// fixed-decimal and Currency renderings, and the one-character text and
// buffer routines they share.
#pragma once

#include <cstdint>

#include "frame/host_interface.h"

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

// Renderers.  The Double renderers need a finite value.
void AppendInteger(int64_t value, uint8_t plus, int32_t minimumDigits, HostString* text);
void AppendSignificant(double value, int32_t significantDigits, uint16_t separator,
                       HostString* text, uint8_t leadingZero);
// Fills an empty text.
void AppendFixed(double value, int32_t decimals, int32_t maximumSignificant, uint8_t leadingZero,
                 uint16_t separator, HostString* text);
void AppendCurrency(const int64_t* value, HostString* text, uint8_t separator,
                    uint8_t leadingZero);

}  // namespace numrt
