// Decimal renderings of 64-bit integers: AppendInteger (exponents, Long
// values) and AppendCurrency (the scaled Currency value).
//
// AppendInteger(value, plus, minimum, text):
// 1. 0 appends "0" and nothing else (no sign, no padding).
// 2. A negative value appends "-" and continues with its magnitude as an
//    unsigned 64-bit number (so the most negative value has one); otherwise
//    plus appends "+".
// 3. Each digit, least significant first, is inserted at the position the
//    text had after the sign, until the magnitude is 0 and at least
//    `minimum` digits stand there: padding zeros come between the sign and
//    the first significant digit ("-05", "+05").
//
// AppendCurrency(value, text, separator, leadingZero):
// 1. 0 appends "0".
// 2. The raw value with at least 4 digits (5 with the leading zero), so
//    four digits can follow the separator and, with 5, a "0" precedes it.
// 3. The separator goes in before the last four digits; trailing zeros go,
//    and the separator with them when nothing is left after it.
//
// The insertion points come from HostString.Length; a host that answers a
// negative length (or fewer than the four digits just written) ends the
// rendering as a refused edit would.
#include "frame/float_semantics.h"

#include "text/digit_rendering.h"

namespace numrt {

bool AppendInteger(int64_t value, uint8_t plus, int32_t minimumDigits, HostString* text) {
  if (value == 0) return AppendChar(text, '0');
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    if (!AppendChar(text, '-')) return false;
    magnitude = 0u - magnitude;
  } else if (plus != 0) {
    if (!AppendChar(text, '+')) return false;
  }
  int32_t at = 0;
  if (!TextLength(text, &at)) return false;
  int64_t count = 0;
  do {
    if (!InsertChar(text, static_cast<uint16_t>('0' + magnitude % 10u), at)) return false;
    magnitude /= 10u;
    ++count;
  } while (magnitude != 0 || count < minimumDigits);
  return true;
}

bool AppendCurrency(const int64_t* value, HostString* text, uint16_t separator,
                    uint8_t leadingZero) {
  if (*value == 0) return AppendChar(text, '0');
  if (!AppendInteger(*value, 0, leadingZero != 0 ? 5 : 4, text)) return false;
  // At least four digits stand in the text now; a host that reports fewer
  // (or a negative count) would have the separator go before index 0.
  int32_t length = 0;
  if (!TextLength(text, &length) || length < 4) return false;
  return InsertChar(text, separator, length - 4) && TextTrimZeros(text, separator);
}

}  // namespace numrt
