// The digit renderers, called directly on reference-host texts.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frame/processor_features.h"
#include "text/digit_rendering.h"
#include "text_test_support.h"

namespace numrt::testing {
namespace {

using std::string;

constexpr double kMaxDouble = std::numeric_limits<double>::max();
// The bit pattern 1 is the smallest positive Double, about 4.94E-324; it drives the renderers to
// their most negative exponent.
const double kMinSubnormal = std::bit_cast<double>(uint64_t{1});
const double kInfinity = std::bit_cast<double>(uint64_t{0x7FF0000000000000});
const double kNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000000});

// Each helper runs one renderer on a text supplied by Rendered and returns what the text holds
// afterwards, so the tests compare plain strings. The renderers' last argument picks the digit
// steps; RoundingInstructionRendersTheSameDigits compares both choices.
class DigitRendering : public RenderTest {
 protected:
  // The helper takes the leading-zero flag before the separator, while AppendSignificant takes
  // them the other way round; both are plain integers, so a swap would compile.
  string Significant(double v, int32_t p, uint8_t leadingZero = 1, uint16_t sep = '.') {
    return Rendered([&](NumrtHostString* t) {
      AppendSignificant(v, p, sep, reinterpret_cast<HostString*>(t), leadingZero, kPortableSteps);
    });
  }
  string Fixed(double v, int32_t d, uint8_t leadingZero = 1, int32_t m = 15, uint16_t sep = '.') {
    return Rendered([&](NumrtHostString* t) {
      AppendFixed(v, d, m, leadingZero, sep, reinterpret_cast<HostString*>(t), kPortableSteps);
    });
  }
  string Integer(int64_t v, uint8_t plus, int32_t minimum) {
    return Rendered([&](NumrtHostString* t) {
      AppendInteger(v, plus, minimum, reinterpret_cast<HostString*>(t));
    });
  }
  // The raw amount counts ten-thousandths, so 15000 stands for 1.5. The renderer gets the address
  // of this parameter, which outlives the call.
  string Currency(int64_t raw, uint8_t leadingZero = 1, uint16_t sep = '.') {
    return Rendered([&](NumrtHostString* t) {
      AppendCurrency(&raw, reinterpret_cast<HostString*>(t), sep, leadingZero);
    });
  }
};

struct SignificantCase {
  double value;
  int32_t precision;
  const char* text;
};

