// The operators, comparisons, sign functions and Round through the table,
// against their steps written out plainly, over seeded random operands of
// every type pair and result type: promotion by the decoded table, the
// per-type routine, the overflow check and the final conversion, each a
// single IEEE operation or exact integer step.  Results compare as bits,
// NaNs included: a step that computes with a NaN or converts it between
// widths delivers 0x7FF8000000000000 (Single 0x7FC00000), a step that only
// copies a value keeps its bits, whatever NaN the machine itself makes.
//
// Left out are the inputs whose outcome the library chooses itself: a
// conversion beyond the target's range, a Currency rounding within half a
// unit of the limits, and a whole-number rounding whose half sum x + 0.5 is
// inexact (the library floors the exact sum).  The Int128 kit and
// FractionalPart have their own exact references; the steps here use them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "arith_fixture.h"
#include "exact_reference.h"
#include "frame/numeric_types.h"

namespace numrt::testing {
namespace {
// This file's own names: a test program's files compile as one unit.
namespace written_step_cases {

// The four decimal fractions here have no exact binary form, so each constant is given as the bit
// pattern the steps compute with, not as a decimal literal.
const double kTenThousandth = DoubleFromBits(0x3F1A36E2EB1C432Du);      // 0.0001
const double kHalfTenThousandth = DoubleFromBits(0x3F0A36E2EB1C432Du);  // 0.00005
const float kTenThousandSingle = SingleFromBits(0x461C4000u);           // 10000
const float kTenThousandthSingle = SingleFromBits(0x38D1B717u);         // 0.0001
const double kTenth = DoubleFromBits(0x3FB999999999999Au);              // 0.1

// Long and Single live in the low 32 bits of a Value. The cast drops the upper half, so stray bits
// there cannot change the operand.
float AsSingle(const Value& v) { return SingleFromBits(static_cast<uint32_t>(v.bits)); }
double AsDouble(const Value& v) { return DoubleFromBits(v.bits); }
int64_t AsCurrency(const Value& v) { return static_cast<int64_t>(v.bits); }
int32_t AsLong(const Value& v) { return static_cast<int32_t>(static_cast<uint32_t>(v.bits)); }

// An exponent field of all ones covers infinities and NaNs alike, so the overflow check in Operate
// treats a NaN result as it treats an infinite one.
bool NonFinite(float v) { return (Bits(v) & 0x7F800000u) == 0x7F800000u; }
bool NonFinite(double v) { return (Bits(v) & 0x7FF0000000000000u) == 0x7FF0000000000000u; }

// The NaN every computed or converted NaN result becomes.
float OneNaN(float v) {
  // With the sign masked off, a pattern above that of infinity has a nonzero fraction and is a NaN
  // of either sign. Infinity itself is not above it and passes through unchanged.
  return (Bits(v) & 0x7FFFFFFFu) > 0x7F800000u ? SingleFromBits(0x7FC00000u) : v;
}
double OneNaN(double v) {
  return (Bits(v) & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u ? DoubleFromBits(0x7FF8000000000000u)
                                                               : v;
}

// The steps, with a flag for inputs whose outcome is the library's choice.
class Steps {
 public:
  // Once false it stays false, through every later step on the same object. A test therefore needs
  // a new Steps for each case, and must read this only after the last conversion.
  bool decided = true;

  // Scales to ten-thousandths, truncates, then goes one up if the value reaches the midpoint
  // above. For 1.23456, c is 12345 and y about 1.23455, so the result is 12346. The correction
  // only ever goes up; c is never lowered.
  int64_t DoubleToCurrency(double value) {
    const double scaled = value * 10000.0;
    // Written as a negated range test so that a NaN, for which both comparisons are false, also
    // counts as undecided. The bounds lie just inside the int64_t limits of about 9.223e18.
    if (!(scaled > -9.2e18 && scaled < 9.2e18)) decided = false;
    const int64_t c = TruncateToInt64(scaled);
    const double y = static_cast<double>(c) * kTenThousandth + kHalfTenThousandth;
    // The second condition keeps c + 1 from overflowing when c is already the largest value.
    return value >= y && c < std::numeric_limits<int64_t>::max() ? c + 1 : c;
  }

  // The same steps as DoubleToCurrency, but scaled in Single, so the product has already been
  // rounded to 24 bits before it is truncated.
  int64_t SingleToCurrency(float value) {
    const float scaled = value * kTenThousandSingle;
    if (!(scaled > -9.2e18f && scaled < 9.2e18f)) decided = false;
    const int64_t c = TruncateSingleToInt64(scaled);
    // The place of each rounding matters: the product is rounded to Single, the half is added in
    // Double, and the sum is rounded to Single again. Doing it all in one width can move the
    // midpoint and change the last digit.
    const float y = static_cast<float>(
        static_cast<double>(static_cast<float>(c) * kTenThousandthSingle) + kHalfTenThousandth);
    return value >= y && c < std::numeric_limits<int64_t>::max() ? c + 1 : c;
  }

  // Scales up, rounds to a whole number with ties to even, then scales back down. Negative digits
  // run neither loop and so act as 0. Each multiplication by ten rounds on its own, so a single
  // multiplication by a power of ten would not always give the same bits.
  double RoundDouble(double x, int32_t digits) {
    for (int32_t i = 0; i < digits; ++i) x = x * 10.0;
    const double f = FractionalPart(x * 0.5, 1);
    double r;
    // Halving x shows whether a tie has an even number below it. For 2.5 the half is 1.25, the
    // fraction 0.25 and the result 2; for -3.5 it is -1.75, -0.75 and -4. The other ties come out
    // even by the floor below: 3.5 + 0.5 is 4.
    if (f == 0.25 || f == -0.75) {
      r = x - 0.5;
    } else {
      const double sum = x + 0.5;
      // Both differences must give the inputs back, or the sum was rounded. At 4503599627370497
      // the sum becomes 4503599627370498, so the case is dropped. A NaN skips the test because its
      // outcome is fixed; an infinity fails it.
      if (x == x && (sum - x != 0.5 || sum - 0.5 != x)) decided = false;
      const double g = FractionalPart(sum, 1);
      // A floor built from the fraction: removing it moves a negative sum toward zero, so one more
      // is taken off. For x = -2.7 the sum is -2.2, which becomes -2 and then -3.
      r = sum < 0.0 && g != 0.0 ? (sum - g) - 1.0 : sum - g;
    }
    // Multiplies by the rounded constant instead of dividing by ten, and the two differ in bits: 3
    // times 0.1 gives 0.30000000000000004, while 3 / 10 gives 0.3.
    for (int32_t i = 0; i < digits; ++i) r = r * kTenth;
    return OneNaN(r);
  }

  // v counts ten-thousandths, so four or more digits leave nothing to round. Otherwise d is the
  // rounding unit: 100 for two digits, and 10000 for zero or fewer.
  int64_t RoundCurrency(int64_t v, int32_t digits) {
    if (digits >= 4) return v;
    int64_t d = 10000;
    for (int32_t i = 0; i < digits; ++i) d /= 10;
    const int64_t half = d / 2;
    // Within half a unit of either limit, adding or subtracting the half below could overflow. The
    // 0 returned is only a filler, since the case is no longer decided.
    if (v > std::numeric_limits<int64_t>::max() - half ||
        v < std::numeric_limits<int64_t>::min() + half) {
      decided = false;
      return 0;
    }
    // The remainder has the sign of v, so only a positive tie is caught here and goes to even:
    // 25000 gives 20000 and 15000 gives 20000. A negative tie falls through and goes away from
    // zero: -25000 gives -30000.
    if (v % d == half) return (v / d) % 2 != 0 ? v + half : v - half;
    // Moves half a unit away from zero, then cuts the remainder. With two digits 12345 becomes
    // 12395 and then 12300.
    const int64_t t = v < 0 ? v - half : v + half;
    return t - t % d;
  }

  int32_t ToLong(const Value& v) {
    switch (v.type) {
      case kL: return AsLong(v);
      case kS:
      case kD: {
        const double r = RoundDouble(v.type == kS ? AsSingle(v) : AsDouble(v), 0);
        // r is already whole, so these open bounds admit exactly the int32_t range. A NaN fails
        // them and is left undecided.
        if (!(r > -2147483649.0 && r < 2147483648.0)) decided = false;
        return TruncateToInt32(r);
      }
      default: {
        // A Currency outside the Long range is not marked undecided: its low 32 bits are kept, so
        // 3000000000 becomes -1294967296.
        const int64_t r = RoundCurrency(AsCurrency(v), 0) / 10000;
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
      }
    }
  }

  Value Convert(const Value& v, uint32_t to) {
    // A value already in the target type is only copied, so a NaN keeps its own bits here, unlike
    // on the widening and narrowing paths below.
    if (v.type == to) return v;
    switch (to) {
      case kL: return L(ToLong(v));
      case kS:
        if (v.type == kL) return S(static_cast<float>(AsLong(v)));
        if (v.type == kD) return S(OneNaN(static_cast<float>(AsDouble(v))));
        // Rounded twice, once by the product in Double and once by the narrowing to Single.
        return S(static_cast<float>(static_cast<double>(AsCurrency(v)) * kTenThousandth));
      case kD:
        if (v.type == kL) return D(AsLong(v));
        if (v.type == kS) return D(OneNaN(static_cast<double>(AsSingle(v))));
        return D(static_cast<double>(AsCurrency(v)) * kTenThousandth);
      default:
        // Widened before the product. The largest Long magnitude times 10000 is about 2.1e13, far
        // inside int64_t.
        if (v.type == kL) return C(int64_t{AsLong(v)} * 10000);
        if (v.type == kS) return C(SingleToCurrency(AsSingle(v)));
        return C(DoubleToCurrency(AsDouble(v)));
    }
  }
};

// The values index kMasks and the kSlots table of the operator test, so all three must keep the
// same order.
enum Operator { kAdd, kSubtract, kMultiply, kDivide, kIntDivide, kModulo };
constexpr PromotionMask kMasks[6] = {kAddSubtractMask, kAddSubtractMask,   kMultiplyMask,
                                     kDivideMask,      kIntegerDivideMask, kIntegerDivideMask};

// The working-type result of an operator, errors appended.
Value Operate(Steps& steps, Operator op, Value a, Value b, Errors* errors) {
  // The mask and the two operand types alone choose the working type; the requested result type
  // plays no part until the caller converts the answer.
  const uint32_t t = WorkingType(kMasks[op], a.type, b.type);
  a = steps.Convert(a, t);
  b = steps.Convert(b, t);
  switch (t) {
    case kL: {
      // Widened to 64 bits so that even the product of two extreme Longs is exact and the range
      // check below sees the true result.
      const int64_t x = AsLong(a), y = AsLong(b);
      int64_t r;
      if (op == kIntDivide || op == kModulo) {
        if (y == 0) return errors->push_back(11), L(0);
        // Modulo raises 6 here as well, although the mathematical remainder would be 0. The test
        // also keeps the quotient from leaving the Long range.
        if (x == std::numeric_limits<int32_t>::min() && y == -1) return errors->push_back(6), L(0);
        r = op == kIntDivide ? x / y : x % y;
      } else {
        r = op == kAdd ? x + y : op == kSubtract ? x - y : x * y;
      }
      if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
        return errors->push_back(6), L(0);
      }
      return L(static_cast<int32_t>(r));
    }
    case kS: {
      const float x = AsSingle(a), y = AsSingle(b);
      // Negative zero equals 0.0f too, so it also raises 11. This comes before the overflow check,
      // so 0 / 0 reports only the 11.
      if (op == kDivide && y == 0.0f) return errors->push_back(11), S(0.0f);
      // The last arm divides for any operator not named above it, so the mask must send the
      // integer operators to the Long case.
      const float r = op == kAdd        ? x + y
                      : op == kSubtract ? x - y
                      : op == kMultiply ? x * y
                                        : x / y;
      // Raised for an infinite or NaN operand that carries through as well as for a real overflow:
      // infinity plus 1 gives 6 and a result of 0.
      if (NonFinite(r)) return errors->push_back(6), S(0.0f);
      return S(r);
    }
    case kD: {
      const double x = AsDouble(a), y = AsDouble(b);
      if (op == kDivide && y == 0.0) return errors->push_back(11), D(0.0);
      const double r = op == kAdd        ? x + y
                       : op == kSubtract ? x - y
                       : op == kMultiply ? x * y
                                         : x / y;
      if (NonFinite(r)) return errors->push_back(6), D(0.0);
      return D(r);
    }
    default: {
      const int64_t x = AsCurrency(a), y = AsCurrency(b);
      Int128 exact;
      // The product of two Currencies is scaled by 10000 twice, so one factor is divided out
      // again, in 128 bits and without loss.
      if (op == kMultiply) {
        Int128 r;
        ReferenceDivide(ReferenceProduct(x, y), Make(0, 10000), &exact, &r);
        const int64_t rem = static_cast<int64_t>(r.low);
        const int64_t magnitude = rem < 0 ? -rem : rem;
        // Ties go to the even quotient. 15000 times 3 is 45000, which leaves 4 and 5000 and stays
        // 4; 15000 times 5 leaves 7 and 5000 and becomes 8. A negative remainder moves the
        // quotient down, by adding a 128-bit -1.
        if (magnitude > 5000 || (magnitude == 5000 && (exact.low & 1) != 0)) {
          exact = ReferenceSum(exact, rem < 0 ? Make(~uint64_t{0}, ~uint64_t{0}) : Make(0, 1));
        }
      } else {
        // Both terms are sign-extended to 128 bits, so the sum cannot wrap. Subtraction adds y
        // times -1, which stays exact even for the smallest int64_t.
        exact = ReferenceSum(Make(x < 0 ? ~uint64_t{0} : 0, static_cast<uint64_t>(x)),
                             op == kAdd ? Make(y < 0 ? ~uint64_t{0} : 0, static_cast<uint64_t>(y))
                                        : ReferenceProduct(y, -1));
      }
      // The result fits in 64 bits exactly when the high word only repeats the sign bit of the low
      // one.
      if (exact.high != (static_cast<int64_t>(exact.low) < 0 ? -1 : 0)) {
        return errors->push_back(6), C(0);
      }
      return C(static_cast<int64_t>(exact.low));
    }
  }
}

// With a NaN on either side this is false in both orders, which the comparison test then reads as
// equal.
bool Less(Steps& steps, Value a, Value b) {
  const uint32_t t = WorkingType(kComparisonMask, a.type, b.type);
  a = steps.Convert(a, t);
  b = steps.Convert(b, t);
  switch (t) {
    case kS: return AsSingle(a) < AsSingle(b);
    case kD: return AsDouble(a) < AsDouble(b);
    case kC: return AsCurrency(a) < AsCurrency(b);
    default: return AsLong(a) < AsLong(b);
  }
}

// The order matches the first four entries of kSlots in the sign function test. Index 4 there is
// Truncate, which has no enumerator because the test composes it.
enum Function { kAbsolute, kNegate, kSign, kFloor };

// The result of a sign function in the operand's own type (Sign: a Long).
Value SignFunction(Function fn, const Value& v, Errors* errors) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const uint64_t signBit = v.type == kS ? 0x80000000u : 0x8000000000000000u;
  switch (fn) {
    case kAbsolute:
    case kNegate:
      // Works on the sign bit alone, so NaN payloads survive. A Long has no such separate bit and
      // must not be passed for these two functions.
      if (v.type != kC)
        return Value{v.type, fn == kAbsolute ? v.bits & ~signBit : v.bits ^ signBit};
      if (fn == kAbsolute && AsCurrency(v) >= 0) return v;
      // The smallest Currency has no positive counterpart, so both functions report 6 and hand the
      // operand back unchanged.
      if (AsCurrency(v) == kMin) return errors->push_back(6), v;
      return C(-AsCurrency(v));
    case kSign:
      if (v.type == kL) return L(AsLong(v) < 0 ? -1 : AsLong(v) > 0 ? 1 : 0);
      if (v.type == kC) return L(AsCurrency(v) < 0 ? -1 : AsCurrency(v) > 0 ? 1 : 0);
      // Both zeros give 0. A NaN is not equal to zero and so gets -1 or 1 from its sign bit.
      if (v.type == kS ? AsSingle(v) == 0.0f : AsDouble(v) == 0.0) return L(0);
      return L((v.bits & signBit) != 0 ? -1 : 1);
    default: {
      if (v.type != kC) {
        // A Single is floored in Double and the result stays a Double, so the caller's conversion
        // does the narrowing.
        const double x = v.type == kS ? static_cast<double>(AsSingle(v)) : AsDouble(v);
        const double f = FractionalPart(x, 1);
        return D(OneNaN(x < 0.0 && f != 0.0 ? (x - f) - 1.0 : x - f));
      }
      const int64_t raw = AsCurrency(v), rem = raw % 10000;
      // Removing the remainder moves a negative value up: -15000 becomes -10000, and one more
      // whole unit down gives -20000.
      if (raw >= 0 || rem == 0) return C(raw - rem);
      if (raw - rem < kMin + 10000) return errors->push_back(6), v;  // no lower whole number
      return C(raw - rem - 10000);
    }
  }
}

// Operands of a type: raw bit patterns, small halves and quarters (ties),
// and values spread over the Currency scale and over very large ranges.
Value RandomOperand(std::mt19937_64& random, uint32_t type) {
  // Each call takes three draws whatever the type, and the shift spreads the magnitudes from one
  // bit to the full width.
  const uint64_t r = random();
  const int shift = static_cast<int>(random() % 64);
  const int64_t spread = static_cast<int64_t>(r) >> shift;
  const int64_t small = static_cast<int64_t>(r % 81) - 40;
  switch (type) {
    case kL: {
      const int32_t choices[3] = {static_cast<int32_t>(r), static_cast<int32_t>(small),
                                  static_cast<int32_t>(r) >> (shift % 32)};
      return L(choices[random() % 3]);
    }
    case kS: {
      const float choices[4] = {SingleFromBits(static_cast<uint32_t>(r)), small / 4.0f,
                                static_cast<float>(spread) * 1e-4f,
                                static_cast<float>(spread) * 1e30f};
      return S(choices[random() % 4]);
    }
    case kD: {
      const double choices[5] = {DoubleFromBits(r), small / 4.0, static_cast<double>(spread) * 1e-4,
                                 static_cast<double>(spread) * 1e-6,
                                 static_cast<double>(spread) * 1e290};
      return D(choices[random() % 5]);
    }
    default: {
      const int64_t choices[3] = {static_cast<int64_t>(r), small * 2500, spread};
      return C(choices[random() % 3]);
    }
  }
}

// A Long or Single result comes back in the low 32 bits.
Value Delivered(Value v) {
  // Both sides of a comparison must have the upper half clear, or a negative Long could differ
  // only in its extension bits.
  if (!IsWide(v.type)) v.bits &= 0xFFFFFFFFu;
  return v;
}

class WrittenSteps : public ArithTest {};

TEST_F(WrittenSteps, OperatorsOverEveryTypePairAndResultType) {
  constexpr int kSlots[6] = {NUMRT_SLOT_ADD_WIDE,        NUMRT_SLOT_SUBTRACT_WIDE,
                             NUMRT_SLOT_MULTIPLY_WIDE,   NUMRT_SLOT_DIVIDE_WIDE,
                             NUMRT_SLOT_INT_DIVIDE_WIDE, NUMRT_SLOT_MODULO_WIDE};
  // A fixed seed and the plain engine output make the sequence repeatable; the standard's
  // distribution classes may differ between libraries.
  std::mt19937_64 random(20261222);
  int compared = 0;
  for (int i = 0; i < 400000; ++i) {
    const Operator op = static_cast<Operator>(random() % 6);
    const Value a = RandomOperand(random, random() % 4), b = RandomOperand(random, random() % 4);
    const uint32_t result = random() % 4;
    Steps steps;
    Errors errors;
    const Value expected = Delivered(steps.Convert(Operate(steps, op, a, b, &errors), result));
    // Skipped before the library is called, so an undecided case leaves no errors behind for the
    // next one.
    if (!steps.decided) continue;
    ++compared;
    ASSERT_EQ(Binary(kSlots[op], a, b, result), expected)
        << "operator " << op << " of " << ::testing::PrintToString(a) << " and "
        << ::testing::PrintToString(b);
    ASSERT_EQ(TakeErrors(), errors) << "operator " << op << " of " << ::testing::PrintToString(a)
                                    << " and " << ::testing::PrintToString(b);
  }
  // Guards against a change that marks too many cases undecided and so leaves the test passing
  // with little compared.
  EXPECT_GT(compared, 250000);
}

TEST_F(WrittenSteps, ComparisonsOverEveryTypePair) {
  constexpr int kSlots[6] = {NUMRT_SLOT_EQUAL,        NUMRT_SLOT_NOT_EQUAL,
                             NUMRT_SLOT_LESS_THAN,    NUMRT_SLOT_LESS_OR_EQUAL,
                             NUMRT_SLOT_GREATER_THAN, NUMRT_SLOT_GREATER_OR_EQUAL};
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const Value a = RandomOperand(random, random() % 4), b = RandomOperand(random, random() % 4);
    if (a.type == kL && b.type == kL) continue;  // no comparison in Long; the library's choice
    Steps steps;
    // Less in both orders is enough to derive all six answers.
    const bool less = Less(steps, a, b), more = Less(steps, b, a);
    if (!steps.decided) continue;
    const int32_t equal = less || more ? 0 : -1;
    const int32_t lessThan = less ? -1 : 0;
    const int32_t lessOrEqual = less ? -1 : equal;
    // Truth is -1 and falsehood 0, so ~ negates it. For a NaN, equal is -1 and less is 0, hence
    // less-or-equal is -1, greater 0 and greater-or-equal -1.
    const int32_t expected[6] = {equal, ~equal, lessThan, lessOrEqual, ~lessOrEqual, ~lessThan};
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(Compare(kSlots[k], a, b), expected[k])
          << k << ": " << ::testing::PrintToString(a) << " and " << ::testing::PrintToString(b);
    }
  }
  EXPECT_TRUE(host_.errors.empty());
}

