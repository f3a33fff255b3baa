// The formatting engine: fixed-decimal renderings of the four numeric types,
// grouping, the percent scaling, the exact Currency path, long renderings,
// non-finite values and separators outside 7-bit ASCII.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "format/format_test_support.h"
#include "format/number_formatting.h"

namespace numrt::testing {
namespace {

constexpr int64_t kCurrencyMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kCurrencyMin = std::numeric_limits<int64_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargest = 1.7976931348623157e308;  // 0x7FEFFFFFFFFFFFFF

std::string Zeros(size_t n) { return std::string(n, '0'); }

class EngineTest : public FormatTest {
 protected:
  NumrtOperandWord Operand(uint32_t type, double value) {
    switch (type) {
      case kLongType: return ops_.Long(static_cast<int32_t>(value));
      case kSingleType: return ops_.Single(static_cast<float>(value));
      case kDoubleType: return ops_.Double(value);
      default: return ops_.Currency(std::llround(value * 10000.0));
    }
  }
};

struct EngineCase {
  uint32_t type;
  double value;  // a Currency value is given as its number, converted exactly
  int32_t decimals;
  int32_t leadingZero;
  int32_t grouping;
  int32_t percent;
  const char* text;
};

// The layout rules, with "." and "," as separators.
TEST_F(EngineTest, RendersTheLayoutOfEachType) {
  const EngineCase cases[] = {
      {kLongType, 1234567, 2, -1, -1, 0, "1,234,567.00"},
      {kLongType, -1234, 0, -1, -1, 0, "-1,234"},
      {kLongType, 0, 2, -1, -1, 0, "0.00"},
      {kLongType, 0, 0, -1, -1, 0, "0"},
      {kLongType, -2147483648.0, 1, -1, -1, 0, "-2,147,483,648.0"},
      {kDoubleType, 1234.5678, 2, -1, -1, 0, "1,234.57"},
      {kDoubleType, -0.5, 1, -1, -1, 0, "-0.5"},
      {kDoubleType, -0.004, 2, -1, -1, 0, "0.00"},
      {kDoubleType, -0.0, 2, -1, -1, 0, "0.00"},
      {kDoubleType, 4.9406564584124654e-324, 2, -1, -1, 0, "0.00"},
      {kDoubleType, 1.2345678901234568e17, 2, -1, -1, 0, "123,456,789,012,346,000.00"},
      {kDoubleType, 999.995, 2, -1, -1, 0, "1,000.00"},
      {kSingleType, 1234.5678, 2, -1, -1, 0, "1,234.57"},
      {kSingleType, 123456789, 2, -1, -1, 0, "123,456,800.00"},
      {kSingleType, -0.5, 1, -1, -1, 0, "-0.5"},
      {kCurrencyType, 1234.5678, 2, -1, -1, 0, "1,234.57"},
      {kCurrencyType, 1234.5678, 6, -1, -1, 0, "1,234.567800"},
      {kCurrencyType, 1234.5678, 4, -1, -1, 0, "1,234.5678"},
      {kCurrencyType, 1234.5678, 0, -1, -1, 0, "1,235"},
      {kCurrencyType, -0.5, 1, -1, -1, 0, "-0.5"},
      {kCurrencyType, -0.3, 0, -1, -1, 0, "0"},
      {kCurrencyType, 0.125, 2, -1, -1, 0, "0.13"},
      {kCurrencyType, -0.125, 2, -1, -1, 0, "-0.13"},
      {kCurrencyType, -0.0001, 3, -1, -1, 0, "0.000"},
      {kCurrencyType, -0.0001, 4, -1, -1, 0, "-0.0001"},
      {kCurrencyType, 0, 2, -1, -1, 0, "0.00"},
      {kCurrencyType, 999.995, 2, -1, -1, 0, "1,000.00"},
      // Leading zero off.
      {kDoubleType, 0.5, 2, 0, -1, 0, ".50"},
      {kLongType, 0, 0, 0, -1, 0, ""},
      {kLongType, 0, 2, 0, -1, 0, ".00"},
      {kDoubleType, 0.3, 0, 0, -1, 0, ""},
      {kSingleType, 0.3, 0, 0, -1, 0, ""},
      {kCurrencyType, 0.3, 0, 0, -1, 0, ""},
      {kCurrencyType, -0.5, 1, 0, -1, 0, "-.5"},
      {kDoubleType, -0.5, 1, 0, -1, 0, "-.5"},
      {kLongType, 7, 0, 0, -1, 0, "7"},
      // Percent.
      {kLongType, 3, 0, -1, -1, -1, "300"},
      {kLongType, -12, 1, -1, -1, -1, "-1,200.0"},
      {kLongType, 0, 2, -1, -1, -1, "0.00"},
      {kDoubleType, 0.1234, 1, -1, -1, -1, "12.3"},
      {kSingleType, 0.1234, 1, -1, -1, -1, "12.3"},
      {kCurrencyType, 0.05, 2, -1, -1, -1, "5.00"},
      {kCurrencyType, 0.005, 2, -1, -1, -1, "0.50"},
      {kCurrencyType, 0.005, 0, -1, -1, -1, "1"},
      {kCurrencyType, 0.0049, 0, -1, -1, -1, "0"},
      {kCurrencyType, -0.0015, 1, -1, -1, -1, "-0.2"},
      {kCurrencyType, 0.1234, 3, -1, -1, -1, "12.340"},
      {kCurrencyType, 12345.6789, 2, -1, -1, -1, "1,234,567.89"},
      {kCurrencyType, 12345.6789, 2, -1, 0, 1, "1234567.89"},
      // Grouping off.
      {kLongType, 1234567, 2, -1, 0, 0, "1234567.00"},
      {kDoubleType, 1234.5678, 2, -1, 0, 0, "1234.57"},
      {kCurrencyType, -1234.5678, 2, -1, 0, 0, "-1234.57"},
  };
  for (const EngineCase& c : cases) {
    EXPECT_EQ(
        Engine(Operand(c.type, c.value), c.type, c.decimals, c.leadingZero, c.grouping, c.percent),
        c.text)
        << "type " << c.type << " value " << c.value << " decimals " << c.decimals;
  }
}

// The percent Long path appends "00" before grouping, so grouping sees four
// digits and separates them: 12 as a percentage with grouping on is "1,200".
TEST_F(EngineTest, PercentLongIsGroupedAfterTheHundredfold) {
  EXPECT_EQ(Engine(ops_.Long(12), kLongType, 0, -1, -1, -1), "1,200");
  EXPECT_EQ(Engine(ops_.Long(12), kLongType, 0, -1, 0, -1), "1200");
  EXPECT_EQ(Engine(ops_.Long(12), kLongType, 0, -1, -2, -1), "1,200");
}

// The Single product is formed in single precision before widening: the
// Single 1.8643749952316284 (0x3FEEA3D7) times 100 rounds to the Single
// 186.43750 exactly, a tie at the third decimal that rounds up, while the
// Double product 186.43749952316284 would give 186.437.
TEST_F(EngineTest, SinglePercentIsScaledInSinglePrecision) {
  const float value = SingleFromBits(0x3FEEA3D7u);
  EXPECT_EQ(Engine(ops_.Single(value), kSingleType, 3, -1, -1, -1), "186.438");
  EXPECT_EQ(Engine(ops_.Double(static_cast<double>(value)), kDoubleType, 3, -1, -1, -1), "186.437");
}

// Types are read from the whole upper half of the TypeWord; anything but
// 0 to 3 renders nothing, with grouping and percent on.
TEST_F(EngineTest, UnknownOperandTypesGiveAnEmptyText) {
  const double value = 1234.5;
  for (uint32_t upperHalf : {4u, 5u, 6u, 7u, 0x0102u, 0xFFFFu}) {
    const int32_t before = LiveStrings();
    HostString* text = nullptr;
    EXPECT_TRUE(BuildNumberText(inst(), ops_.Double(value), 2, -1, -1, -1,
                                MakeTypeWord(upperHalf, 0, 0), &text));
    EXPECT_EQ(Take(text, before), "") << upperHalf;
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(EngineTest, GroupsTheDigitsLeftOfTheFirstDecimalSeparator) {
  const char* const cases[][2] = {
      {"1234", "1,234"},
      {"123", "123"},
      {"-123", "-123"},
      {"-1234", "-1,234"},
      {"-123456", "-123,456"},
      {"12345678", "12,345,678"},
      {"-.5", "-.5"},
      {"1234567.891", "1,234,567.891"},
      {"1234.5.6789", "1,234.5.6789"},
      {"(1234", "(1,234"},
      {"x1234.5", "x1,234.5"},
      {"", ""},
      {".12345", ".12345"},
  };
  for (const auto& [input, expected] : cases) {
    HostString* text = host_.NewString(std::string_view(input));
    InsertGroupSeparators(inst(), text, '.');
    EXPECT_EQ(ReferenceHost::Utf8(text), expected) << input;
    text->methods->Release(text);
  }
}

TEST_F(EngineTest, FollowsTheLocaleSeparators) {
  host_.locale.decimalSeparator = u",";
  host_.locale.thousandsSeparator = u".";
  EXPECT_EQ(Engine(ops_.Double(1234567.891), kDoubleType, 2), "1.234.567,89");
  EXPECT_EQ(Engine(ops_.Single(1234.5f), kSingleType, 1), "1.234,5");
  EXPECT_EQ(Engine(ops_.Currency(12345678), kCurrencyType, 2), "1.234,57");
  EXPECT_EQ(Engine(ops_.Long(1234), kLongType, 2), "1.234,00");
  EXPECT_EQ(Engine(ops_.Long(0), kLongType, 2), "0,00");
  // A change between two calls is seen by the second.
  host_.locale.decimalSeparator = u".";
  host_.locale.thousandsSeparator = u"'";
  EXPECT_EQ(Engine(ops_.Double(1234567.891), kDoubleType, 2), "1'234'567.89");
}

// Separators outside 7-bit ASCII arrive whole, and the grouping finds the
// decimal separator it was given.
TEST_F(EngineTest, CarriesSeparatorsOutsideAsciiWhole) {
  host_.locale.decimalSeparator = u"\u066B";    // ARABIC DECIMAL SEPARATOR
  host_.locale.thousandsSeparator = u"\u066C";  // ARABIC THOUSANDS SEPARATOR
  EXPECT_EQ(Engine(ops_.Double(1234567.891), kDoubleType, 2), "1\u066C234\u066C567\u066B89");
  EXPECT_EQ(Engine(ops_.Single(-1234.5f), kSingleType, 1), "-1\u066C234\u066B5");
  EXPECT_EQ(Engine(ops_.Currency(12345678), kCurrencyType, 2), "1\u066C234\u066B57");
  EXPECT_EQ(Engine(ops_.Long(1234), kLongType, 2), "1\u066C234\u066B00");
  EXPECT_EQ(Engine(ops_.Long(0), kLongType, 1), "0\u066B0");
  EXPECT_EQ(Engine(ops_.Double(1e20), kDoubleType, 1),
            "100\u066C000\u066C000\u066C000\u066C000\u066C000\u066C000\u066B0");

  // U+0130 has the low byte of "0": carried as a byte it would read as a
  // digit, and the grouping would run into the decimals.
  host_.locale.decimalSeparator = u"\u0130";
  host_.locale.thousandsSeparator = u"\u00A0";
  EXPECT_EQ(Engine(ops_.Double(1234.5678), kDoubleType, 4), "1\u00A0234\u01305678");
  EXPECT_EQ(Engine(ops_.Single(1234.5f), kSingleType, 2), "1\u00A0234\u013050");
  EXPECT_EQ(Engine(ops_.Double(0.5), kDoubleType, 10, 0), "\u01305" + Zeros(9));
}

// Renderings longer than any fixed area come out in full.  The values are
// the results of the fixed-decimal steps: 1e308 scaled down by 0.1 picks up
// a 2 in its fifteenth digit.
TEST_F(EngineTest, RendersLongTextsInFull) {
  EXPECT_EQ(Engine(ops_.Double(1e308), kDoubleType, 2, -1, 0),
            "100000000000002" + Zeros(294) + ".00");
  EXPECT_EQ(Engine(ops_.Double(kLargest), kDoubleType, 2, -1, 0),
            "179769313486235" + Zeros(294) + ".00");
  EXPECT_EQ(Engine(ops_.Double(-kLargest), kDoubleType, 0, -1, 0), "-179769313486235" + Zeros(294));
  EXPECT_EQ(Engine(ops_.Single(3.4e38f), kSingleType, 2, -1, 0), "34" + Zeros(37) + ".00");
  EXPECT_EQ(Engine(ops_.Long(7), kLongType, 1000), "7." + Zeros(1000));
  EXPECT_EQ(Engine(ops_.Long(0), kLongType, 1000, 0), "." + Zeros(1000));
  EXPECT_EQ(Engine(ops_.Currency(15000), kCurrencyType, 1000), "1.5" + Zeros(999));
  EXPECT_EQ(Engine(ops_.Double(1.5), kDoubleType, 1000), "1.5" + Zeros(999));
  EXPECT_EQ(Engine(ops_.Single(-1.5f), kSingleType, 500), "-1.5" + Zeros(499));

  // Grouped: 309 integer digits take 102 separators.
  const std::string grouped = Engine(ops_.Double(-kLargest), kDoubleType, 2);
  ASSERT_EQ(grouped.size(), 1 + 309 + 102 + 3u);
  EXPECT_EQ(grouped.substr(0, 9), "-179,769,");
  EXPECT_EQ(grouped.substr(grouped.size() - 11), ",000,000.00");
}

struct CurrencyCase {
  int64_t raw;
  int32_t decimals;
  int32_t percent;
  const char* text;
};

// Within half a shown unit of the 64-bit limits the rounding sum no longer
// fits a signed 64-bit value; the values still round half away from zero.
TEST_F(EngineTest, CurrencyRoundsAtTheSixtyFourBitLimits) {
  const CurrencyCase cases[] = {
      {kCurrencyMax, 0, 0, "922,337,203,685,478"},
      {kCurrencyMax, 2, 0, "922,337,203,685,477.58"},
      {kCurrencyMax, 3, 0, "922,337,203,685,477.581"},
      {kCurrencyMax, 4, 0, "922,337,203,685,477.5807"},
      {kCurrencyMax, 6, 0, "922,337,203,685,477.580700"},
      {kCurrencyMin, 0, 0, "-922,337,203,685,478"},
      {kCurrencyMin, 1, 0, "-922,337,203,685,477.6"},
      {kCurrencyMin, 4, 0, "-922,337,203,685,477.5808"},
      {kCurrencyMax, 0, -1, "92,233,720,368,547,758"},
      {kCurrencyMax, 1, -1, "92,233,720,368,547,758.1"},
      {kCurrencyMax, 2, -1, "92,233,720,368,547,758.07"},
      {kCurrencyMin, 0, -1, "-92,233,720,368,547,758"},
      {kCurrencyMin, 1, -1, "-92,233,720,368,547,758.1"},
      {kCurrencyMax - 4999, 0, 0, "922,337,203,685,477"},
      {kCurrencyMin + 4999, 0, 0, "-922,337,203,685,477"},
      {kCurrencyMax - 50, 0, -1, "92,233,720,368,547,758"},
      {kCurrencyMax - 58, 0, -1, "92,233,720,368,547,757"},
  };
  for (const CurrencyCase& c : cases) {
    EXPECT_EQ(Engine(ops_.Currency(c.raw), kCurrencyType, c.decimals, -1, -1, c.percent), c.text)
        << c.raw << " with " << c.decimals << " decimals, percent " << c.percent;
  }
}

struct NonFiniteCase {
  uint32_t type;
  uint64_t bits;  // a Double's bits, or a Single's in the low half
  int32_t percent;
};

// Infinite and NaN values, and finite values that the percent scaling
// overflows, are refused with runtime error 6; no text is created.
TEST_F(EngineTest, RefusesNonFiniteValues) {
  const NonFiniteCase cases[] = {
      {kDoubleType, 0x7FF0000000000000ull, 0},   // +infinity
      {kDoubleType, 0xFFF0000000000000ull, 0},   // -infinity
      {kDoubleType, 0x7FF8000000000000ull, 0},   // quiet NaN
      {kDoubleType, 0xFFF8000000000001ull, 0},   // negative NaN with payload
      {kDoubleType, 0x7FF0000000000001ull, 0},   // signalling NaN
      {kDoubleType, 0x7FE1CCF385EBC8A0ull, -1},  // 1e308: times 100 overflows
      {kSingleType, 0x7F800000ull, 0},           // +infinity
      {kSingleType, 0xFF800000ull, -1},          // -infinity
      {kSingleType, 0x7FC00000ull, 0},           // quiet NaN
      {kSingleType, 0xFFC00001ull, -1},          // negative NaN with payload
      {kSingleType, 0x7F61B1E6ull, -1},          // 3e38: times 100 overflows Single
  };
  for (const NonFiniteCase& c : cases) {
    const NumrtOperandWord operand = c.type == kSingleType ? static_cast<NumrtOperandWord>(c.bits)
                                                           : ops_.Double(DoubleFromBits(c.bits));
    const int32_t before = LiveStrings();
    HostString* const sentinel = reinterpret_cast<HostString*>(&host_);
    HostString* out = sentinel;
    EXPECT_FALSE(
        BuildNumberText(inst(), operand, 2, -1, -1, c.percent, FormatTypeWord(c.type), &out))
        << std::hex << c.bits;
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(host_.errors, std::vector<int32_t>{NUMRT_ERROR_OVERFLOW}) << std::hex << c.bits;
    EXPECT_EQ(LiveStrings(), before);
    host_.ClearErrors();
  }
  // The same magnitudes render where nothing overflows.
  EXPECT_EQ(Engine(ops_.Single(3e38f), kSingleType, 0, -1, 0), "3" + Zeros(38));
  EXPECT_EQ(Engine(ops_.Double(3e38), kDoubleType, 0, -1, 0, -1), "300000000000001" + Zeros(26));
}

// Every flag value other than 0 is on, tested as a whole word.
TEST_F(EngineTest, FlagsAreOnForEveryNonzeroWord) {
  for (int32_t on : {-1, -2, 1, 2, 256, 0x10000, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(Engine(ops_.Double(0.5), kDoubleType, 2, on, 0), "0.50") << on;
    EXPECT_EQ(Engine(ops_.Single(0.5f), kSingleType, 2, on, 0), "0.50") << on;
    EXPECT_EQ(Engine(ops_.Currency(5000), kCurrencyType, 2, on, 0), "0.50") << on;
    EXPECT_EQ(Engine(ops_.Long(0), kLongType, 2, on, 0), "0.00") << on;
    EXPECT_EQ(Engine(ops_.Long(1234), kLongType, 0, -1, on), "1,234") << on;
    EXPECT_EQ(Engine(ops_.Long(12), kLongType, 0, -1, 0, on), "1200") << on;
  }
}

// A missing locale gives the default separators, and the next call asks the
// host again.
TEST_F(EngineTest, WorksWithoutALocale) {
  host_.locale.decimalSeparator = u",";
  host_.locale.thousandsSeparator = u".";
  host_.fail.createObject = true;
  EXPECT_EQ(Engine(ops_.Double(1234.5), kDoubleType, 2), "1,234.50");
  EXPECT_EQ(Engine(ops_.Currency(-12345000), kCurrencyType, 1), "-1,234.5");
  const int32_t calls = host_.createObjectCalls;
  EXPECT_EQ(Engine(ops_.Long(1234), kLongType, 0), "1,234");
  EXPECT_GT(host_.createObjectCalls, calls);
  host_.fail.createObject = false;
  EXPECT_EQ(Engine(ops_.Double(1234.5), kDoubleType, 2), "1.234,50");
}

// The out location is the host's variable: what it held is not released.
TEST_F(EngineTest, DoesNotReleaseWhatTheOutLocationHeld) {
  HostString* held = host_.NewString(std::u16string_view(u"old"));
  HostString* out = held;
  ASSERT_TRUE(BuildNumberText(inst(), ops_.Long(5), 0, -1, -1, 0, FormatTypeWord(kLongType), &out));
  ASSERT_NE(out, held);
  EXPECT_EQ(ReferenceHost::Utf8(out), "5");
  EXPECT_EQ(ReferenceHost::RefCount(held), 1);
  out->methods->Release(out);
  held->methods->Release(held);
}

}  // namespace
}  // namespace numrt::testing