TEST_F(DigitRendering, SignificantDigitsPlainAndExponential) {
  // Plain notation is kept while the digits fit the precision: 1E+15 has 16 integer digits and
  // turns exponential at 15. Below 1 the decimals count, leading zeros included: 1.234e-10 needs
  // 13 and stays plain, 1.234567890123456e-5 would need 19 and does not. The expected digits are
  // those of the renderer's own Double arithmetic, not the correctly rounded ones, hence the final
  // 1 in the text for 1e100.
  const SignificantCase cases[] = {
      {1.5, 15, "1.5"},
      {0.5, 15, "0.5"},
      {-0.5, 15, "-0.5"},
      {0.0, 15, "0"},
      {-0.0, 15, "0"},
      {100.0, 15, "100"},
      {123456789012345.0, 15, "123456789012345"},
      {1e14, 15, "100000000000000"},
      {1e15, 15, "1E+15"},
      {1.0 / 3.0, 15, "0.333333333333333"},
      {2.0 / 3.0, 15, "0.666666666666667"},
      {0.00001, 15, "0.00001"},
      {0.0001234, 15, "0.0001234"},
      {1.234e-10, 15, "0.0000000001234"},
      {1.234567890123456e-5, 15, "1.23456789012346E-05"},
      {kMaxDouble, 15, "1.79769313486235E+308"},
      {kMinSubnormal, 15, "4.94065645841247E-324"},
      {1e100, 15, "1.00000000000001E+100"},
      {-1e-300, 15, "-9.99999999999999E-301"},
      {1e7, 7, "1E+07"},
      {1234567.0, 7, "1234567"},
      {static_cast<double>(3.4e38f), 7, "3.4E+38"},
      {static_cast<double>(1.0f / 3.0f), 7, "0.3333333"},
      {static_cast<double>(0.1f), 7, "0.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Significant(c.value, c.precision), c.text) << c.value << " p " << c.precision;
  }
}

TEST_F(DigitRendering, SignificantWithoutLeadingZeroAndOtherSeparator) {
  EXPECT_EQ(Significant(0.5, 15, 0), ".5");
  // Only the zero before the separator goes; the sign and the zeros after the separator stay.
  EXPECT_EQ(Significant(-0.00001, 15, 0), "-.00001");
  EXPECT_EQ(Significant(1.5, 15, 0), "1.5");
  EXPECT_EQ(Significant(1.5, 15, 1, ','), "1,5");
  EXPECT_EQ(Significant(1.25e-20, 15, 1, ','), "1,25E-20");
}

TEST_F(DigitRendering, SignificantAppendsAfterExistingText) {
  // The significant renderer adds to the text it is given, whereas AppendFixed replaces it, as
  // FixedReplacesTheText shows.
  EXPECT_EQ(Rendered(
                [](NumrtHostString* t) {
                  AppendSignificant(-2.5, 15, '.', reinterpret_cast<HostString*>(t), 1,
                                    kPortableSteps);
                },
                u"x="),
            "x=-2.5");
}

// Far beyond the digits a Double carries, a precision still renders in full
// through the staging area (the old fixed buffers held 127 characters).
TEST_F(DigitRendering, SignificantLongPrecisionsNeverOverflow) {
  for (int32_t p : {127, 128, 129, 300, 1000}) {
    const string plain = Significant(1.0 / 3.0, p);
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain.substr(0, 17), "0.333333333333333") << p;
    // The 2 allows for the leading "0."; after it come at most p decimals.
    EXPECT_LE(plain.size(), static_cast<size_t>(p) + 2) << p;
    const string large = Significant(kMaxDouble, p);
    // The largest Double has 309 integer digits, so a precision up to 308 cannot show it plainly
    // and falls back to an exponent.
    if (p <= 308) {
      EXPECT_EQ(large.substr(0, 15), "1.7976931348623") << p;
      EXPECT_EQ(large.substr(large.size() - 5), "E+308") << p;
    } else {
      EXPECT_EQ(large.substr(0, 14), "17976931348623") << p;  // plain: 309 integer digits
      EXPECT_EQ(large.size(), 309u) << p;                     // the digit steps run out of fraction
    }
    const string small = Significant(kMinSubnormal, p);
    // Plain notation needs 323 zeros before the first digit, more than precision 300 allows but
    // well within 1000.
    if (p < 500) {
      EXPECT_EQ(small.substr(small.size() - 5), "E-324") << p;
    } else {
      // The 327 characters are "0.", 323 zeros and the first two digits of 4.94E-324.
      EXPECT_EQ(small.substr(0, 327), "0." + string(323, '0') + "49") << p;
    }
  }
  // 309 is the smallest precision that shows this value without an exponent.
  EXPECT_EQ(Significant(kMaxDouble, 309).size(), 309u);
}

TEST_F(DigitRendering, NonFiniteValuesWriteNothing) {
  // Infinity and NaN get no substitute word. An empty result does not prove such a value, though:
  // Fixed also gives an empty text for 0.3 with no decimals and no leading zero.
  EXPECT_EQ(Significant(kInfinity, 15), "");
  EXPECT_EQ(Significant(-kInfinity, 15), "");
  EXPECT_EQ(Significant(kNaN, 15), "");
  EXPECT_EQ(Fixed(kInfinity, 2), "");
  EXPECT_EQ(Fixed(kNaN, 2), "");
}

struct FixedCase {
  double value;
  int32_t decimals;
  uint8_t leadingZero;
  // Cap on significant digits; integer places beyond it are filled with zeros, so 123456789 with a
  // cap of 7 shows 123456800.
  int32_t maximum;
  const char* text;
};

