// The renderers and the two grammars against their steps written out the
// plain way (written_steps.h).  Over random values, precisions, decimal
// counts, texts and locales the library must give the same characters, bits
// and errors.
// This guards the staged two-pass renderers and the parser's shortcuts
// against drifting from the plain steps.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "text/digit_rendering.h"
#include "text_test_support.h"
#include "written_steps.h"

namespace numrt::testing {
namespace {

using std::string;
using namespace written;

// Plain values, values near a rounding boundary, Single values, huge and
// tiny magnitudes and raw bit patterns.
double RandomValue(std::mt19937_64& random) {
  // Case 0 and case 3 can give infinities and NaN, which the callers drop with Finite. Case 1
  // covers -1000 to 999.999 in thousandths, case 2 covers -1 to 0.99999 in hundred-thousandths,
  // and case 4 multiplies a whole number below 100000 by ten up to 29 times.
  switch (random() % 6) {
    case 0: return std::bit_cast<double>(random());
    case 1: return static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1000.0;
    case 2: return static_cast<double>(static_cast<int64_t>(random() % 200000) - 100000) * 0.00001;
    case 3: return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(random())));
    case 4: {
      double x = static_cast<double>(random() % 100000);
      for (uint64_t i = random() % 30; i > 0; --i) x = x * 10.0;
      return x;
    }
    default: {
      // A whole number plus a half, scaled by 0.1 up to nine times. Since 0.1 has no exact binary
      // form, 12.5 scaled twice lands at or right beside 0.125, where one wrong bit changes the
      // last rendered digit.
      double x = static_cast<double>(random() % 10000) + 0.5;
      for (uint64_t i = random() % 10; i > 0; --i) x = x * 0.1;
      return (random() & 1) != 0 ? -x : x;
    }
  }
}

class WrittenSteps : public RenderTest {};

TEST_F(WrittenSteps, SignificantDigitsFollowTheSteps) {
  std::mt19937_64 random(1);
  // The fixed seed makes a failing round come back on the next run, and HasFailure ends the loop
  // at the first mismatch. The message prints the value in hexfloat, so its exact bits can be
  // copied.
  for (int round = 0; round < 100000 && !HasFailure(); ++round) {
    const double v = RandomValue(random);
    if (!Finite(v)) continue;
    const uint64_t kind = random() % 10;
    // Three rounds in ten use 7 digits, five use 15, and the other two draw 1 to 400, far past the
    // 17 digits that identify a Double.
    const int32_t p = kind < 3 ? 7 : kind < 8 ? 15 : static_cast<int32_t>(1 + random() % 400);
    const bool leadingZero = (random() & 1) != 0;
    const char separator = (random() & 1) != 0 ? '.' : ',';
    const string got = Rendered([&](NumrtHostString* t) {
      AppendSignificant(v, p, static_cast<uint16_t>(separator), reinterpret_cast<HostString*>(t),
                        leadingZero ? 1 : 0, kPortableSteps);
    });
    EXPECT_EQ(got, SignificantSteps(v, p, separator, leadingZero))
        << std::hexfloat << v << " precision " << p << " leading zero " << leadingZero;
  }
}

TEST_F(WrittenSteps, FixedDecimalsFollowTheSteps) {
  std::mt19937_64 random(2);
  for (int round = 0; round < 100000 && !HasFailure(); ++round) {
    const double v = RandomValue(random);
    if (!Finite(v)) continue;
    // One round in ten draws up to 399 decimals, the others 0 to 24. The digit cap on the
    // following line varies independently, so many rounds ask for more decimals than the cap
    // leaves digits for.
    const int32_t d = static_cast<int32_t>(random() % 10 == 0 ? random() % 400 : random() % 25);
    const int32_t m = (random() & 1) != 0 ? 7 : 15;
    const bool leadingZero = (random() & 1) != 0;
    const string got = Rendered([&](NumrtHostString* t) {
      AppendFixed(v, d, m, leadingZero ? 1 : 0, '.', reinterpret_cast<HostString*>(t),
                  kPortableSteps);
    });
    EXPECT_EQ(got, FixedSteps(v, d, m, leadingZero, '.'))
        << std::hexfloat << v << " decimals " << d << " cap " << m;
  }
}

TEST_F(WrittenSteps, IntegersAndCurrencyFollowTheSteps) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 50000 && !HasFailure(); ++round) {
    // The signed shift keeps the sign and drops 0 to 63 bits, so short and long integers turn up
    // equally often. A shift by 63 leaves just 0 or -1.
    int64_t v = static_cast<int64_t>(random()) >> (random() % 64);
    const bool plus = (random() & 1) != 0;
    const int32_t minimum = static_cast<int32_t>(random() % 25);
    EXPECT_EQ(Rendered([&](NumrtHostString* t) {
                AppendInteger(v, plus ? 1 : 0, minimum, reinterpret_cast<HostString*>(t));
              }),
              IntegerSteps(v, plus, minimum))
        << v;
    // The same integer is now read as a Currency, which counts ten-thousandths: 5000 stands for
    // 0.5. Small shifted values therefore exercise the leading zero.
    const bool leadingZero = (random() & 1) != 0;
    EXPECT_EQ(Rendered([&](NumrtHostString* t) {
                AppendCurrency(&v, reinterpret_cast<HostString*>(t), '.', leadingZero ? 1 : 0);
              }),
              CurrencySteps(v, leadingZero, '.'))
        << v;
  }
}

