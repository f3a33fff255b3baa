// Conversions between the numeric types (slots 21, 22), the Boolean
// conversions (26, 27, 62), rounding to a number of decimals (58, 59) and
// the exact Double routines FractionalPart and FloorValue.
#include "frame/float_semantics.h"

#include "frame/numeric_types.h"

#include <limits>

#include "frame/slots.h"

namespace numrt {

// ---------------------------------------------------------------------------
// Float-to-integer conversion: truncation toward zero, saturating at the
// target's limits, NaN to 0.  Only in-range values reach the language's
// conversion, so no input is undefined behaviour and every architecture
// agrees.
// ---------------------------------------------------------------------------

int64_t TruncateSingleToInt64(float x) {
  if (x != x) return 0;
  if (x >= 9223372036854775808.0f) return std::numeric_limits<int64_t>::max();
  if (x < -9223372036854775808.0f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

// ---------------------------------------------------------------------------
// FractionalPart and FloorValue
// ---------------------------------------------------------------------------

// Method: with e the unbiased exponent,
//   1. e >= 52: x is whole, infinite or NaN; the fraction is +0.
//   2. e < 0: |x| < 1 (zero and subnormals included); x is its own fraction,
//      returned with its sign whatever keepSign says.
//   3. otherwise clear the e integer bits of the mantissa to get the integer
//      part t, and return x - t.  The subtraction is exact (t and x share
//      their sign and |t| <= |x| < 2|t|), so this is the same value as
//      shifting the integer bits out one at a time and renormalising; a
//      whole x gives x - x = +0.
//   4. keepSign 0 clears the sign of the result.
double FractionalPart(double x, int keepSign) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int16_t e = static_cast<int16_t>(static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023);
  if (e >= 52) return +0.0;
  if (e < 0) return x;
  const uint64_t fractionBits = kFractionMask >> e;
  const double integerPart = std::bit_cast<double>(bits & ~fractionBits);
  const double fraction = x - integerPart;
  return keepSign != 0 ? fraction : Magnitude(fraction);
}

double FloorValue(double x) {
  const double f = FractionalPart(x, 1);
  if (x < 0.0 && f != 0.0) return (x - f) - 1.0;
  // For a NaN f is +0 and x - f a NaN whose bits the machine chooses (and
  // which optimising compilers fold to x itself): it is the delivered NaN.
  return WithDeliveredNaN(x - f);
}

// ---------------------------------------------------------------------------
// Currency conversion rules
// ---------------------------------------------------------------------------

namespace {

constexpr double kTenThousand = 10000.0;
constexpr double kOneTenThousandth = std::bit_cast<double>(uint64_t{0x3F1A36E2EB1C432D});
constexpr double kHalfTenThousandth = std::bit_cast<double>(uint64_t{0x3F0A36E2EB1C432D});
constexpr float kTenThousandSingle = std::bit_cast<float>(uint32_t{0x461C4000});
constexpr float kOneTenThousandthSingle = std::bit_cast<float>(uint32_t{0x38D1B717});

// c + 1 without signed overflow: the saturated maximum stays the maximum.
int64_t NextUp(int64_t c) { return c == std::numeric_limits<int64_t>::max() ? c : c + 1; }

// Rounds half up at the fourth decimal for positive values and truncates at
// the fourth decimal for negative ones: c is the truncated scaled value, and
// the value goes up by one unit when it lies at or above c + 0.00005.
//
// A quirk of the rule: once the value's ulp exceeds 0.0001 (above about
// 2^39), adding 0.00005 to c * 0.0001 rounds back to c * 0.0001 itself, so
// a whole amount gains a unit: 922337203685.0 becomes 922337203685.0001
// (c = 9223372036850000, y = 922337203685.0, value >= y).
int64_t DoubleToCurrency(double value) {
  const int64_t c = TruncateToInt64(value * kTenThousand);
  const double y = static_cast<double>(c) * kOneTenThousandth + kHalfTenThousandth;
  return value >= y ? NextUp(c) : c;
}

int64_t SingleToCurrency(float value) {
  const int64_t c = TruncateSingleToInt64(value * kTenThousandSingle);
  const float scaled = static_cast<float>(c) * kOneTenThousandthSingle;
  const float y = static_cast<float>(static_cast<double>(scaled) + kHalfTenThousandth);
  return value >= y ? NextUp(c) : c;
}

double CurrencyToDouble(int64_t raw) { return static_cast<double>(raw) * kOneTenThousandth; }

}  // namespace

// ---------------------------------------------------------------------------
// Slots 21 and 22
// ---------------------------------------------------------------------------

// Slot 21
int32_t ConvertWide(LibInstance*, OperandWord operand, uint32_t typeWord, void* out) {
  const uint32_t source = LeftType(typeWord);
  const uint32_t target = ResultType(typeWord);
  if (target == kDouble) {
    switch (source) {
      case kLong: StoreDouble(out, static_cast<double>(OperandLong(operand))); break;
      case kSingle:
        StoreDouble(out, WithDeliveredNaN(static_cast<double>(OperandSingle(operand))));
        break;
      case kDouble: StoreDouble(out, OperandDouble(operand)); break;  // a copy: NaN bits kept
      case kCurrency: StoreDouble(out, CurrencyToDouble(OperandCurrency(operand))); break;
      default: break;
    }
  } else if (target == kCurrency) {
    switch (source) {
      case kLong: StoreCurrency(out, int64_t{OperandLong(operand)} * kCurrencyScale); break;
      case kSingle: StoreCurrency(out, SingleToCurrency(OperandSingle(operand))); break;
      case kDouble: StoreCurrency(out, DoubleToCurrency(OperandDouble(operand))); break;
      case kCurrency: StoreCurrency(out, OperandCurrency(operand)); break;
      default: break;
    }
  }
  return 0;
}

// Slot 22
int32_t ConvertNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord) {
  const uint32_t source = LeftType(typeWord);
  switch (ResultType(typeWord)) {
    case kLong:
      // Rounds half to even for Single and Double (see RoundToDigits for
      // Currency).
      return RoundNarrow(self, operand, 0, typeWord);
    case kSingle:
      switch (source) {
        case kLong: return SingleBits(static_cast<float>(OperandLong(operand)));
        case kSingle: return static_cast<int32_t>(OperandBits32(operand));  // NaN bits kept
        case kDouble:
          return SingleBits(WithDeliveredNaN(static_cast<float>(OperandDouble(operand))));
        case kCurrency:
          return SingleBits(static_cast<float>(CurrencyToDouble(OperandCurrency(operand))));
        default: return 0;
      }
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Boolean conversions: slots 26, 27, 62
// ---------------------------------------------------------------------------

// Slot 26
int32_t BooleanToNumberWide(LibInstance*, int32_t boolean, uint32_t typeWord, void* out) {
  const bool truth = boolean != 0;
  switch (ResultType(typeWord)) {
    case kDouble: StoreDouble(out, truth ? -1.0 : 0.0); break;
    case kCurrency: StoreCurrency(out, truth ? -kCurrencyScale : 0); break;
    default: break;
  }
  return 0;
}

// Slot 27
int32_t BooleanToNumberNarrow(LibInstance*, int32_t boolean) {
  return boolean != 0 ? static_cast<int32_t>(0xBF800000u) : 0;  // the Single -1.0
}

// Slot 62
// -0.0 compares equal to 0 and is false; NaN compares unequal and is true.
int32_t NumberToBoolean(LibInstance*, OperandWord operand, uint32_t typeWord) {
  bool truth = false;
  switch (LeftType(typeWord)) {
    case kSingle: truth = OperandSingle(operand) != 0.0f; break;
    case kDouble: truth = OperandDouble(operand) != 0.0; break;
    case kCurrency: truth = OperandCurrency(operand) != 0; break;
    default: break;  // Long included
  }
  return truth ? -1 : 0;
}

// ---------------------------------------------------------------------------
// RoundToDigits
// ---------------------------------------------------------------------------

namespace {

constexpr double kOneTenth = std::bit_cast<double>(uint64_t{0x3FB999999999999A});
constexpr double kTwoTo52 = 4503599627370496.0;

// floor(x + 0.5) of the exact sum.  Rounding the sum first would send
// 0.49999999999999994 to 1 (the sum rounds up to 1.0) and every odd whole
// number between 2^52 and 2^53 to its even neighbour (the sum is a tie).
// Where the sum is exact this is the same value as FloorValue(x + 0.5), and
// like it never a negative zero: -0.5 gives -1 + 1 = +0.
double FloorOfHalfUp(double x) {
  if (Magnitude(x) >= kTwoTo52) return x;  // whole already (infinities too)
  const double below = FloorValue(x);
  // Exact except for -1 < x < 0, where 1 + x may round up (to 1.0 for
  // x = -2^-60) but never from below 0.5 to 0.5 or above, so the test
  // still sees which side of the half the exact fraction lies on.
  const double fraction = x - below;
  return fraction >= 0.5 ? below + 1.0 : below;
}

// Rounds half to even at `digits` decimals by scaling up by 10 once per
// digit, rounding to a whole number, and scaling down by 0.1 once per digit.
// The repeated scaling drifts on purpose: 1.25 with 1 digit gives
// 12 * 0.1 = 1.2000000000000002.
double RoundDouble(double x, int32_t digits) {
  const double operand = x;
  // 1. Scale up.  Zero, infinities and NaN are fixed points of the scaling.
  //    Any other finite value overflows within about 632 steps; rounding to
  //    more decimals than a Double carries leaves the operand as it is.
  if (digits > 0 && x != 0.0 && !IsNonFinite(x)) {
    for (int32_t i = 0; i < digits; ++i) {
      x = x * 10.0;
      if (!!IsNonFinite(x)) return operand;
    }
  }
  // 2. f is the fraction of x / 2: 0.25 for x = 2k + 0.5 and -0.75 for
  //    x = -(2k + 1.5), i.e. a tie above an even whole number.
  const double h = x * 0.5;
  const double f = FractionalPart(h, 1);
  // 3. A tie goes down to the even neighbour; everything else to nearest.
  double r = (f == 0.25 || f == -0.75) ? x - 0.5 : FloorOfHalfUp(x);
  // 4. Scale back.  Once r reaches zero (or was never finite) it stays put.
  if (digits > 0) {
    for (int32_t i = 0; i < digits && r != 0.0 && !IsNonFinite(r); ++i) r = r * kOneTenth;
  }
  return r;
}

// Nearest multiple of d, positive ties to even, negative ties away from
// zero (-2.5 gives -3, 2.5 gives 2).  Written on the quotient and remainder
// so no intermediate leaves 64 bits; a result beyond the Currency range
// (only within half a unit of its limits) saturates at the limit.
int64_t RoundCurrency(int64_t v, int64_t d) {
  const int64_t half = d / 2;
  const int64_t rem = v % d;     // sign of v
  const int64_t base = v - rem;  // v truncated to a multiple of d
  const bool odd = ((v / d) & 1) != 0;
  if (rem >= 0) {
    const bool up = rem > half || (rem == half && odd);
    if (!up) return base;
    return base > std::numeric_limits<int64_t>::max() - d ? std::numeric_limits<int64_t>::max()
                                                          : base + d;
  }
  if (rem > -half) return base;
  return base < std::numeric_limits<int64_t>::min() + d ? std::numeric_limits<int64_t>::min()
                                                        : base - d;
}

}  // namespace

void RoundToDigits(LibInstance*, OperandWord operand, int32_t digits, uint32_t* typeWord,
                   void* result) {
  switch (LeftType(*typeWord)) {
    case kSingle:
      *typeWord = WidenLeftToDouble(*typeWord);
      StoreComputedDouble(result, RoundDouble(static_cast<double>(OperandSingle(operand)), digits));
      break;
    case kDouble: StoreComputedDouble(result, RoundDouble(OperandDouble(operand), digits)); break;
    case kCurrency: {
      const int64_t v = OperandCurrency(operand);
      if (digits >= 4) {
        StoreCurrency(result, v);
        break;
      }
      int64_t d = 10000;
      for (int32_t i = 0; i < digits; ++i) d /= 10;  // 10000, 1000, 100 or 10
      StoreCurrency(result, RoundCurrency(v, d));
      break;
    }
    default: break;  // nothing is stored
  }
}

// ---------------------------------------------------------------------------
// Slots 58 and 59
// ---------------------------------------------------------------------------

// Slot 58
int32_t RoundWide(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord,
                  void* out) {
  // A Long is whole already: it is delivered as it is.
  if (LeftType(typeWord) == kLong) return ConvertWide(self, operand, typeWord, out);
  uint64_t temporary = 0;
  uint32_t word = typeWord;
  RoundToDigits(self, operand, digits, &word, &temporary);
  return ConvertWide(self, PointerOperand(&temporary), word, out);
}

// Slot 59
int32_t RoundNarrow(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord) {
  const uint32_t source = LeftType(typeWord);
  if (source == kLong) {
    // Long to Long is the operand itself; Long to Single its nearest Single.
    if (ResultType(typeWord) == kLong) return OperandLong(operand);
    return ResultType(typeWord) == kSingle ? SingleBits(static_cast<float>(OperandLong(operand)))
                                           : 0;
  }
  if (source != kSingle && source != kDouble && source != kCurrency) return 0;
  uint64_t temporary = 0;
  uint32_t word = typeWord;
  RoundToDigits(self, operand, digits, &word, &temporary);
  switch (ResultType(word)) {
    case kLong:
      if (LeftType(word) == kCurrency) {
        // Whole units, truncated, and the low 32 bits of them.
        return static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<uint64_t>(LoadCurrency(&temporary) / kCurrencyScale)));
      }
      return TruncateToInt32(LoadDouble(&temporary));
    case kSingle:
      // The analyzer takes the word's operand as possibly still a Single,
      // whose conversion would hand back the pointer's bits; RoundToDigits
      // has rewritten a Single to Double, so the word names the Double or
      // Currency the temporary holds.
      // NOLINTNEXTLINE(clang-analyzer-core.StackAddressEscape)
      return ConvertNarrow(self, PointerOperand(&temporary), word);
    default: return 0;
  }
}

}  // namespace numrt