TEST_F(DigitRendering, FixedDecimals) {
  // Rounding can change the shape of the text. 99.995 carries into a new integer digit and gives
  // 100.00, and -0.001 rounds to zero at two decimals and loses its sign. Without a leading zero,
  // 0.3 at no decimals leaves nothing to write, while 0.7 rounds up to a real 1 that is kept.
  const FixedCase cases[] = {
      {1234.5678, 2, 1, 15, "1234.57"},
      {1234.5678, 2, 0, 15, "1234.57"},
      {0.5, 2, 1, 15, "0.50"},
      {0.5, 2, 0, 15, ".50"},
      {0.005, 2, 1, 15, "0.01"},
      {-0.001, 2, 1, 15, "0.00"},
      {0.3, 0, 1, 15, "0"},
      {0.3, 0, 0, 15, ""},
      {0.7, 0, 1, 15, "1"},
      {0.7, 0, 0, 15, "1"},
      {-1.5, 0, 1, 15, "-2"},
      {99.995, 2, 1, 15, "100.00"},
      {1.2345678901234568e17, 2, 1, 15, "123456789012346000.00"},
      {0.0, 3, 1, 15, "0.000"},
      {-0.0, 1, 1, 15, "0.0"},
      {-0.5, 1, 1, 15, "-0.5"},
      {1234.5, 3, 1, 7, "1234.500"},
      {123456789.0, 2, 1, 7, "123456800.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.decimals, c.leadingZero, c.maximum), c.text)
        << c.value << " d " << c.decimals;
  }
}

// Below 1 the first significant digit is a decimal: with decimals at or
// above the digit cap the rounding lands on the last shown decimal.
TEST_F(DigitRendering, FixedBelowOneRoundsAtTheLastShownDecimal) {
  EXPECT_EQ(Fixed(static_cast<double>(0.5f), 7, 1, 7), "0.5000000");
  EXPECT_EQ(Fixed(1.0 / 3.0, 15, 1, 15), "0.333333333333333");
  EXPECT_EQ(Fixed(2.0 / 3.0, 15, 1, 15), "0.666666666666667");
  // The cap of 15 ends the digits at the rounded 7; the remaining five of the 20 decimals are
  // zeros.
  EXPECT_EQ(Fixed(2.0 / 3.0, 20, 1, 15), "0.66666666666666700000");
  EXPECT_EQ(Fixed(0.25, 7, 0, 7), ".2500000");
  // Decimals below the cap round as before.
  EXPECT_EQ(Fixed(1.0 / 3.0, 5, 1, 15), "0.33333");
  EXPECT_EQ(Fixed(0.9999999, 7, 1, 7), "0.9999999");
  // Eight nines round up at the seventh decimal and the carry runs through to the integer digit;
  // the seven nines above fit exactly and stay.
  EXPECT_EQ(Fixed(0.99999999, 7, 1, 7), "1.0000000");
}

TEST_F(DigitRendering, FixedRendersHugeValuesAndDecimalsInFull) {
  const string max = Fixed(kMaxDouble, 2);
  // 309 integer digits, then the separator and two decimals.
  ASSERT_EQ(max.size(), 309u + 3u);
  EXPECT_EQ(max.substr(0, 16), "1797693134862350");  // 15 digits rounded, then zeros
  // The cap leaves 15 real digits, so 309 - 15 = 294 integer places are zeros.
  EXPECT_EQ(max.substr(15), string(294, '0') + ".00");
  // The sign plus 309 digits: with no decimals no separator is written.
  EXPECT_EQ(Fixed(-kMaxDouble, 0).size(), 310u);

  const string many = Fixed(0.125, 1000);
  ASSERT_EQ(many.size(), 1002u);
  EXPECT_EQ(many, "0.125" + string(997, '0'));
  const string both = Fixed(-1e300, 300, 1, 15);
  // Sign, 301 integer digits, separator and 300 decimals, in that order.
  ASSERT_EQ(both.size(), 1u + 301u + 1u + 300u);
  EXPECT_EQ(both.substr(0, 2), "-1");
  EXPECT_EQ(Fixed(1.5, 0, 1, 15), "2");
}

TEST_F(DigitRendering, FixedReplacesTheText) {
  EXPECT_EQ(Rendered(
                [](NumrtHostString* t) {
                  AppendFixed(-1.5, 0, 15, 1, '.', reinterpret_cast<HostString*>(t),
                              kPortableSteps);
                },
                u"old"),
            "-2");
}

TEST_F(DigitRendering, Integers) {
  // The minimum counts digits only, so the sign comes on top of the two places.
  EXPECT_EQ(Integer(-5, 1, 2), "-05");
  EXPECT_EQ(Integer(5, 1, 2), "+05");
  EXPECT_EQ(Integer(123, 0, 2), "123");
  // Zero is a case of its own: it gets neither the plus sign nor the padding to two digits.
  EXPECT_EQ(Integer(0, 1, 2), "0");
  // The magnitude of INT64_MIN does not fit in an int64_t, so simply negating the value would
  // overflow.
  EXPECT_EQ(Integer(INT64_MIN, 0, 0), "-9223372036854775808");
  EXPECT_EQ(Integer(INT64_MAX, 1, 0), "+9223372036854775807");
  EXPECT_EQ(Integer(42, 0, 6), "000042");
  // Appending after "E" is how an exponent is written: sign, then digits padded to the minimum.
  EXPECT_EQ(
      Rendered(
          [](NumrtHostString* t) { AppendInteger(-7, 0, 3, reinterpret_cast<HostString*>(t)); },
          u"E"),
      "E-007");
}

TEST_F(DigitRendering, Currency) {
  EXPECT_EQ(Currency(15000), "1.5");
  // When all four decimals are zero the separator is dropped with them, but zeros of the integer
  // part stay, as in the 10 below.
  EXPECT_EQ(Currency(10000), "1");
  EXPECT_EQ(Currency(100000), "10");
  EXPECT_EQ(Currency(1), "0.0001");
  EXPECT_EQ(Currency(1, 0), ".0001");
  EXPECT_EQ(Currency(-5000), "-0.5");
  EXPECT_EQ(Currency(-5000, 0), "-.5");
  EXPECT_EQ(Currency(0), "0");
  // Zero keeps its digit even without a leading zero, since the text would otherwise be empty.
  EXPECT_EQ(Currency(0, 0), "0");
  EXPECT_EQ(Currency(123456789), "12345.6789");
  EXPECT_EQ(Currency(INT64_MAX), "922337203685477.5807");
  EXPECT_EQ(Currency(INT64_MIN), "-922337203685477.5808");
  EXPECT_EQ(Currency(15000, 1, ','), "1,5");
}

// A separator outside 7-bit ASCII reaches the text as its whole code unit,
// and the trimming still recognises it.
TEST_F(DigitRendering, SeparatorsOutsideAsciiTravelWhole) {
  constexpr uint16_t kArabicDecimal = 0x066B;
  // This one fits in a byte but lies above 0x7F, so it tells a 7-bit limit from an 8-bit one.
  constexpr uint16_t kMiddleDot = 0x00B7;
  auto significant = [&](double v, uint16_t sep) {
    return Rendered16([&](NumrtHostString* t) {
      AppendSignificant(v, 15, sep, reinterpret_cast<HostString*>(t), 1, kPortableSteps);
    });
  };
  EXPECT_EQ(significant(1.5, kArabicDecimal), u"1\u066B5");
  EXPECT_EQ(significant(0.00001, kArabicDecimal), u"0\u066B00001");
  // A whole number must lose its separator too, which works only if the trimming compares the full
  // code unit.
  EXPECT_EQ(significant(2.0, kArabicDecimal), u"2");
  EXPECT_EQ(Rendered16([&](NumrtHostString* t) {
              AppendFixed(0.5, 2, 15, 1, kMiddleDot, reinterpret_cast<HostString*>(t),
                          kPortableSteps);
            }),
            u"0\u00B750");
  auto currency = [&](int64_t raw) {
    return Rendered16([&](NumrtHostString* t) {
      AppendCurrency(&raw, reinterpret_cast<HostString*>(t), kArabicDecimal, 1);
    });
  };
  EXPECT_EQ(currency(15000), u"1\u066B5");
  EXPECT_EQ(currency(20000), u"2");
}

TEST_F(DigitRendering, TextEdits) {
  NumrtHostString* raw = host_.NewString(std::u16string_view(u"1.500"));
  HostString* t = reinterpret_cast<HostString*>(raw);
  bool dropped = false;
  // Trimming stops at the first character that is not a zero, so the 5 and the separator before it
  // survive.
  EXPECT_TRUE(TextTrimZeros(t, '.'));
  EXPECT_EQ(ReferenceHost::Utf8(raw), "1.5");
  // The return value reports whether the edit succeeded; whether a character was removed is told
  // apart through dropped.
  EXPECT_TRUE(TextDropLast(t, '5', &dropped));
  EXPECT_TRUE(dropped);
  // The text is now "1.", and a separator left at the end is removed as well.
  EXPECT_TRUE(TextTrimZeros(t, '.'));
  EXPECT_EQ(ReferenceHost::Utf8(raw), "1");
  EXPECT_TRUE(TextDropLast(t, '1', &dropped));
  EXPECT_TRUE(dropped);
  // The text is empty by now: a missing match is still a success, only with dropped set to false.
  EXPECT_TRUE(TextDropLast(t, '1', &dropped));
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(TextDropLast(t, 0, &dropped));
  EXPECT_FALSE(dropped);  // an empty text has no last character
  InsertChar(t, 'b', 0);
  PrependChar(t, 'a');
  AppendChar(t, 'c');
  // Position 3 equals the length of "abc", so an insertion at the very end is allowed.
  InsertChar(t, 0x20AC, 3);
  EXPECT_EQ(ReferenceHost::Text(raw), u"abc\u20AC");
  raw->methods->Release(raw);
}

TEST_F(DigitRendering, MantissaSteps) {
  double v = 1.25;
  int32_t e = 0;
  RoundMantissa(&v, &e, 1);  // + 0.5
  EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(1.75));
  v = 9.96;
  RoundMantissa(&v, &e, 2);  // + 0.05 reaches 10: renormalised
  EXPECT_EQ(e, 1);
  // 9.96 + 0.05 passes 10, so the mantissa is scaled back below 10 and the exponent rises by one.
  // The bits are compared because multiplying by 0.1 can differ from dividing by 10 in the last
  // bit.
  EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>((9.96 + 0.05) * 0.1));
  v = 3.0;
  RoundMantissa(&v, &e, int64_t{1} << 40);  // r underflows to 0 long before
  EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(3.0));
  v = 7.25;
  // The integer part is taken as the digit and the rest is scaled for the next one: (7.25 - 7) *
  // 10 = 2.5.
  EXPECT_EQ(TakeDigit(&v), 7u);
  EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(2.5));
}