// ---- The grammars, rule by rule ---------------------------------------
std::u16string RandomText(std::mt19937_64& random) {
  // Digits and separators are repeated to be drawn more often. The rest are blanks, signs, the
  // letters of radix prefixes and exponents, and two characters outside ASCII. std::size counts
  // the terminator too, hence the minus one at the draw.
  static constexpr char16_t kAlphabet[] = u"0123456789.,.,  \t$+-&hHoOeEdDFfax5900\u0130\u066B";
  std::u16string t;
  for (uint64_t i = random() % 12; i > 0; --i)
    t += kAlphabet[random() % (std::size(kAlphabet) - 1)];
  // One text in four starts with 1E, so that large exponents occur often enough: "99" becomes
  // 1E99.
  if (random() % 4 == 0) t.insert(0, u"1E");
  return t;
}

class WrittenGrammar : public TextSlotTest {};

// Separators that collide with other rules: a sign, an exponent letter and
// the currency sign as separators, besides the usual locales.
TEST_F(WrittenGrammar, ParsersFollowTheRulesUnderEveryLocale) {
  struct Locale {
    char16_t decimal;
    char16_t grouping;
  };
  const Locale locales[] = {{'.', ','},    {',', '.'}, {'.', '.'}, {'.', ' '},
                            {0x066B, '-'}, {'e', '$'}, {'&', '+'}};
  std::mt19937_64 random(5);
  for (const Locale& l : locales) {
    // Both separators are set in the host before the parser runs and passed to the written steps
    // as well. The two sides must see the same pair, or the comparison means nothing.
    host_.locale.decimalSeparator = std::u16string(1, l.decimal);
    host_.locale.thousandsSeparator = std::u16string(1, l.grouping);
    for (int round = 0; round < 10000 && !HasFailure(); ++round) {
      std::u16string t = RandomText(random);
      // Narrowed for the failure messages alone; characters outside ASCII lose their upper byte
      // here, while the parsers get the full text.
      const std::string shown(t.begin(), t.end());
      const Outcome d = Wide(t, NUMRT_TYPE_DOUBLE);
      const Expected wantDouble = WideDoubleSteps(inst(), t, l.decimal, l.grouping);
      EXPECT_EQ(d.bits, wantDouble.bits) << "[" << shown << "]";
      EXPECT_EQ(d.errors, wantDouble.errors) << "[" << shown << "]";
      // The yes-or-no slot must agree with the Double parse: -1 exactly when the steps expect no
      // error, overflow included among the errors.
      EXPECT_EQ(IsNumber(t), wantDouble.errors.empty() ? -1 : 0) << "[" << shown << "]";
      const Outcome c = Wide(t, NUMRT_TYPE_CURRENCY);
      const Expected wantCurrency = CurrencyParseSteps(t, l.decimal, l.grouping);
      EXPECT_EQ(c.bits, wantCurrency.bits) << "[" << shown << "]";
      EXPECT_EQ(c.errors, wantCurrency.errors) << "[" << shown << "]";
    }
  }
}

// The 4-byte results through the same rules: Long rounding and range, and
// the Single narrowing.
TEST_F(WrittenGrammar, NarrowResultsFollowTheRules) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20000 && !HasFailure(); ++round) {
    std::u16string t = RandomText(random);
    // Half of the texts get up to eleven nines in front. The largest Long has ten digits, so this
    // crosses its range in both plain and exponent forms.
    if ((random() & 1) != 0) t = std::u16string(random() % 12, u'9') + t;
    const std::string shown(t.begin(), t.end());
    double v = 0.0;
    std::vector<int32_t> errors;
    // A fault leaves v at 0, so the expectations below become a zero result together with that
    // fault's number, 13 or 6.
    switch (DoubleSteps(inst(), t, '.', ',', &v)) {
      case Status::kInvalid:
        errors.push_back(13);
        v = 0.0;
        break;
      case Status::kOverflow:
        errors.push_back(6);
        v = 0.0;
        break;
      case Status::kOk: break;
    }
    const Outcome l = Narrow(t, NUMRT_TYPE_LONG);
    // Beyond the range the result bits are not compared, just the errors. A faulted text has v = 0
    // and so takes this first branch, which means the other one expects a single error 6.
    if (v >= -2147483648.0 && v <= 2147483647.0) {
      const int32_t x = static_cast<int32_t>(v);
      EXPECT_EQ(static_cast<uint32_t>(l.bits), static_cast<uint32_t>(v >= x + 0.5 ? x + 1 : x))
          << "[" << shown << "]";
      EXPECT_EQ(l.errors, errors) << "[" << shown << "]";
    } else {
      std::vector<int32_t> outOfRange = errors;
      outOfRange.push_back(6);
      EXPECT_EQ(l.errors, outOfRange) << "[" << shown << "]";
    }
    const float f = static_cast<float>(v);
    std::vector<int32_t> singleErrors = errors;
    // A value can be a finite Double and still exceed Single: 1E99 narrows to infinity, so the
    // expected bits are those of infinity and error 6 is added.
    if (!Finite(static_cast<double>(f))) singleErrors.push_back(6);
    const Outcome s = Narrow(t, NUMRT_TYPE_SINGLE);
    EXPECT_EQ(static_cast<uint32_t>(s.bits), std::bit_cast<uint32_t>(f)) << "[" << shown << "]";
    EXPECT_EQ(s.errors, singleErrors) << "[" << shown << "]";
  }
}

}  // namespace
}  // namespace numrt::testing
