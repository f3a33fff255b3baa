// Decimal digit generation into host texts: integer, significant-digit,
// fixed-decimal and Currency renderings, and the one-character text and
// buffer routines they share.
#pragma once

#include <bit>
#include <cstdint>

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
// digitRounding: the processor has the truncating rounding instruction (the
// instance's digitRounding, see TakeDigitRounding below); the digits are the
// same either way.  Every caller says which: a caller that has an instance
// passes its field, so that no call falls onto the slower steps unseen.
bool AppendSignificant(double value, int32_t significantDigits, uint16_t separator,
                       HostString* text, uint8_t leadingZero, bool digitRounding);
// Fills an empty text (its content is replaced).  A negative decimal count
// counts as 0; an infinite or NaN value leaves the text empty.
bool AppendFixed(double value, int32_t decimals, int32_t maximumSignificant, uint8_t leadingZero,
                 uint16_t separator, HostString* text, bool digitRounding);
// What AppendFixed with the same arguments writes before its separator:
// the integer digits (the "0" of a value below 1 counted when the leading
// zero is on) and whether a minus sign goes in front.  The text is then
// minus + integerDigits characters, and 1 + decimals more when decimals > 0.
struct FixedShape {
  int64_t integerDigits;
  bool minus;
};
FixedShape FixedTextShape(double value, int32_t decimals, int32_t maximumSignificant,
                          uint8_t leadingZero);
bool AppendCurrency(const int64_t* value, HostString* text, uint16_t separator,
                    uint8_t leadingZero);

// The mantissa steps the two Double renderers share.  TakeDigit returns the
// value's integer digit d and moves the value on to (value - d) * 10; it is
// inline, being the step of every digit loop.
//
// The digit is the value truncated to an integer, and the next value needs
// it back as a Double.  Through an integer register that round trip is most
// of a digit's latency; a truncating rounding instruction gives the same
// number, (double)(uint32_t)v == trunc(v) for 0 <= v < 2^32, in a fraction
// of the time, and the integer digit is then read off beside the chain.
// This is the digit rounding.  Built for SSE4.1 or for wasm, TakeDigit
// rounds so; on other x86 builds the renderers take TakeDigitRounding when
// the instance found the instruction at creation (ProcessorHasDigitRounding,
// kept in the instance's digitRounding; NUMRT_DIGIT_ROUNDING_CHOICE builds),
// and the round trip otherwise.  The digit loops keep their values in [0, 10];
// anything else takes the saturating conversion.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#if defined(__SSE4_1__)
#define NUMRT_ROUNDING_TARGET
#define NUMRT_DIGIT_ROUNDING_CHOICE 0
#else
#define NUMRT_ROUNDING_TARGET __attribute__((target("sse4.1")))
#define NUMRT_DIGIT_ROUNDING_CHOICE 1
#endif
// Not always_inline: it inlines into the digit loops built for SSE4.1, and
// a loop built for the plain target never calls it.
NUMRT_ROUNDING_TARGET inline uint32_t TakeDigitRounding(double* value) {
  const double v = *value;
  // +0 up to 2^32 on the bits: -0, negatives and NaNs keep the round trip
  // (trunc(-0) would be -0, and -0 - -0 is +0 where the round trip gives -0).
  if (std::bit_cast<uint64_t>(v) >= std::bit_cast<uint64_t>(4294967296.0)) [[unlikely]] {
    const uint32_t digit = TruncateToUint32(v);
    *value = (v - static_cast<double>(digit)) * 10.0;
    return digit;
  }
  // ROUNDSD toward zero (mode 11: truncate, no inexact exception) in place,
  // so that no lane-clearing move joins the chain.
  double whole = v;
  __asm__("roundsd $11, %0, %0" : "+x"(whole));
  *value = (v - whole) * 10.0;
  return static_cast<uint32_t>(whole);
}
#else
#define NUMRT_DIGIT_ROUNDING_CHOICE 0
#endif

#if defined(__SSE4_1__)
inline uint32_t TakeDigit(double* value) { return TakeDigitRounding(value); }
#elif defined(__wasm__)
// wasm has the truncating rounding as an instruction of its own (f64.trunc,
// which engines build as ROUNDSD or FRINTZ; the builtin is that instruction,
// no library call), so TakeDigit always rounds: the same guard and the same
// number as TakeDigitRounding.  It took a Double's text from 2.3 to 1.6
// times the native time.
inline uint32_t TakeDigit(double* value) {
  const double v = *value;
  if (std::bit_cast<uint64_t>(v) >= std::bit_cast<uint64_t>(4294967296.0)) [[unlikely]] {
    const uint32_t digit = TruncateToUint32(v);
    *value = (v - static_cast<double>(digit)) * 10.0;
    return digit;
  }
  const double whole = __builtin_trunc(v);
  *value = (v - whole) * 10.0;
  return static_cast<uint32_t>(whole);
}
#else
inline uint32_t TakeDigit(double* value) {
  const uint32_t digit = TruncateToUint32(*value);
  *value = (*value - static_cast<double>(digit)) * 10.0;
  return digit;
}
#endif

// Adds 5 * 0.1^digits (half a unit of the last kept digit of a mantissa in
// [1, 10)) and renormalises once when the sum reaches 10.
void RoundMantissa(double* value, int32_t* exp10, int64_t digits);
// 5 * 0.1^digits as RoundMantissa forms it: 5.0 multiplied by 0.1 digits
// times in turn (+0 once that has underflowed).
double HalfUnitAt(int64_t digits);

}  // namespace numrt
