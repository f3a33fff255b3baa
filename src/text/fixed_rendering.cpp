// AppendFixed: a Double with d decimals and at most m significant digits,
// replacing the content of a text.
//
// 1. A negative value keeps its sign aside and goes on as its magnitude.
// 2. While the value is >= 10: multiply by 0.1, exp10 + 1.  A value below 1
//    is not scaled up (exp10 stays 0).
// 3. RoundMantissa with r digits: r = min(exp10 + d + 1, m) for a value of
//    at least 1, and r = min(d, m) + 1 for a value below 1, whose first
//    significant digit is a decimal and not an integer digit.
// 4. Now below 1: "0" only with the leading-zero flag, and the value is
//    multiplied by 10 (the first decimal moves into the units place).
//    Otherwise exp10 + 1 integer digits.
// 5. d > 0: the separator and d digits.
// 6. Every digit of steps 4 and 5 is counted; once m are out the value
//    becomes 0.0 and every later digit is "0".
// 7. The characters replace the text's content.
// 8. The sign goes in front only when a nonzero digit was written, so a
//    negative value that rounds to zeros has no sign.
//
// Why step 3 differs below 1: the digit cap of step 6 does not count the
// "0" of step 4, yet min(d + 1, m) would count it.  With d >= m that rounds
// one decimal early while still showing the digit after it: the Single 0.5
// with 7 decimals and m = 7 would get 5e-7 added and come out "0.5000004";
// with min(d, m) + 1 it gets 5e-8 and comes out "0.5000000", and 1/3 with
// 15 decimals "0.333333333333333" instead of "0.333333333333338".  For
// d < m both forms give d + 1.
//
// The digits pass through a fixed staging area that hands them to the host
// whenever it fills, so the largest Double (309 integer digits) and any
// number of decimals render in full.
//
// FixedTextShape runs steps 1 to 3 alone and says how many characters go
// before the separator and whether the sign does, so that a caller can
// know the length of a rendering before any of it is written.
#include "frame/float_semantics.h"

#include "frame/double_bits.h"
#include "text/digit_rendering.h"
#include "text/digit_sink.h"

namespace numrt {
namespace {

struct FixedDigits {
  double value;
  int64_t count;
  int64_t maximum;
  bool nonzero;
};

// count digits, each counted (the decimals stop early once the host has
// refused the staged text: nothing more would reach it).
template <uint32_t (*kTake)(double*)>
[[gnu::always_inline]] inline void PutCountedDigitsWith(DigitSink* sink, FixedDigits* digits,
                                                        int64_t count, bool untilRefused) {
  // The state stays in registers through the loop: the staging writes
  // could alias it, and a store and reload of the value would lengthen
  // every digit's chain.
  double value = digits->value;
  int64_t taken = digits->count;
  bool nonzero = digits->nonzero;
  for (int64_t i = 0; i < count && !(untilRefused && sink->refused); ++i) {
    const uint32_t digit = kTake(&value);
    SinkPut(sink, static_cast<uint16_t>('0' + digit));
    if (digit != 0) nonzero = true;
    ++taken;
    if (taken >= digits->maximum) value = 0.0;
  }
  digits->value = value;
  digits->count = taken;
  digits->nonzero = nonzero;
}

#if NUMRT_DIGIT_ROUNDING_CHOICE
NUMRT_ROUNDING_TARGET void PutCountedDigitsRounding(DigitSink* sink, FixedDigits* digits,
                                                    int64_t count, bool untilRefused) {
  PutCountedDigitsWith<TakeDigitRounding>(sink, digits, count, untilRefused);
}
#endif

void PutCountedDigits(DigitSink* sink, FixedDigits* digits, int64_t count, bool untilRefused,
                      bool digitRounding) {
#if NUMRT_DIGIT_ROUNDING_CHOICE
  if (digitRounding) return PutCountedDigitsRounding(sink, digits, count, untilRefused);
#else
  (void)digitRounding;
#endif
  PutCountedDigitsWith<TakeDigit>(sink, digits, count, untilRefused);
}

int64_t Smaller(int64_t a, int64_t b) { return a < b ? a : b; }

// Steps 1 to 3: the magnitude scaled below 10 and rounded, its sign aside.
struct ScaledValue {
  double value;
  int32_t exp10;
  bool negative;
};

ScaledValue ScaleAndRound(double value, int64_t d, int64_t m) {
  ScaledValue s{value, 0, value < 0.0};
  if (s.negative) s.value = -s.value;
  while (s.value >= 10.0) {
    s.value = s.value * 0.1;
    ++s.exp10;
  }
  const int64_t r = s.value < 1.0 ? Smaller(d, m) + 1 : Smaller(int64_t{s.exp10} + d + 1, m);
  RoundMantissa(&s.value, &s.exp10, r);
  return s;
}

int64_t DecimalCount(int32_t decimals) { return decimals < 0 ? 0 : decimals; }

}  // namespace

FixedShape FixedTextShape(double value, int32_t decimals, int32_t maximumSignificant,
                          uint8_t leadingZero) {
  if (IsNonFinite(value)) return {0, false};
  const int64_t d = DecimalCount(decimals);
  const int64_t m = maximumSignificant;
  const ScaledValue s = ScaleAndRound(value, d, m);
  // At or above 1 the first integer digit is nonzero.  Below 1 the shown
  // digits are the first d of value * 10, of which the first m count (step
  // 6): the same digit steps decide whether one of them is nonzero.
  if (s.value >= 1.0) return {int64_t{s.exp10} + 1, s.negative};
  bool nonzero = false;
  double rest = s.value * 10.0;
  for (int64_t i = 0; i < Smaller(d, m) && !nonzero; ++i) nonzero = TakeDigit(&rest) != 0;
  return {leadingZero != 0 ? 1 : 0, s.negative && nonzero};
}

bool AppendFixed(double value, int32_t decimals, int32_t maximumSignificant, uint8_t leadingZero,
                 uint16_t separator, HostString* text, bool digitRounding) {
  DigitSink sink = OpenSink(text, true);
  // Infinity would never leave the scaling loop; a NaN has no digits.
  if (IsNonFinite(value)) return FlushSink(&sink);
  const int64_t d = DecimalCount(decimals);
  const int64_t m = maximumSignificant;
  const ScaledValue s = ScaleAndRound(value, d, m);
  const bool negative = s.negative;
  const int32_t exp10 = s.exp10;

  FixedDigits digits{s.value, 0, m, false};
  if (digits.value < 1.0) {
    if (leadingZero != 0) SinkPut(&sink, '0');
    digits.value = digits.value * 10.0;
  } else {
    PutCountedDigits(&sink, &digits, int64_t{exp10} + 1, false, digitRounding);
  }
  if (d != 0) {
    SinkPut(&sink, separator);
    PutCountedDigits(&sink, &digits, d, true, digitRounding);
  }
  if (!FlushSink(&sink)) return false;
  return !(negative && digits.nonzero) || PrependChar(text, '-');
}

}  // namespace numrt
