// The general parser against the plain Double steps of its grammar, over
// integer parts long enough to run past 2^53 (where the steps start to
// round) and long fractions, in all three bases: the bits must be those of
// one multiplication and one addition per integer digit, and of
// value + digit * weight, weight * 0.1 per fraction digit.
#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "text_test_support.h"

namespace numrt::testing {
namespace {

struct Steps {
  double value = 0.0;
  bool overflow = false;
};

// The grammar's arithmetic written out step by step.
Steps Reference(const std::u16string& digits, size_t fractionFrom, int base, bool negative) {
  Steps s;
  double weight = 0.1;
  for (size_t i = 0; i < digits.size(); ++i) {
    const char16_t c = digits[i];
    const double d = c <= '9' ? c - '0' : c - 'A' + 10;
    if (i >= fractionFrom) {
      s.value = s.value + d * weight;
      weight = weight * 0.1;
    } else {
      s.value = static_cast<double>(base) * s.value + d;
      if ((std::bit_cast<uint64_t>(s.value) & 0x7FF0000000000000u) == 0x7FF0000000000000u) {
        s.overflow = true;
        return s;
      }
    }
  }
  if (negative) s.value = -s.value;
  return s;
}

class DigitSteps : public TextSlotTest {};

TEST_F(DigitSteps, LongDecimalIntegerAndFractionPartsGiveTheStepBits) {
  std::mt19937 rng(12);
  for (int round = 0; round < 3000; ++round) {
    const size_t integerDigits = 1 + rng() % 40;
    const size_t fractionDigits = rng() % 3 == 0 ? 0 : rng() % 30;
    std::u16string digits;
    // A first digit of 9 or 1 often, to cross 2^49 and 2^53 at every length.
    for (size_t i = 0; i < integerDigits + fractionDigits; ++i) {
      digits.push_back(
          static_cast<char16_t>('0' + (i == 0 ? (rng() % 2 ? 9 : 1 + rng() % 9) : rng() % 10)));
    }
    const bool negative = rng() % 4 == 0;
    std::u16string text = negative ? u"-" : u"";
    text += digits.substr(0, integerDigits);
    if (fractionDigits > 0) text += u"." + digits.substr(integerDigits);
    const Steps expected = Reference(digits, integerDigits, 10, negative);
    const Outcome o = Wide(text, kD);
    EXPECT_EQ(o.bits, std::bit_cast<uint64_t>(expected.value))
        << std::string(text.begin(), text.end());
    EXPECT_TRUE(o.errors.empty());
  }
}

TEST_F(DigitSteps, EveryIntegerLengthAroundTheExactLimit) {
  // All nines and 2^49 - 1, 2^49, 2^53 + 1 and their neighbours written out.
  const char16_t* texts[] = {u"562949953421311",   u"562949953421312",
                             u"562949953421313",   u"5629499534213119",
                             u"9007199254740993",  u"9007199254740995",
                             u"18014398509481987", u"123456789012345678901234567"};
  for (const char16_t* t : texts) {
    const std::u16string text(t);
    const Outcome o = Wide(text, kD);
    EXPECT_EQ(o.bits, std::bit_cast<uint64_t>(Reference(text, text.size(), 10, false).value))
        << std::string(text.begin(), text.end());
  }
  std::u16string nines;
  for (int length = 1; length <= 330; ++length) {
    nines.push_back(u'9');
    const Steps expected = Reference(nines, nines.size(), 10, false);
    const Outcome o = Wide(nines, kD);
    if (expected.overflow) {
      EXPECT_EQ(o.bits, 0u) << length;
      EXPECT_EQ(o.errors, std::vector<int32_t>{6}) << length;
    } else {
      EXPECT_EQ(o.bits, std::bit_cast<uint64_t>(expected.value)) << length;
    }
  }
}

TEST_F(DigitSteps, HexadecimalAndOctalDigitsGiveTheStepBits) {
  // Long hexadecimal and octal texts exceed 4294967295 and are refused;
  // within that range the value is exact either way, so the prefix and the
  // two's-complement reading are checked on values near the limit.
  struct Case {
    const char16_t* text;
    double value;
  } cases[] = {{u"&HFFFFFFFF", -1.0},
               {u"&H7FFFFFFF", 2147483647.0},
               {u"&o37777777777", -1.0},
               {u"&H0000000000000000000000001", 1.0},
               {u"&o00000000000000000000000000017", 15.0}};
  for (const Case& c : cases) {
    const Outcome o = Wide(c.text, kD);
    EXPECT_EQ(o.bits, std::bit_cast<uint64_t>(c.value));
    EXPECT_TRUE(o.errors.empty());
  }
  // Above the 32-bit range: invalid (13), after the whole body was read.
  EXPECT_EQ(Wide(u"&H123456789ABCDEF0123", kD).errors, std::vector<int32_t>{13});
  EXPECT_EQ(Wide(u"&o1234567012345670123456701234567", kD).errors, std::vector<int32_t>{13});
}

}  // namespace
}  // namespace numrt::testing