// Truncate is Sign times Floor of Absolute, each delivered in the result
// type; a Long result has no Multiply to go through and is left out.
TEST_F(WrittenSteps, SignFunctionsOverEveryOperandAndResultType) {
  constexpr int kSlots[5] = {NUMRT_SLOT_ABSOLUTE_WIDE, NUMRT_SLOT_NEGATE_WIDE, NUMRT_SLOT_SIGN_WIDE,
                             NUMRT_SLOT_FLOOR_WIDE, NUMRT_SLOT_TRUNCATE_WIDE};
  std::mt19937_64 random(11);
  for (int i = 0; i < 300000; ++i) {
    const int fn = static_cast<int>(random() % 5);
    // Only Sign is given Long operands; the others draw from the three types after it.
    const uint32_t type = fn == kSign ? random() % 4 : 1 + random() % 3;
    const uint32_t result = fn == 4 ? 1 + random() % 3 : random() % 4;
    const Value v = RandomOperand(random, type);
    Steps steps;
    Errors errors;
    Value expected;
    if (fn < 4) {
      expected = steps.Convert(SignFunction(static_cast<Function>(fn), v, &errors), result);
    } else {
      // For -2.5 the parts are -1, 2.5 and 2, giving -2. Errors pile up in this order: the
      // smallest Currency with a Currency result reports 6 from Absolute, again from Floor and
      // again from the product.
      const Value s = steps.Convert(SignFunction(kSign, v, &errors), result);
      const Value a = steps.Convert(SignFunction(kAbsolute, v, &errors), result);
      const Value f = steps.Convert(SignFunction(kFloor, a, &errors), result);
      expected = steps.Convert(Operate(steps, kMultiply, s, f, &errors), result);
    }
    if (!steps.decided) continue;
    ASSERT_EQ(Unary(kSlots[fn], v, result), Delivered(expected))
        << "function " << fn << " of " << ::testing::PrintToString(v);
    ASSERT_EQ(TakeErrors(), errors) << "function " << fn << " of " << ::testing::PrintToString(v);
  }
}

