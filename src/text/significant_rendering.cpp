// AppendSignificant: a Double with p significant digits, in plain or in
// exponential notation, appended to a text.
//
// 1. A negative value keeps its sign aside and goes on as its magnitude;
//    otherwise 0.0 (and -0.0) appends "0".
// 2. Normalise to 1 <= value < 10: multiply by 0.1 while >= 10 (exp10 + 1
//    each), then by 10.0 while < 1 (exp10 - 1 each).
// 3. RoundMantissa with p digits.
// 4. 0 <= exp10 < p: plain: exp10 + 1 integer digits, the separator, the
//    remaining p - exp10 - 1 digits; trailing zeros go, and the separator
//    when no fraction digit is left.
// 5. Otherwise the mantissa is one digit, the separator and p - 1 digits
//    with trailing zeros dropped: k fraction digits are kept, L = k + 2.
//    A small number (exp10 < 0) whose plain form needs at most p digits
//    after the separator (exp10 >= L - p - 2) is written plainly: "0"
//    (only with the leading-zero flag), the separator, -exp10 - 1 zeros and
//    the 1 + k digits.  Else exponential: the digit, the separator and the k
//    digits when k > 0, "E", and exp10 with a sign and at least two digits.
// 6. The remembered sign comes first.
//
// The digits are a pure function of the rounded mantissa, so the number of
// digits that survive the trimming is found by a first pass over the same
// digit steps; the second pass writes exactly those characters, in order,
// through a fixed staging area.  The first pass keeps the first 32 digits
// it takes (every precision the number-to-text entry uses) and the mantissa
// after them, so the second pass reads those instead of taking them again
// and resumes the same steps from there for any further digit.  No
// precision can overflow a buffer.
//
// Worked example of the scaling trace: 1e100 needs 100 multiplications by
// 0.1, which leave 1.0000000000000056 (not 1.0); rounded to 15 digits it
// renders as 1.00000000000001E+100.
#include "frame/float_semantics.h"

#include "frame/double_bits.h"
#include "text/digit_rendering.h"
#include "text/digit_sink.h"

namespace numrt {
namespace {

// The mantissa's digits in order, as the first pass took them.
struct DigitStream {
  static constexpr int64_t kKept = 32;
  double resume;  // the mantissa after the kept digits (then after each further one)
  int64_t kept;   // how many digits `digits` holds
  int64_t next;   // the index of the next digit to write
  uint8_t digits[kKept];
};

// The first pass: takes the first `skip` + `count` digits of the mantissa
// and returns how many of the last `count` are left once trailing zeros are
// dropped.
template <uint32_t (*kTake)(double*)>
[[gnu::always_inline]] inline int64_t ScanDigitsWith(DigitStream* s, double value, int64_t skip,
                                                     int64_t count) {
  s->resume = value;
  s->kept = 0;
  s->next = 0;
  int64_t kept = 0;
  for (int64_t i = 0; i < skip + count; ++i) {
    if (i == DigitStream::kKept) s->resume = value;
    const uint32_t digit = kTake(&value);
    if (i < DigitStream::kKept) s->digits[s->kept++] = static_cast<uint8_t>(digit);
    if (i >= skip && digit != 0) kept = i - skip + 1;
  }
  return kept;
}

#if NUMRT_DIGIT_ROUNDING_CHOICE
NUMRT_ROUNDING_TARGET int64_t ScanDigitsRounding(DigitStream* s, double value, int64_t skip,
                                                 int64_t count) {
  return ScanDigitsWith<TakeDigitRounding>(s, value, skip, count);
}
#endif

int64_t ScanDigits(DigitStream* s, double value, int64_t skip, int64_t count, bool digitRounding) {
#if NUMRT_DIGIT_ROUNDING_CHOICE
  if (digitRounding) return ScanDigitsRounding(s, value, skip, count);
#else
  (void)digitRounding;
#endif
  return ScanDigitsWith<TakeDigit>(s, value, skip, count);
}

// The next digit for the writing pass: a kept one, or the same step again.
uint32_t NextDigit(DigitStream* s) {
  const int64_t k = s->next++;
  if (k < s->kept) return s->digits[k];
  return TakeDigit(&s->resume);
}

void PutDigits(DigitSink* sink, DigitStream* s, int64_t count) {
  // The kept digits go straight into the staging area while they fit; the
  // rest, one by one, hand the area over whenever it fills, as before.
  int64_t direct = s->kept - s->next;
  if (direct > count) direct = count;
  if (direct > DigitSink::kCapacity - sink->length) direct = DigitSink::kCapacity - sink->length;
  if (direct < 0) direct = 0;  // past the kept digits already
  for (int64_t i = 0; i < direct; ++i) {
    sink->units[sink->length + i] = static_cast<uint16_t>('0' + s->digits[s->next + i]);
  }
  sink->length += static_cast<int32_t>(direct);
  s->next += direct;
  for (int64_t i = direct; i < count; ++i) {
    SinkPut(sink, static_cast<uint16_t>('0' + NextDigit(s)));
  }
}

void PutZeros(DigitSink* sink, int64_t count) {
  for (int64_t i = 0; i < count; ++i) SinkPut(sink, '0');
}

}  // namespace

bool AppendSignificant(double value, int32_t significantDigits, uint16_t separator,
                       HostString* text, uint8_t leadingZero, bool digitRounding) {
  // Infinity would never leave the normalisation loop; the number-to-text
  // entry raises its error before getting here.
  if (IsNonFinite(value)) return true;
  DigitSink sink = OpenSink(text, false);
  if (value < 0.0) {
    SinkPut(&sink, '-');
    value = -value;
  } else if (value == 0.0) {
    return AppendChar(text, '0');
  }

  int32_t exp10 = 0;
  while (value >= 10.0) {
    value = value * 0.1;
    ++exp10;
  }
  while (value < 1.0) {
    value = value * 10.0;
    --exp10;
  }
  const int64_t p = significantDigits;
  RoundMantissa(&value, &exp10, p);

  DigitStream digits;
  if (exp10 >= 0 && exp10 < p) {
    const int64_t integerDigits = int64_t{exp10} + 1;
    const int64_t fraction =
        ScanDigits(&digits, value, integerDigits, p - integerDigits, digitRounding);
    PutDigits(&sink, &digits, integerDigits);
    if (fraction > 0) {
      SinkPut(&sink, separator);
      PutDigits(&sink, &digits, fraction);
    }
    return FlushSink(&sink);
  }

  const int64_t kept = ScanDigits(&digits, value, 1, p > 1 ? p - 1 : 0, digitRounding);
  const int64_t mantissaLength = kept + 2;
  if (exp10 < 0 && exp10 >= mantissaLength - p - 2) {
    if (leadingZero != 0) SinkPut(&sink, '0');
    SinkPut(&sink, separator);
    PutZeros(&sink, -int64_t{exp10} - 1);
    PutDigits(&sink, &digits, 1 + kept);
    return FlushSink(&sink);
  }
  PutDigits(&sink, &digits, 1);
  if (kept > 0) {
    SinkPut(&sink, separator);
    PutDigits(&sink, &digits, kept);
  }
  SinkPut(&sink, 'E');
  return FlushSink(&sink) && AppendInteger(exp10, 1, 2, text);
}

}  // namespace numrt
