// The formatting slots RenderNumber (63), RenderCurrency (60) and
// RenderPercent (61) as a host calls them through the table: defaults,
// parentheses, the currency symbol and decimals, the percent sign, and the
// refused calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "format/format_test_support.h"
#include "frame/lib_instance.h"

namespace numrt::testing {
namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

using EntryTest = FormatTest;

struct EntryCase {
  int slot;
  double value;  // rendered as a Double
  int32_t decimals;
  int32_t leadingZero;
  int32_t parentheses;
  const char* text;
};

// With ".", ",", "$" and 2 currency decimals.
TEST_F(EntryTest, DressesTheEngineText) {
  const EntryCase cases[] = {
      {kRenderNumber, -1234.5, -1, -2, -2, "-1,234.50"},
      {kRenderNumber, -1234.5, -1, -2, -1, "(1,234.50)"},
      {kRenderNumber, 1234.5, -1, -2, -1, "1,234.50"},
      {kRenderNumber, -0.004, -1, -2, -1, "0.00"},
      {kRenderNumber, 1234.5, 0, -2, -2, "1,235"},
      {kRenderNumber, 0.5, -1, 0, -2, ".50"},
      {kRenderNumber, -0.5, -1, 0, -1, "(.50)"},
      {kRenderCurrency, 1234.5, -1, -2, -2, "$1,234.50"},
      {kRenderCurrency, -1234.5, -1, -2, -2, "($1,234.50)"},
      {kRenderCurrency, -1234.5, -1, -2, 0, "-$1,234.50"},
      {kRenderCurrency, -0.004, -1, -2, -2, "$0.00"},
      {kRenderCurrency, 0.5, -1, 0, -2, "$.50"},
      {kRenderCurrency, -0.5, -1, 0, -2, "($.50)"},
      {kRenderCurrency, -0.5, -1, 0, 0, "-$.50"},
      {kRenderCurrency, 1234.5, 0, -2, -2, "$1,235"},
      {kRenderCurrency, 1234.5, 4, -2, -2, "$1,234.5000"},
      {kRenderPercent, 0.256, -1, -2, -2, "25.60%"},
      {kRenderPercent, -0.256, -1, -2, -2, "-25.60%"},
      {kRenderPercent, -0.256, -1, -2, -1, "(25.60%)"},
      {kRenderPercent, 0.256, -1, -2, -1, "25.60%"},
      {kRenderPercent, 0.005, -1, 0, -2, ".50%"},
      {kRenderPercent, -0.005, -1, 0, -1, "(.50%)"},
      {kRenderPercent, -0.00004, -1, -2, -1, "0.00%"},
      {kRenderPercent, 12.345, 0, -2, -2, "1,235%"},
  };
  for (const EntryCase& c : cases) {
    EXPECT_EQ(
        Render(c.slot, ops_.Double(c.value), kDoubleType, c.decimals, c.leadingZero, c.parentheses),
        c.text)
        << SlotOperation(c.slot) << " of " << c.value;
  }
}

TEST_F(EntryTest, RendersEachOperandType) {
  struct TypeCase {
    int slot;
    uint32_t type;
    NumrtOperandWord operand;
    int32_t decimals;
    const char* text;
  };
  const TypeCase cases[] = {
      {kRenderNumber, kLongType, ops_.Long(-5), 0, "-5"},
      {kRenderNumber, kSingleType, ops_.Single(-1234.5f), -1, "-1,234.50"},
      {kRenderNumber, kDoubleType, ops_.Double(-1234.5), -1, "-1,234.50"},
      {kRenderNumber, kCurrencyType, ops_.Currency(-12345000), -1, "-1,234.50"},
      {kRenderCurrency, kLongType, ops_.Long(-1234), -1, "($1,234.00)"},
      {kRenderCurrency, kLongType, ops_.Long(0), -1, "$0.00"},
      {kRenderCurrency, kSingleType, ops_.Single(1234.5f), -1, "$1,234.50"},
      {kRenderCurrency, kDoubleType, ops_.Double(1234.5), -1, "$1,234.50"},
      {kRenderCurrency, kCurrencyType, ops_.Currency(-12345678), -1, "($1,234.57)"},
      {kRenderCurrency, kCurrencyType, ops_.Currency(std::numeric_limits<int64_t>::max()), 0,
       "$922,337,203,685,478"},
      {kRenderCurrency, kCurrencyType, ops_.Currency(std::numeric_limits<int64_t>::min()), 0,
       "($922,337,203,685,478)"},
      {kRenderPercent, kLongType, ops_.Long(3), 0, "300%"},
      {kRenderPercent, kLongType, ops_.Long(12), 0, "1,200%"},
      {kRenderPercent, kLongType, ops_.Long(-12), -1, "-1,200.00%"},
      {kRenderPercent, kLongType, ops_.Long(0), -1, "0.00%"},
      {kRenderPercent, kSingleType, ops_.Single(0.256f), -1, "25.60%"},
      {kRenderPercent, kDoubleType, ops_.Double(0.256), -1, "25.60%"},
      {kRenderPercent, kCurrencyType, ops_.Currency(-2560), -1, "-25.60%"},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(Render(c.slot, c.operand, c.type, c.decimals), c.text)
        << SlotOperation(c.slot) << " type " << c.type;
  }
  EXPECT_EQ(Render(kRenderNumber, ops_.Long(-5), kLongType, 0, NUMRT_FLAG_DEFAULT, -1), "(5)");
  EXPECT_EQ(Render(kRenderPercent, ops_.Long(-12), kLongType, 0, NUMRT_FLAG_DEFAULT, -1),
            "(1,200%)");
}

// Each flag: 0 is off, -2 the slot's default, every other word on.
TEST_F(EntryTest, ResolvesEveryFlagValue) {
  const int32_t onValues[] = {-1, 1, 256, 0x10000, kIntMin};
  const NumrtOperandWord half = ops_.Double(-0.5);
  const NumrtOperandWord big = ops_.Double(-1234.5);

  // leadingZero: default on in all three.
  EXPECT_EQ(Render(kRenderNumber, half, kDoubleType, -1, 0), "-.50");
  EXPECT_EQ(Render(kRenderNumber, half, kDoubleType, -1, NUMRT_FLAG_DEFAULT), "-0.50");
  EXPECT_EQ(Render(kRenderCurrency, half, kDoubleType, -1, 0), "($.50)");
  EXPECT_EQ(Render(kRenderCurrency, half, kDoubleType, -1, NUMRT_FLAG_DEFAULT), "($0.50)");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(-0.005), kDoubleType, -1, 0), "-.50%");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(-0.005), kDoubleType, -1, NUMRT_FLAG_DEFAULT),
            "-0.50%");
  // negativeParentheses: default off for number and percent, on for currency.
  EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0), "-1,234.50");
  EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT),
            "-1,234.50");
  EXPECT_EQ(Render(kRenderCurrency, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0), "-$1,234.50");
  EXPECT_EQ(Render(kRenderCurrency, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT),
            "($1,234.50)");
  EXPECT_EQ(Render(kRenderPercent, half, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0), "-50.00%");
  EXPECT_EQ(Render(kRenderPercent, half, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT),
            "-50.00%");
  // grouping: default on in all three.
  EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT, 0),
            "-1234.50");
  EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
                   NUMRT_FLAG_DEFAULT),
            "-1,234.50");
  EXPECT_EQ(
      Render(kRenderCurrency, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT, 0),
      "($1234.50)");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(12.345), kDoubleType, 0, NUMRT_FLAG_DEFAULT,
                   NUMRT_FLAG_DEFAULT, 0),
            "1235%");

  for (int32_t on : onValues) {
    EXPECT_EQ(Render(kRenderNumber, half, kDoubleType, -1, on), "-0.50") << on;
    EXPECT_EQ(Render(kRenderCurrency, half, kDoubleType, -1, on, 0), "-$0.50") << on;
    EXPECT_EQ(Render(kRenderPercent, ops_.Double(0.005), kDoubleType, -1, on), "0.50%") << on;
    EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, on), "(1,234.50)")
        << on;
    EXPECT_EQ(Render(kRenderCurrency, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, on), "($1,234.50)")
        << on;
    EXPECT_EQ(Render(kRenderPercent, half, kDoubleType, -1, NUMRT_FLAG_DEFAULT, on), "(50.00%)")
        << on;
    EXPECT_EQ(Render(kRenderNumber, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0, on), "-1,234.50")
        << on;
    EXPECT_EQ(Render(kRenderCurrency, big, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0, on),
              "-$1,234.50")
        << on;
    EXPECT_EQ(
        Render(kRenderPercent, ops_.Double(12.345), kDoubleType, 0, NUMRT_FLAG_DEFAULT, 0, on),
        "1,235%")
        << on;
  }
}