// Round: a Single widens to Double; the rounded Double or Currency then
// goes to the result type, a Long result by truncation.
TEST_F(WrittenSteps, RoundIntoEveryResultType) {
  std::mt19937_64 random(3);
  int compared = 0;
  for (int i = 0; i < 300000; ++i) {
    // From -4 to 21, so that negative counts and counts beyond the four Currency digits both
    // occur.
    const int32_t digits = static_cast<int32_t>(random() % 26) - 4;
    const Value v = RandomOperand(random, 1 + random() % 3);
    const uint32_t result = random() % 4;
    Steps steps;
    const Value rounded =
        v.type == kC ? C(steps.RoundCurrency(AsCurrency(v), digits))
                     : D(steps.RoundDouble(v.type == kS ? AsSingle(v) : AsDouble(v), digits));
    // A scaling that overflows gives the operand back instead.
    if (rounded.type == kD && NonFinite(AsDouble(rounded)) &&
        !NonFinite(v.type == kS ? static_cast<double>(AsSingle(v)) : AsDouble(v))) {
      continue;
    }
    Value expected;
    if (result != kL) {
      expected = steps.Convert(rounded, result);
    } else if (rounded.type == kC) {
      // Drops the fraction instead of rounding it: 1.6 rounded to one digit is 16000 and gives 1,
      // where ToLong would give 2. Values beyond a Long wrap to their low 32 bits.
      expected = L(static_cast<int32_t>(
          static_cast<uint32_t>(static_cast<uint64_t>(AsCurrency(rounded) / 10000))));
    } else {
      const double r = AsDouble(rounded);
      // r may keep a fraction here, so the open bounds also admit -2147483648.5, which truncates
      // into range.
      if (!(r > -2147483649.0 && r < 2147483648.0)) steps.decided = false;
      expected = L(TruncateToInt32(r));
    }
    if (!steps.decided) continue;
    ++compared;
    const uint32_t w = NUMRT_TYPEWORD(v.type, 0, result);
    // A wide result is written through the pointer; a narrow one is the return value,
    // zero-extended so that it matches Delivered.
    Value got{result, 0};
    if (IsWide(result)) {
      Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE)(inst(), Word(v), digits, w, &got.bits);
    } else {
      got.bits = static_cast<uint32_t>(
          Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(inst(), Word(v), digits, w));
    }
    ASSERT_EQ(got, Delivered(expected)) << ::testing::PrintToString(v) << " to " << digits;
  }
  EXPECT_GT(compared, 150000);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace written_step_cases
}  // namespace
}  // namespace numrt::testing
