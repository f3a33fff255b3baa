// The locale number formatting engine shared by the three formatting slots:
// a numeric operand of any of the four numeric types becomes a new host text
// with an optional minus sign, the integer digits (optionally grouped in
// threes), the locale's decimal separator and a fixed number of decimals.
#pragma once

#include <cstdint>

#include "frame/host_interface.h"

namespace numrt {

// Renders the operand (type in the upper half of typeWord) with
// decimalDigits (>= 0) decimals into a new text stored in *out.
// leadingZero and grouping are DefaultableFlags whose default is on; a
// nonzero percent shows the value multiplied by 100.  A Single or Double
// that is, or becomes with the percent scaling, infinite or NaN raises
// runtime error 6 and creates no text, leaving *out untouched.  True when
// *out holds the new text, owned by the caller; false as well when the host
// gave no text or refused an edit of it (*out is then null, nothing left to
// dress).  The edit routines below return true when every edit went through
// and stop at the first the host refuses.
//
// A rendering that would be longer than a text can be (2^31 - 1 code
// units, its length being a 32-bit count), with the characters the calling
// slot adds afterwards (`dressing`), is refused at once: no text is made,
// *out is null and the result is false, as for a refused edit.
struct Dressing {
  int32_t always = 0;        // characters every rendering gets ("$", "%")
  bool parentheses = false;  // one more when a minus sign is shown
};
bool BuildNumberText(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                     int32_t leadingZero, int32_t grouping, int32_t percent, uint32_t typeWord,
                     HostString** out, Dressing dressing = {});

// The exact Currency path of BuildNumberText: fills the empty text with the
// scaled value (units of 1/10000) rounded half away from zero.
bool BuildCurrencyText(int64_t value, int32_t percent, int32_t decimalDigits, int32_t leadingZero,
                       uint16_t decimalSeparator, HostString* text);

// Inserts the locale's thousands separator into the run of digits that ends
// at the first decimalSeparator of the text (or at its end).
bool InsertGroupSeparators(LibInstance* self, HostString* text, uint16_t decimalSeparator);

}  // namespace numrt