// decimalDigits -1 is the slot's default, 0 shows no separator, and below -1
// is refused with runtime error 5: no text, the out location untouched.
TEST_F(EntryTest, ResolvesAndChecksTheDecimalCount) {
  const NumrtOperandWord value = ops_.Double(1234.5);
  EXPECT_EQ(Render(kRenderNumber, value, kDoubleType, 0), "1,235");
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType, 0), "$1,235");
  EXPECT_EQ(Render(kRenderPercent, value, kDoubleType, 0), "123,450%");
  EXPECT_EQ(Render(kRenderNumber, value, kDoubleType, 3), "1,234.500");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(0.5), kDoubleType, -1), "50.00%");

  for (int slot : kFormattingSlots) {
    for (int32_t decimals : {-2, -3, -1000, kIntMin}) {
      for (uint32_t type : {kLongType, kSingleType, kDoubleType, kCurrencyType}) {
        const NumrtOperandWord operand = type == kLongType     ? ops_.Long(5)
                                         : type == kSingleType ? ops_.Single(5.0f)
                                         : type == kDoubleType ? ops_.Double(5.0)
                                                               : ops_.Currency(50000);
        ExpectRefused(slot, operand, type, decimals, NUMRT_ERROR_INVALID_ARGUMENT);
      }
    }
  }
}

