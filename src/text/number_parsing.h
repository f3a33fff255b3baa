// Parsing text into numbers: the general number grammar (decimal with the
// locale's separators, a leading or trailing sign, an exponent, hexadecimal
// and octal integers) into a Double, and the exact grammar for Currency.
#pragma once

#include <cstdint>

#include "frame/error_numbers.h"
#include "frame/host_interface.h"

namespace numrt {

// The parsers report NUMRT_S_OK, NUMRT_S_FALSE for a value too large,
// NUMRT_E_INVALIDARG for a text outside the grammar and NUMRT_E_FAIL when
// the host cannot hand the characters over.

// Character classes of the number grammars.  Characters are whole UTF-16
// code units: a code unit outside 7-bit ASCII is never a blank or a digit,
// whatever its low byte.  Inline: the parsers test every character.

// Space, tab, carriage return and line feed; no other code unit.
inline bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// '0'..'9' in every base (so '8' and '9' pass in base 8); 'A'..'F' and
// 'a'..'f' as well in base 16 exactly.
inline bool IsDigitOfBase(uint32_t c, int32_t base) {
  if (c >= '0' && c <= '9') return true;
  if (base != 16) return false;
  return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// 0..15 for a character that passed IsDigitOfBase.
inline uint32_t DigitValue(uint32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The text after an exponent letter: an optional sign, decimal digits
// accumulated modulo 2^32, then blanks only.
int32_t ParseExponent(HostString* text, int32_t* out);
// The general grammar into *out; a status.
int32_t ParseDouble(LibInstance* self, HostString* text, double* out);
// ParseDouble, raising 13 for an invalid text and 6 for an overflow (the
// result is then 0.0).  A text the host cannot report (NUMRT_E_FAIL) gives
// 0.0 with nothing raised.
double ParseDoubleOrRaise(LibInstance* self, HostString* text);

// The Currency grammar straight into the raw 64-bit value; raises its own
// errors (6 for a value out of range, 13 at a character outside the
// grammar) and goes on as far as it can.
void ParseCurrency(LibInstance* self, HostString* text, int64_t* out);

}  // namespace numrt