// The rounding constants come from a table; every entry must be the product
// the plain loop forms, up to and past the point where it reaches +0.
TEST_F(DigitRendering, HalfUnitsAreTheLoopsProducts) {
  double r = 5.0;
  // 5 * 0.1^k falls below the smallest subnormal soon after k = 324, so 340 entries also cover the
  // zeros behind it.
  for (int64_t k = 0; k < 340; ++k) {
    ASSERT_EQ(std::bit_cast<uint64_t>(HalfUnitAt(k)), std::bit_cast<uint64_t>(r)) << "k=" << k;
    r = r * 0.1;
  }
  // Positions below 0 give the first entry, and positions far past the table give +0, so an index
  // needs no range check by the caller.
  EXPECT_EQ(std::bit_cast<uint64_t>(HalfUnitAt(-3)), std::bit_cast<uint64_t>(5.0));
  EXPECT_EQ(std::bit_cast<uint64_t>(HalfUnitAt(int64_t{1} << 40)), 0u);
}

// The digit steps against the integer round trip: the build's TakeDigit and,
// where the processor has it, the rounding instruction's step, on the
// values where truncation could slip (integers and their neighbours,
// halves, tiny values, the ends of the 32-bit range and beyond it) and a
// spread over the digit range.
TEST_F(DigitRendering, DigitStepsMatchTheIntegerRoundTrip) {
  std::vector<double> values = {0.0,  5e-324, 1e-300, 0.5,          1.0,          2.5,
                                3.5,  9.5,    10.0,   4294967295.0, 4294967295.5, 4294967296.0,
                                1e19, -0.0,   -0.5,   -1.0,         -7.0};
  for (double k = 0.0; k <= 16.0; k += 1.0) {
    // For k = 0 this neighbour is a tiny negative value, which must truncate to 0 like the
    // positive one.
    values.push_back(std::nextafter(k, -1.0));
    values.push_back(k);
    values.push_back(std::nextafter(k, 20.0));
    values.push_back(k + 0.5);
    values.push_back(std::nextafter(k + 0.5, -1.0));
  }
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> spread(0.0, 10.0);
  for (int i = 0; i < 20000; ++i) values.push_back(spread(rng));
  for (const double x : values) {
    const uint32_t expected = TruncateToUint32(x);
    // This mirrors the digit step exactly: subtract the truncated digit, then multiply by 10. A
    // difference in the last bit here would spread into later digits, so the tests compare bits.
    const uint64_t next = std::bit_cast<uint64_t>((x - static_cast<double>(expected)) * 10.0);
    double v = x;
    ASSERT_EQ(TakeDigit(&v), expected) << x;
    ASSERT_EQ(std::bit_cast<uint64_t>(v), next) << x;
#if NUMRT_DIGIT_ROUNDING_CHOICE
    if (ProcessorHasDigitRounding()) {
      double r = x;
      ASSERT_EQ(TakeDigitRounding(&r), expected) << x;
      ASSERT_EQ(std::bit_cast<uint64_t>(r), next) << x;
    }
#endif
  }
}