// A refused RenderCurrency has already refreshed its currency symbol; it does
// not load the currency decimals for an explicit count.
TEST_F(EntryTest, RefusedCurrencyCallHasRefreshedTheSymbol) {
  host_.locale.currencySymbol = u"\u20AC";
  ExpectRefused(kRenderCurrency, ops_.Double(1.0), kDoubleType, -2, NUMRT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(inst()->currencySymbol, 0x20AC);
  EXPECT_EQ(inst()->currencyDigits, -1);
  EXPECT_EQ(Render(kRenderCurrency, ops_.Double(1.0), kDoubleType, 1), "\u20AC1.0");
  EXPECT_EQ(inst()->currencyDigits, -1);
}

// The symbol is one UTF-16 code unit, the first of the locale's text,
// placed whole before the digits.
TEST_F(EntryTest, PlacesTheLocaleCurrencySymbol) {
  const NumrtOperandWord plus = ops_.Double(1234.5);
  const NumrtOperandWord minus = ops_.Double(-1234.5);
  host_.locale.currencySymbol = u"\u20AC";
  EXPECT_EQ(Render(kRenderCurrency, plus, kDoubleType), "\u20AC1,234.50");
  EXPECT_EQ(Render(kRenderCurrency, minus, kDoubleType), "(\u20AC1,234.50)");
  EXPECT_EQ(Render(kRenderCurrency, minus, kDoubleType, -1, NUMRT_FLAG_DEFAULT, 0),
            "-\u20AC1,234.50");
  host_.locale.currencySymbol = u"kr";
  EXPECT_EQ(Render(kRenderCurrency, plus, kDoubleType), "k1,234.50");
  host_.locale.currencySymbol = u"";
  EXPECT_EQ(Render(kRenderCurrency, plus, kDoubleType), "$1,234.50");
  host_.locale.currencySymbol = std::nullopt;
  EXPECT_EQ(Render(kRenderCurrency, plus, kDoubleType), "$1,234.50");
  host_.locale.currencySymbol = u"\u00A3";
  EXPECT_EQ(Render(kRenderCurrency, minus, kDoubleType), "(\u00A31,234.50)");
}

// The default decimal count comes from the locale at each call; a locale
// that reports nothing leaves the previous value, a negative one gives 2.
TEST_F(EntryTest, TakesTheCurrencyDecimalsFromTheLocale) {
  const NumrtOperandWord value = ops_.Double(1234.5);
  host_.locale.currencyDigits = std::nullopt;
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType), "$1,234.50");
  EXPECT_EQ(inst()->currencyDigits, 2);
  host_.locale.currencyDigits = 0;
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType), "$1,235");
  host_.locale.currencyDigits = std::nullopt;
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType), "$1,235");
  host_.locale.currencyDigits = 3;
  EXPECT_EQ(Render(kRenderCurrency, ops_.Currency(-12345678), kCurrencyType), "($1,234.568)");
  host_.locale.currencyDigits = -1;
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType), "$1,234.50");
  host_.locale.currencyDigits = -7;
  EXPECT_EQ(Render(kRenderCurrency, value, kDoubleType), "$1,234.50");
  host_.locale.currencyDigits = 40;
  EXPECT_EQ(Render(kRenderCurrency, ops_.Long(1), kLongType), "$1." + std::string(40, '0'));
  // The other two slots ignore the locale's currency decimals.
  EXPECT_EQ(Render(kRenderNumber, value, kDoubleType), "1,234.50");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(0.5), kDoubleType), "50.00%");
}

