// NumberToText (slot 25) through the table, in the plain and padded forms.
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "text_test_support.h"

namespace numrt::testing {
namespace {

// Checks the text that slot 25 makes of Double, Single, Currency and Boolean operands, and the
// empty text it gives for other types. The tests go through Text, which calls the slot, takes over
// the one reference it returns, copies the characters, releases the text and then hands back or
// checks the errors. Only the check with a second host calls the slot itself, since Text is tied
// to host_. Mode 0 asks for the plain form; the nonzero modes tried give the padded one, with a
// blank where a number's minus sign would stand and no zero before the separator.
class NumberToText : public TextSlotTest {
 protected:
  // The text the slot made, released after reading; the errors it raised.
  std::string Text(NumrtOperandWord operand, uint32_t type, uint32_t mode,
                   std::vector<int32_t>* errors = nullptr) {
    // Errors add up in the host across calls, so they are cleared first; the caller's vector then
    // holds this call's errors alone.
    host_.ClearErrors();
    const int32_t before = LiveStrings();
    NumrtHostString* out = nullptr;
    Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(inst(), operand,
                                                         MakeTypeWord(type, 0, mode), &out);
    EXPECT_NE(out, nullptr);
    // A null result has no methods to call, so the helper stops here; the marker matches no text
    // expected in these tests.
    if (out == nullptr) return "<none>";
    EXPECT_EQ(ReferenceHost::RefCount(out), 1);
    EXPECT_EQ(LiveStrings(), before + 1) << "only the result text may stay alive";
    std::string text = ReferenceHost::Utf8(out);
    out->methods->Release(out);
    if (errors != nullptr) {
      *errors = host_.errors;
    } else {
      EXPECT_TRUE(host_.errors.empty()) << text;
    }
    return text;
  }
};

struct Row {
  const char* name;
  uint32_t type;
  double number;  // Double and Single operands
  int64_t raw;    // Currency and Boolean operands
  const char* plain;
  const char* padded;
};

TEST_F(NumberToText, PlainAndPaddedForms) {
  // The digits are those of step-by-step scaling, not of exact rounding: -1e-300 shows as
  // -9.99999999999999E-301. A Double has 15 significant digits and a Single 7, so 1e15 and 1e7
  // need an exponent. 0.00001 has one digit and stays positional, while 1.234567890123456e-5 fills
  // all 15 and takes the exponent form.
  const Row rows[] = {
      {"1.5", kD, 1.5, 0, "1.5", " 1.5"},
      {"0.5", kD, 0.5, 0, "0.5", " .5"},
      {"-0.5", kD, -0.5, 0, "-0.5", "-.5"},
      {"0", kD, 0.0, 0, "0", " 0"},
      {"-0", kD, -0.0, 0, "0", " 0"},
      {"1e15", kD, 1e15, 0, "1E+15", " 1E+15"},
      {"1/3", kD, 1.0 / 3.0, 0, "0.333333333333333", " .333333333333333"},
      {"0.00001", kD, 0.00001, 0, "0.00001", " .00001"},
      {"1.23e-5", kD, 1.234567890123456e-5, 0, "1.23456789012346E-05", " 1.23456789012346E-05"},
      {"-1e-300", kD, -1e-300, 0, "-9.99999999999999E-301", "-9.99999999999999E-301"},
      {"max", kD, std::numeric_limits<double>::max(), 0, "1.79769313486235E+308",
       " 1.79769313486235E+308"},
      {"S 0.1", kS, 0.1, 0, "0.1", " .1"},
      {"S 1e7", kS, 1e7, 0, "1E+07", " 1E+07"},
      {"S -2.5", kS, -2.5, 0, "-2.5", "-2.5"},
      {"C 15000", kC, 0, 15000, "1.5", " 1.5"},
      {"C 1", kC, 0, 1, "0.0001", " .0001"},
      {"C -5000", kC, 0, -5000, "-0.5", "-.5"},
      {"C 0", kC, 0, 0, "0", " 0"},
      {"C min", kC, 0, INT64_MIN, "-922337203685477.5808", "-922337203685477.5808"},
      {"B -1", kB, 0, -1, "True", "True"},
      {"B 7", kB, 0, 7, "True", "True"},
      {"B 0", kB, 0, 0, "False", "False"},
      {"L 5", kL, 0, 5, "", ""},
      {"type 4", 4, 0, 5, "", ""},
      {"type 0x102", 0x102, 1.5, 0, "", ""},  // the whole upper half is the type
  };
  for (const auto& r : rows) {
    for (uint32_t mode : {0u, 1u, 0xFFu}) {
      NumrtOperandWord operand = 0;
      switch (r.type) {
        case kD:
        case 0x102: operand = ops_.Double(r.number); break;
        case kS: operand = ops_.Single(static_cast<float>(r.number)); break;
        case kC: operand = ops_.Currency(r.raw); break;
        // Boolean rows come here too; the row with 7 holds the slot to True for a nonzero value
        // other than -1.
        default: operand = ops_.Long(static_cast<int32_t>(r.raw)); break;
      }
      EXPECT_EQ(Text(operand, r.type, mode), mode == 0 ? r.plain : r.padded)
          << r.name << " mode " << mode;
    }
  }
}

TEST_F(NumberToText, NonFiniteValuesRaiseSixAndGiveAnEmptyText) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (uint32_t mode : {0u, 1u}) {
    // Text overwrites the vector on each call, so one serves all five checks. The result is still
    // an owned, empty text, not null, and the padded mode adds no blank to it.
    std::vector<int32_t> errors;
    EXPECT_EQ(Text(ops_.Double(inf), kD, mode, &errors), "");
    EXPECT_EQ(errors, std::vector<int32_t>{6});
    EXPECT_EQ(Text(ops_.Double(-inf), kD, mode, &errors), "");
    EXPECT_EQ(errors, std::vector<int32_t>{6});
    EXPECT_EQ(Text(ops_.Double(nan), kD, mode, &errors), "");
    EXPECT_EQ(errors, std::vector<int32_t>{6});
    EXPECT_EQ(Text(ops_.Single(static_cast<float>(inf)), kS, mode, &errors), "");
    EXPECT_EQ(errors, std::vector<int32_t>{6});
    EXPECT_EQ(Text(ops_.Single(static_cast<float>(nan)), kS, mode, &errors), "");
    EXPECT_EQ(errors, std::vector<int32_t>{6});
  }
}

TEST_F(NumberToText, FollowsTheLocaleDecimalSeparator) {
  // The separator changes between calls on one instance, so one kept from an earlier call would
  // fail here.
  host_.locale.decimalSeparator = u",";
  EXPECT_EQ(Text(ops_.Double(1.5), kD, 0), "1,5");
  EXPECT_EQ(Text(ops_.Currency(15000), kC, 1), " 1,5");
  host_.locale.decimalSeparator = u"\u066B";  // reaches the text whole
  EXPECT_EQ(Text(ops_.Double(1.5), kD, 0), "1\u066B5");
  EXPECT_EQ(Text(ops_.Currency(-5000), kC, 0), "-0\u066B5");
  host_.locale.decimalSeparator = u"";
  EXPECT_EQ(Text(ops_.Double(1.5), kD, 0), "1.5");
  ReferenceHost other;
  // Without a locale object the slot still delivers its text, with a point, and raises nothing;
  // text to number raises 6 there.
  other.fail.createObject = true;
  refhost::Instance second(other, &_libConstructor);
  NumrtHostString* out = nullptr;
  second.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(second.get(), ops_.Double(2.25),
                                                              MakeTypeWord(kD, 0, 0), &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ReferenceHost::Utf8(out), "2.25");
  out->methods->Release(out);
  EXPECT_EQ(other.LiveObjects(), 0);
  EXPECT_TRUE(other.errors.empty());
}

}  // namespace
}  // namespace numrt::testing