// The renderers give the same text with and without the rounding
// instruction, in every notation and past the 32 digits the significant
// renderer keeps from its first pass.
TEST_F(DigitRendering, RoundingInstructionRendersTheSameDigits) {
  if (!ProcessorHasDigitRounding()) GTEST_SKIP() << "no rounding instruction on this processor";
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int i = 0; i < 4000; ++i) {
    // The power is a whole number from -30 to 29, so the values fall on both sides of the switch
    // to exponents, with either sign.
    const double x = mantissa(rng) * std::pow(10.0, std::floor(exponent(rng)));
    for (const int32_t p : {1, 7, 15, 40}) {
      const auto significant = [&](bool rounding) {
        return Rendered([&](NumrtHostString* t) { AppendSignificant(x, p, '.', t, 1, rounding); });
      };
      ASSERT_EQ(significant(true), significant(false)) << x << " p=" << p;
    }
    for (const int32_t d : {0, 2, 10, 60}) {
      const auto fixed = [&](bool rounding) {
        return Rendered([&](NumrtHostString* t) { AppendFixed(x, d, 15, 1, '.', t, rounding); });
      };
      ASSERT_EQ(fixed(true), fixed(false)) << x << " d=" << d;
    }
  }
}

// A host that refuses a hand-over of digit text ends the rendering there:
// the text keeps what it took, and the digits that follow are dropped
// without overrunning the staging area (the 301 integer digits of 10^300
// fill it twice over before the loop looks at the refusal).
TEST_F(DigitRendering, RefusedHandOverDropsTheRestSafely) {
  using refhost::FailureSchedule;
  using refhost::FailureStyle;
  using refhost::HostCall;
  using refhost::HostCallBit;
  auto render = [&] {
    return Rendered([&](NumrtHostString* t) {
      AppendFixed(1e300, 2, 15, 1, '.', reinterpret_cast<HostString*>(t), kPortableSteps);
    });
  };
  const string full = render();
  // 301 integer digits, the separator and two decimals.
  ASSERT_EQ(full.size(), 304u);
  for (int64_t failAt : {1, 2}) {
    // Only text edits are counted and refused, from the failAt-th on; other host calls go through.
    host_.Arm(FailureSchedule{failAt, true, FailureStyle::kStatusNullOut,
                              HostCallBit(HostCall::kTextEdit)});
    // The digits travel in blocks of 128: refusing the first leaves the text empty, refusing the
    // second leaves exactly one block.
    EXPECT_EQ(render(), failAt == 1 ? string() : full.substr(0, 128))
        << "failing from edit " << failAt;
    // Without this check the loop could pass although no edit was ever refused.
    EXPECT_GT(host_.injectedFailures, 0);
  }
  host_.Arm(FailureSchedule{});
}

}  // namespace
}  // namespace numrt::testing