// Without a locale the separators, the symbol and the decimals are the
// defaults, and every call asks the host again.
TEST_F(EntryTest, WorksWithoutALocale) {
  host_.locale = {u",", u".", u"\u20AC", 0};
  for (bool atCreation : {true, false}) {
    ReferenceHost host;
    host.locale = host_.locale;
    (atCreation ? host.fail.createObject : host.fail.getLocaleInfo) = true;
    refhost::Instance instance(host, &_libConstructor);
    NumrtHostString* text = nullptr;
    const auto currency = instance.Slot<NumrtRenderFn>(kRenderCurrency);
    currency(instance.get(), ops_.Double(-1234.5), -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
             NUMRT_FLAG_DEFAULT, FormatTypeWord(kDoubleType), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReferenceHost::Utf8(text), "($1,234.50)");
    text->methods->Release(text);
    const int32_t calls = host.createObjectCalls + host.getLocaleInfoCalls;
    instance.Slot<NumrtRenderFn>(kRenderPercent)(
        instance.get(), ops_.Double(0.5), -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
        NUMRT_FLAG_DEFAULT, FormatTypeWord(kDoubleType), &text);
    EXPECT_EQ(ReferenceHost::Utf8(text), "50.00%");
    text->methods->Release(text);
    EXPECT_GT(host.createObjectCalls + host.getLocaleInfoCalls, calls);
    EXPECT_EQ(host.LiveObjects(refhost::ObjectKind::kString), 0);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.faults.empty());
  }
}

TEST_F(EntryTest, UsesTheLocaleSeparators) {
  host_.locale = {u",", u"\u00A0", u"\u20AC", 2};
  EXPECT_EQ(Render(kRenderCurrency, ops_.Double(-1234567.891), kDoubleType),
            "(\u20AC1\u00A0234\u00A0567,89)");
  EXPECT_EQ(Render(kRenderPercent, ops_.Double(-12.3456), kDoubleType, -1, NUMRT_FLAG_DEFAULT, -1),
            "(1\u00A0234,56%)");
  EXPECT_EQ(Render(kRenderNumber, ops_.Currency(-5000), kCurrencyType, 1, 0, -1), "(,5)");
}

// The engine renders nothing for a type code it does not know; the slots
// still dress the empty text.
TEST_F(EntryTest, DressesTheEmptyTextOfAnUnknownType) {
  const NumrtOperandWord operand = ops_.Double(-1234.5);
  EXPECT_EQ(Render(kRenderNumber, operand, 4), "");
  EXPECT_EQ(Render(kRenderCurrency, operand, 4), "$");
  EXPECT_EQ(Render(kRenderPercent, operand, 4), "%");
  EXPECT_EQ(Render(kRenderPercent, operand, 0x0102, -1, NUMRT_FLAG_DEFAULT, -1), "%");
}

// Infinite and NaN values are refused with runtime error 6 by every slot.
TEST_F(EntryTest, RefusesNonFiniteValues) {
  for (int slot : kFormattingSlots) {
    for (uint64_t bits : {0x7FF0000000000000ull, 0xFFF0000000000000ull, 0x7FF8000000000000ull}) {
      ExpectRefused(slot, ops_.Double(DoubleFromBits(bits)), kDoubleType, -1, NUMRT_ERROR_OVERFLOW);
    }
    for (uint32_t bits : {0x7F800000u, 0xFF800000u, 0xFFC00000u}) {
      ExpectRefused(slot, ops_.Single(SingleFromBits(bits)), kSingleType, 2, NUMRT_ERROR_OVERFLOW);
    }
  }
  // Shown as a percentage, the largest Double overflows; as a number it
  // renders in full.
  ExpectRefused(kRenderPercent, ops_.Double(1.7976931348623157e308), kDoubleType, 0,
                NUMRT_ERROR_OVERFLOW);
  EXPECT_EQ(Render(kRenderNumber, ops_.Double(1.7976931348623157e308), kDoubleType, 0,
                   NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT, 0),
            "179769313486235" + std::string(294, '0'));
}

