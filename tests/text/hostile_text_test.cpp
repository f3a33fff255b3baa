// The parsers and renderers against hostile input: very long texts, texts
// of blanks only, every code unit, unmatched signs, every code unit as a
// separator, and random texts over the grammar's characters.  Each call must
// finish, raise only its documented errors and release every temporary
// text; the host must see no misuse.
#include <cstdint>
#include <random>
#include <string>

#include "text_test_support.h"

namespace numrt::testing {
namespace {

constexpr uint64_t kExponentMask = 0x7FF0000000000000u;

class HostileText : public TextSlotTest {
 protected:
  // Every slot on one text.  The general grammar's slots agree with each
  // other: TextIsNumber says yes exactly when the Double parse raised
  // nothing, or raised 6 for a value the exponent carried to infinity.
  void Everything(std::u16string_view text) {
    const Outcome d = Wide(text, kD);
    const int32_t isNumber = IsNumber(text);
    const bool infinite = (d.bits & kExponentMask) == kExponentMask;
    if (d.errors.empty()) {
      EXPECT_EQ(isNumber, -1);
    } else {
      ASSERT_EQ(d.errors.size(), 1u);
      EXPECT_TRUE(d.errors[0] == 6 || d.errors[0] == 13) << d.errors[0];
      EXPECT_EQ(isNumber, infinite ? -1 : 0);
      if (!infinite) {
        EXPECT_EQ(d.bits, 0u);
      }
    }
    const Outcome c = Wide(text, kC);
    for (int32_t e : c.errors) EXPECT_TRUE(e == 6 || e == 13) << e;
    EXPECT_LE(std::count(c.errors.begin(), c.errors.end(), 13), 1);
    for (uint32_t type : {kL, kS}) {
      const Outcome n = Narrow(text, type);
      EXPECT_LE(n.errors.size(), 2u);
      for (int32_t e : n.errors) EXPECT_TRUE(e == 6 || e == 13) << e;
    }
  }
};

TEST_F(HostileText, VeryLongTexts) {
  const size_t n = 100000;
  Everything(std::u16string(n, u'9'));
  Everything(std::u16string(n, u'0') + u"1");
  Everything(u"0." + std::u16string(n, u'3'));
  Everything(std::u16string(n, u' '));
  Everything(std::u16string(n, u','));
  Everything(std::u16string(n, u'.'));
  Everything(std::u16string(n, u'$'));
  Everything(std::u16string(n, u'-'));
  Everything(u"1E" + std::u16string(n, u'9'));
  Everything(u"1E" + std::u16string(n, u' '));
  Everything(u"&h" + std::u16string(n, u'F'));
  Everything(u"&o" + std::u16string(n, u'7'));
  Everything(std::u16string(n, u'\0'));
  std::u16string grouped;
  for (size_t i = 0; i < n / 4; ++i) grouped += u"123,";
  Everything(grouped);
  const Outcome zeros = Wide(std::u16string(n, u'0') + u"1.5", kD);
  EXPECT_EQ(zeros.bits, Bits(1.5));
  EXPECT_EQ(Wide(std::u16string(n, u'0') + u"1.5", kC).bits, 15000u);
}

TEST_F(HostileText, BlanksOnly) {
  for (std::u16string_view text :
       {u" ", u"\t", u"\r\n", u" \t\r\n \t", u"\x0B", u"\x0C", u"\u00A0", u"\u3000"}) {
    Everything(text);
    EXPECT_EQ(Wide(text, kD).errors, std::vector<int32_t>{13});
  }
  EXPECT_EQ(Wide(u" \t\r\n", kC).errors, std::vector<int32_t>{});
}

TEST_F(HostileText, UnmatchedSigns) {
  for (std::u16string_view text :
       {u"+",  u"-",  u"--5", u"5--",  u"+-5",  u"5+-", u"-5+",   u"+5-",   u"5-5", u"-",    u"- ",
        u" -", u"-$", u"$-",  u"-&h1", u"&h-1", u"-E1", u"1E--1", u"1E+-1", u"1E-", u"1-E1", u"(5)",
        u"5)", u"((", u"-.",  u"-,",   u".-",   u"$-$", u"--",    u"++",    u"-+",  u"+-"}) {
    Everything(text);
  }
  EXPECT_EQ(Wide(u"--5", kD).errors, std::vector<int32_t>{13});
  EXPECT_EQ(Wide(u"-5-", kD).errors, std::vector<int32_t>{13});
  EXPECT_EQ(Wide(u"--5", kC).errors, std::vector<int32_t>{13});
}

TEST_F(HostileText, EveryCodeUnit) {
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const char16_t c = static_cast<char16_t>(unit);
    const std::u16string alone(1, c);
    const Outcome d = Wide(alone, kD);
    const bool digit = unit >= '0' && unit <= '9';
    EXPECT_EQ(d.errors.empty(), digit) << unit;
    EXPECT_EQ(IsNumber(u"1" + alone + u"2") == -1, digit || unit == '.' || unit == ',' ||
                                                       unit == 'e' || unit == 'E' || unit == 'd' ||
                                                       unit == 'D')
        << unit;
    // Outside ASCII no code unit is a blank, a digit, a sign or a separator.
    if (unit >= 0x80) {
      EXPECT_EQ(Wide(u"1" + alone, kD).errors, std::vector<int32_t>{13}) << unit;
      EXPECT_EQ(Wide(alone + u"1", kC).errors, std::vector<int32_t>{13}) << unit;
      EXPECT_EQ(Wide(u"1E" + alone, kD).errors, std::vector<int32_t>{6}) << unit;
    }
  }
}

TEST_F(HostileText, EveryCodeUnitAsASeparator) {
  auto render = Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
  const NumrtOperandWord half = ops_.Double(1.5);
  const NumrtOperandWord money = ops_.Currency(-15000);
  for (uint32_t unit = 0; unit <= 0xFFFF; unit += (unit < 0x800 ? 1 : 97)) {
    const std::u16string separator(1, static_cast<char16_t>(unit));
    host_.locale.decimalSeparator = separator;
    host_.locale.thousandsSeparator = separator;
    Wide(u"1" + separator + u"5", kD);
    Wide(u"1" + separator + u"5", kC);
    IsNumber(separator + u"1");
    for (NumrtOperandWord operand : {half, money}) {
      NumrtHostString* out = nullptr;
      const uint32_t type = operand == half ? kD : kC;
      render(inst(), operand, MakeTypeWord(type, 0, 0), &out);
      ASSERT_NE(out, nullptr);
      const std::u16string text = ReferenceHost::Text(out);
      out->methods->Release(out);
      if (unit != '0' && unit != '5') {
        EXPECT_EQ(text, (type == kD ? u"1" : u"-1") + separator + u"5") << unit;
      }
    }
    host_.Collect();
  }
  EXPECT_EQ(LiveStrings(), 0);
}

// Random texts over the characters the grammars care about.
TEST_F(HostileText, RandomTextsOverTheGrammarsCharacters) {
  const std::u16string alphabet = u"0123456789.,+-$&hHoOeEdDxF \t\r\n\u00A0\u066B";
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> length(0, 24);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    for (size_t i = length(random); i > 0; --i) text.push_back(alphabet[pick(random)]);
    Everything(text);
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round << " text [" << std::string(text.begin(), text.end())
                    << "]";
      break;
    }
  }
}

}  // namespace
}  // namespace numrt::testing
