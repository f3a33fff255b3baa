// The formatting slots' shared steps: the signed rendering with optional
// parentheses and the locale's currency symbol and currency decimals.
#pragma once

#include <cstdint>

#include "frame/host_interface.h"

namespace numrt {

// Sets currencySymbol: "$", then the first code unit of the locale's symbol
// text when there is one.
void LoadCurrencySymbol(LibInstance* self);
// Lets the locale write currencyDigits; a value below 0 becomes 2.  A locale
// that writes nothing leaves the previous value.
void LoadCurrencyDigits(LibInstance* self);

// BuildNumberText without percent, then, with negativeParentheses on, the
// minus sign replaced by "(" and ")" appended.  True, as BuildNumberText,
// when the out location holds the text.  `added`: the characters the caller
// puts in afterwards (the currency symbol), counted into the length that
// the rendering may have.
bool BuildSignedText(LibInstance* self, OperandWord operand, int32_t decimalDigits,
                     int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                     uint32_t typeWord, HostString** out, int32_t added = 0);

}  // namespace numrt