// A host that hands out no text object: nothing is written, nothing dressed.
TEST_F(EntryTest, SurvivesAHostThatCreatesNoText) {
  NumrtHostServices* services = inst()->host->services;
  const NumrtHostServicesMethods* original = services->methods;
  NumrtHostServicesMethods failing = *original;
  failing.CreateString = [](NumrtHostServices*, const char*, NumrtHostString** out) {
    *out = nullptr;
    return NUMRT_E_FAIL;
  };
  services->methods = &failing;
  for (int slot : kFormattingSlots) {
    NumrtHostString* text = nullptr;
    Slot<NumrtRenderFn>(slot)(inst(), ops_.Double(-1.5), -1, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
                              NUMRT_FLAG_DEFAULT, FormatTypeWord(kDoubleType), &text);
    EXPECT_EQ(text, nullptr) << SlotOperation(slot);
  }
  services->methods = original;
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(LiveStrings(), 0);
}

// Long renderings through the slots, dressed at both ends.
TEST_F(EntryTest, DressesLongRenderings) {
  const std::string text = Render(kRenderCurrency, ops_.Double(-1e308), kDoubleType, 300,
                                  NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT, 0);
  ASSERT_EQ(text.size(), 1 + 1 + 309 + 1 + 300 + 1u);
  EXPECT_EQ(text.substr(0, 17), "($100000000000002");
  EXPECT_EQ(text.substr(text.size() - 5), "0000)");
  EXPECT_EQ(text[2 + 309], '.');
}

// A text holds at most 2^31 - 1 code units.  Each case's rendering with
// `fits` decimals is that long or shorter: the host is asked for the text
// (its first edit is refused here, to end the rendering).  One decimal more
// and the finished text could not exist: the slot refuses it at once,
// asking the host for nothing, with the result null and nothing raised.
// The lengths count the sign only where a nonzero digit shows it, the group
// separators and the slot's "$", "%" and parentheses.
TEST_F(EntryTest, RefusesARenderingNoTextCanHold) {
  struct LimitCase {
    const char* name;
    int slot;
    uint32_t type;
    NumrtOperandWord operand;
    int32_t leadingZero, parentheses, grouping;
    int32_t fits;  // 2^31 - 1 less the characters beside the decimals
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const LimitCase cases[] = {
      {"5.", kRenderNumber, kLongType, ops_.Long(5), -2, 0, 0, kMax - 2},
      {"(1,234,567.)", kRenderNumber, kLongType, ops_.Long(-1234567), -2, -1, -1, kMax - 12},
      {"1,200.%", kRenderPercent, kLongType, ops_.Long(12), -2, 0, -1, kMax - 7},
      {"($1,234.)", kRenderCurrency, kDoubleType, ops_.Double(-1234.5), -2, -2, -2, kMax - 9},
      {"(50.%)", kRenderPercent, kDoubleType, ops_.Double(-0.5), -2, -1, 0, kMax - 6},
      {". (no sign: no digit shows)", kRenderNumber, kDoubleType, ops_.Double(-1e-20), 0, 0, 0,
       kMax - 1},
      {"-.", kRenderNumber, kDoubleType, ops_.Double(-0.5), 0, 0, 0, kMax - 2},
      {"309 digits grouped", kRenderNumber, kDoubleType, ops_.Double(1e308), -2, 0, -1,
       kMax - 309 - 102 - 1},
      {"31 digits grouped", kRenderNumber, kSingleType, ops_.Single(1e30f), -2, 0, -1,
       kMax - 31 - 10 - 1},
      {"($0.)", kRenderCurrency, kCurrencyType, ops_.Currency(-1), -2, -2, 0, kMax - 5},
  };
  for (const LimitCase& c : cases) {
    for (int32_t more : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (more != 0 ? ", one decimal too many" : ", fits"));
      host_.Arm(refhost::FailureSchedule{
          .failAt = 1, .calls = refhost::HostCallBit(refhost::HostCall::kTextEdit)});
      NumrtHostString* out = nullptr;
      Slot<NumrtRenderFn>(c.slot)(inst(), c.operand, c.fits + more, c.leadingZero, c.parentheses,
                                  c.grouping, FormatTypeWord(c.type), &out);
      EXPECT_EQ(out, nullptr);
      const int64_t creates =
          host_.callsByKind[static_cast<size_t>(refhost::HostCall::kCreateString)];
      EXPECT_EQ(creates, more != 0 ? 0 : 1);
      EXPECT_EQ(host_.injectedFailures, more != 0 ? 0 : 1);
      EXPECT_TRUE(host_.errors.empty());
      EXPECT_EQ(LiveStrings(), 0);
    }
  }
  // The locale's currency decimals are resolved first: 2^31 - 1 of them can
  // never fit beside "$1.".
  host_.locale.currencyDigits = kMax;
  host_.Arm(refhost::FailureSchedule{});
  NumrtHostString* out = nullptr;
  Slot<NumrtRenderFn>(kRenderCurrency)(inst(), ops_.Double(1.5), -1, NUMRT_FLAG_DEFAULT,
                                       NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
                                       FormatTypeWord(kDoubleType), &out);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host_.callsByKind[static_cast<size_t>(refhost::HostCall::kCreateString)], 0);
  EXPECT_EQ(host_.callsByKind[static_cast<size_t>(refhost::HostCall::kTextEdit)], 0);
  EXPECT_TRUE(host_.errors.empty());
}

