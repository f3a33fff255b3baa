// Text to number through the table: slots 23, 24, 64 and 80, under the
// default separators and under other locales.
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "text_test_support.h"

namespace numrt::testing {
namespace {

constexpr uint64_t kInfinityBits = 0x7FF0000000000000u;

struct DoubleCase {
  std::u16string_view text;
  double value;   // stored in every case (0 after an error)
  int32_t error;  // 0: none
};

class TextToNumber : public TextSlotTest {
 protected:
  void ExpectDoubles(const DoubleCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const auto& c = cases[i];
      const Outcome o = Wide(c.text, kD);
      const std::string shown(c.text.begin(), c.text.end());
      EXPECT_EQ(o.bits, Bits(c.value)) << "[" << shown << "] gave " << DoubleFromBits(o.bits);
      if (c.error == 0) {
        EXPECT_TRUE(o.errors.empty()) << "[" << shown << "]";
        EXPECT_EQ(IsNumber(c.text), -1) << "[" << shown << "]";
      } else {
        EXPECT_EQ(o.errors, std::vector<int32_t>{c.error}) << "[" << shown << "]";
        EXPECT_EQ(IsNumber(c.text), 0) << "[" << shown << "]";
      }
    }
  }
};

// Decimal digits in fraction mode add digit * weight with the weight taken
// down by 0.1 each time; these are the sums the steps produce.
const double kOnePointTwoThree = (1.0 + 2.0 * 0.1) + 3.0 * (0.1 * 0.1);

TEST_F(TextToNumber, DecimalGrammarWithDefaultSeparators) {
  const DoubleCase cases[] = {
      {u"  12.5 ", 12.5, 0},
      {u"12 5", 0.0, 13},
      {u"- 5", 0.0, 13},
      {u"1,234.5", 1234.5, 0},
      {u"1,2,3", 123.0, 0},
      {u",5", 0.0, 13},
      {u"-,5", -5.0, 0},
      {u"1.2.3", kOnePointTwoThree, 0},
      {u"1.2,3", kOnePointTwoThree, 0},
      {u"5.", 5.0, 0},
      {u".", 0.0, 13},
      {u".5", 0.5, 0},
      {u"$12", 12.0, 0},
      {u"12$", 12.0, 0},
      {u" $12", 0.0, 13},
      {u"-$12", 0.0, 13},
      {u"12-", -12.0, 0},
      {u"+12-", 0.0, 13},
      {u"-12-", 0.0, 13},
      {u"12+", 12.0, 0},
      {u"12-  ", 0.0, 13},  // the trailing sign must be the last character
      {u"\t\r\n 7 \n", 7.0, 0},
      {u"", 0.0, 13},
      {u"   ", 0.0, 13},
      {u"-", 0.0, 13},
      {u"$", 0.0, 13},
      {u"1x", 0.0, 13},
      {u"0", 0.0, 0},
      {u"-0", -0.0, 0},
  };
  ExpectDoubles(cases, std::size(cases));
}

TEST_F(TextToNumber, HexadecimalAndOctal) {
  const DoubleCase cases[] = {
      {u"&hFF", 255.0, 0},
      {u"&Hff", 255.0, 0},
      {u"&HFFFFFFFF", -1.0, 0},
      {u"&H80000000", -2147483648.0, 0},
      {u"&H7FFFFFFF", 2147483647.0, 0},
      {u"&h100000000", 0.0, 13},
      {u"&o17", 15.0, 0},
      {u"&17", 15.0, 0},
      {u"&o19", 17.0, 0},  // 8 and 9 pass as octal digits
      {u"&h1.5", 0.0, 13},
      {u"&o1,0", 0.0, 13},
      {u"&hFF-", -255.0, 0},
      {u"&", 0.0, 13},
      {u"&h", 0.0, 13},
      {u"&hG", 0.0, 13},
  };
  ExpectDoubles(cases, std::size(cases));
}

// Powers of ten come from the power entry, through the logarithm, so most
// are not exact.
TEST_F(TextToNumber, Exponents) {
  const DoubleCase cases[] = {
      {u"&o1E2", 99.99999999999996, 0},
      {u"1E3", 1000.0000000000001, 0},
      {u"1d-2", 0.010000000000000004, 0},
      {u"1E+", 1.0, 0},
      {u"1e0", 1.0, 0},
      {u"1E 3", 0.0, 6},  // the exponent text " 3": no digits, then a non-blank
      {u"1E- ", 1.0, 0},  // a sign without digits reads as 0
      {u"1E3  ", 1000.0000000000001, 0},
      {u"1E", 0.0, 6},
      {u"1E5x", 0.0, 6},
      // The exponent text is read up to a NUL: what follows it is not looked at.
      {std::u16string_view(u"1E3\0x", 5), 1000.0000000000001, 0},
      // The exponent range is -324..308, both ends accepted: 10^-324 comes
      // back from the power entry as 0.
      {u"1E308", 9.999999999998894e+307, 0},
      {u"1E309", 0.0, 6},
      {u"1E-324", 0.0, 0},
      {u"1E-325", 0.0, 6},
      {u"E5", 0.0, 13},
      {u"-E5", 0.0, 13},
      {u"0E308", 0.0, 0},
  };
  ExpectDoubles(cases, std::size(cases));
}

// The exponent accumulates modulo 2^32 and the range test sees the wrapped
// value: 4294967297 reads as 1, 4294967296 + 309 as 309.
TEST_F(TextToNumber, ExponentsWrapModulo2To32) {
  const Outcome one = Wide(u"1E1", kD);
  EXPECT_EQ(Wide(u"1E4294967297", kD).bits, one.bits);
  EXPECT_EQ(Wide(u"1E-4294967295", kD).bits, one.bits);
  EXPECT_EQ(Wide(u"1E4294967605", kD).errors, std::vector<int32_t>{6});
  // 10^20 - 1 wraps to 1661992959, far above 308.
  EXPECT_EQ(Wide(u"2E99999999999999999999", kD).errors, std::vector<int32_t>{6});
}

TEST_F(TextToNumber, ExponentOverflowingToInfinity) {
  const Outcome o = Wide(u"10E308", kD);
  EXPECT_EQ(o.bits, kInfinityBits);
  EXPECT_EQ(o.errors, std::vector<int32_t>{6});
  EXPECT_EQ(IsNumber(u"10E308"), -1);
  EXPECT_EQ(Narrow(u"10E308", kL).errors, std::vector<int32_t>{6});
  EXPECT_EQ(Narrow(u"10E308", kS).errors, std::vector<int32_t>{6});
}

TEST_F(TextToNumber, IntegerPartOverflowingToInfinity) {
  const std::u16string huge(400, u'9');
  const Outcome o = Wide(huge, kD);
  EXPECT_EQ(o.bits, 0u);
  EXPECT_EQ(o.errors, std::vector<int32_t>{6});
  EXPECT_EQ(IsNumber(huge), 0);
  // 309 digits still fit below the largest Double.
  const Outcome fits = Wide(std::u16string(308, u'9'), kD);
  EXPECT_TRUE(fits.errors.empty());
}

TEST_F(TextToNumber, LongAndSingleResults) {
  struct NarrowCase {
    std::u16string_view text;
    uint32_t type;
    uint32_t bits;
    int32_t error;
  };
  const NarrowCase cases[] = {
      {u"2.5", kL, 3, 0},
      {u"2.4", kL, 2, 0},
      {u"-2.7", kL, static_cast<uint32_t>(-2), 0},
      {u"-2.5", kL, static_cast<uint32_t>(-2), 0},
      {u"2147483647", kL, 2147483647u, 0},
      {u"-2147483648", kL, 0x80000000u, 0},
      {u"2147483647.4", kL, 0, 6},
      {u"-2147483649", kL, 0, 6},
      {u"&HFFFFFFFF", kL, 0xFFFFFFFFu, 0},
      {u"abc", kL, 0, 13},
      {u"1.5", kS, Bits(1.5f), 0},
      {u"0.1", kS, Bits(0.1f), 0},
      {u"1E39", kS, Bits(std::numeric_limits<float>::infinity()), 6},
      {u"-1E39", kS, Bits(-std::numeric_limits<float>::infinity()), 6},
      {u"x", kS, 0, 13},
      {u"5", kD, 0, 0},  // not a narrow type: nothing parsed, 0 returned
  };
  for (const auto& c : cases) {
    const Outcome o = Narrow(c.text, c.type);
    const std::string shown(c.text.begin(), c.text.end());
    EXPECT_EQ(static_cast<uint32_t>(o.bits), c.bits) << shown;
    if (c.error == 0) {
      EXPECT_TRUE(o.errors.empty()) << shown;
    } else {
      EXPECT_EQ(o.errors, std::vector<int32_t>{c.error}) << shown;
    }
  }
}

TEST_F(TextToNumber, NullTextAndOtherResultTypes) {
  uint64_t out = 0x1122334455667788u;
  Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(inst(), nullptr, kD, &out);
  EXPECT_EQ(out, 0x1122334455667788u);
  EXPECT_EQ(Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(inst(), nullptr, kL),
            0);
  EXPECT_EQ(Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(inst(), nullptr), 0);
  EXPECT_EQ(host_.errors, (std::vector<int32_t>{13, 13}));

  const Outcome o = Wide(u"5", kL, 0x1122334455667788u);
  EXPECT_EQ(o.bits, 0x1122334455667788u);
  EXPECT_TRUE(o.errors.empty());
}

TEST_F(TextToNumber, CommaDecimalLocale) {
  host_.locale.decimalSeparator = u",";
  host_.locale.thousandsSeparator = u".";
  const DoubleCase cases[] = {
      {u"1.234,5", 1234.5, 0},
      {u"1,5", 1.5, 0},
      {u".5", 0.0, 13},  // a grouping separator in front
      {u"1.5", 15.0, 0},
  };
  ExpectDoubles(cases, std::size(cases));
}

TEST_F(TextToNumber, BothSeparatorsTheSame) {
  host_.locale.decimalSeparator = u".";
  host_.locale.thousandsSeparator = u".";
  const DoubleCase cases[] = {
      {u"1.5", 1.5, 0},
      {u"1.2.3", 0.0, 13},
      {u".5", 0.0, 13},
  };
  ExpectDoubles(cases, std::size(cases));
}

TEST_F(TextToNumber, BlankGroupingSeparator) {
  host_.locale.thousandsSeparator = u" ";
  const DoubleCase cases[] = {
      {u"1 234", 1234.0, 0}, {u"12 ", 12.0, 0},   {u"1 2 3 ", 123.0, 0},
      {u" 12", 12.0, 0},  // leading blanks are skipped before the grouping test
      {u"12\t", 12.0, 0},    {u"12\t3", 0.0, 13},
  };
  ExpectDoubles(cases, std::size(cases));
}

TEST_F(TextToNumber, LongAndEmptySeparatorTexts) {
  host_.locale.decimalSeparator = u",.";  // cut to ","
  host_.locale.thousandsSeparator = u"";  // default ","
  const DoubleCase cases[] = {{u"1,5", 1.5, 0}, {u"1.5", 0.0, 13}};
  ExpectDoubles(cases, std::size(cases));
  host_.locale.decimalSeparator.reset();  // the host writes no text
  const DoubleCase defaults[] = {{u"1.5", 1.5, 0}, {u"1,000", 1000.0, 0}};
  ExpectDoubles(defaults, std::size(defaults));
}

TEST_F(TextToNumber, SeparatorsOutsideAscii) {
  host_.locale.decimalSeparator = u"\u066B";    // Arabic decimal separator
  host_.locale.thousandsSeparator = u"\u066C";  // Arabic thousands separator
  const DoubleCase cases[] = {
      {u"1\u066C234\u066B5", 1234.5, 0},
      {u"1k5", 0.0, 13},  // 0x6B, the separator's low byte, is not the separator
      {u"1.5", 0.0, 13},
  };
  ExpectDoubles(cases, std::size(cases));
}

TEST_F(TextToNumber, MissingLocaleIsAnOverflow) {
  host_.fail.createObject = true;
  const Outcome o = Wide(u"1.5", kD);
  EXPECT_EQ(o.bits, 0u);
  EXPECT_EQ(o.errors, std::vector<int32_t>{6});
  EXPECT_EQ(IsNumber(u"1"), 0);
  EXPECT_EQ(host_.createObjectCalls, 2);  // tried again by the next operation
  host_.fail.createObject = false;
  EXPECT_EQ(Wide(u"1.5", kD).bits, Bits(1.5));

  ReferenceHost other;
  other.fail.getLocaleInfo = true;
  refhost::Instance second(other, &_libConstructor);
  NumrtHostString* s = other.NewString(std::u16string_view(u"2"));
  double out = 7.0;
  second.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(second.get(), s, kD, &out);
  EXPECT_EQ(Bits(out), Bits(0.0));
  EXPECT_EQ(other.errors, std::vector<int32_t>{6});
  s->methods->Release(s);
  EXPECT_EQ(other.LiveObjects(refhost::ObjectKind::kString), 0);
}

TEST_F(TextToNumber, IsDigitOfBase) {
  auto digit = Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE);
  EXPECT_EQ(digit(inst(), 'F', 16), 1);
  EXPECT_EQ(digit(inst(), 'f', 16), 1);
  EXPECT_EQ(digit(inst(), 'F', 10), 0);
  EXPECT_EQ(digit(inst(), '9', 8), 1);
  EXPECT_EQ(digit(inst(), 'G', 16), 0);
  EXPECT_EQ(digit(inst(), '0', 2), 1);
  EXPECT_EQ(digit(inst(), 0x10030, 10), 1);  // only the low 16 bits count
  EXPECT_EQ(digit(inst(), 0xFF10, 10), 0);   // a full-width digit is not a digit
  EXPECT_EQ(digit(inst(), 0x0130, 10), 0);   // nor is a code unit whose low byte is '0'
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