// A host that refuses a text edit at any point of a rendering: each run
// fails the n-th edit alone, n = 1, 2, ... until a run needs no failure.
// A refused edit ends the slot with the result location null and nothing
// left alive; the run that fails nothing gives the whole text.  The cases
// reach the zero with decimals of a Long, the leading zero of a Currency
// fraction, the whole part of a Currency with grouping and a Double's sign.
TEST_F(EntryTest, RefusedEditsEndTheRenderingCleanly) {
  struct WalkCase {
    int slot;
    uint32_t type;
    NumrtOperandWord operand;
    int32_t decimals;
    const char* text;
  };
  const WalkCase cases[] = {
      {kRenderNumber, kLongType, ops_.Long(0), 2, "0.00"},
      {kRenderNumber, kCurrencyType, ops_.Currency(2500), 2, "0.25"},
      {kRenderNumber, kCurrencyType, ops_.Currency(12345000), 0, "1,235"},
      {kRenderCurrency, kCurrencyType, ops_.Currency(-12345000), 2, "($1,234.50)"},
      {kRenderNumber, kDoubleType, ops_.Double(-0.25), 2, "(0.25)"},  // parentheses on
      {kRenderPercent, kLongType, ops_.Long(12), 1, "1,200.0%"},
  };
  for (const WalkCase& c : cases) {
    int64_t failAt = 1;
    for (; failAt < 200; ++failAt) {
      host_.Arm(refhost::FailureSchedule{failAt, false, refhost::FailureStyle::kStatusNullOut,
                                         refhost::HostCallBit(refhost::HostCall::kTextEdit)});
      const int32_t before = LiveStrings();
      NumrtHostString* out = nullptr;
      Slot<NumrtRenderFn>(c.slot)(inst(), c.operand, c.decimals, -1, -1, -1, FormatTypeWord(c.type),
                                  &out);
      EXPECT_TRUE(host_.errors.empty()) << SlotOperation(c.slot) << " edit " << failAt;
      EXPECT_TRUE(host_.faults.empty()) << SlotOperation(c.slot) << " edit " << failAt;
      if (host_.injectedFailures == 0) {
        EXPECT_EQ(Take(out, before), c.text) << SlotOperation(c.slot);
        break;
      }
      EXPECT_EQ(out, nullptr) << SlotOperation(c.slot) << " with edit " << failAt << " refused";
      EXPECT_EQ(LiveStrings(), before) << SlotOperation(c.slot) << " edit " << failAt;
    }
    EXPECT_GT(failAt, 1) << SlotOperation(c.slot) << " made no edit";
  }
  host_.Arm(refhost::FailureSchedule{});
}

}  // namespace
}  // namespace numrt::testing
