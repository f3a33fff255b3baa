// The Currency grammar through slot 23 with result type Currency.
#include <cstdint>
#include <string>

#include "text_test_support.h"

namespace numrt::testing {
namespace {

struct CurrencyCase {
  std::u16string_view text;
  int64_t raw;
  std::vector<int32_t> errors;
};

class CurrencyParser : public TextSlotTest {
 protected:
  void Expect(const std::vector<CurrencyCase>& cases) {
    for (const auto& c : cases) {
      const Outcome o = Wide(c.text, kC);
      const std::string shown(c.text.begin(), c.text.end());
      EXPECT_EQ(static_cast<int64_t>(o.bits), c.raw) << "[" << shown << "]";
      EXPECT_EQ(o.errors, c.errors) << "[" << shown << "]";
    }
  }
};

TEST_F(CurrencyParser, DefaultSeparators) {
  Expect({
      {u"1.23456", 12346, {}},
      {u"1.00005", 10000, {}},
      {u"1.00015", 10002, {}},
      {u"1.000051", 10000, {}},  // only the fifth decimal is looked at
      {u"1.00006", 10001, {}},
      {u"1.2345", 12345, {}},
      {u"1.23455", 12346, {}},
      {u"1.23445", 12344, {}},
      {u"1.2344x", 12344, {}},  // the character after the fourth decimal is never checked
      {u"12 ", 120000, {13}},
      {u"$ $-5", -50000, {}},
      {u"", 0, {}},
      {u"  $ ", 0, {}},
      {u"-", 0, {}},
      {u"1E3", 10000, {13}},  // keeps what it read, scaled
      {u"1,234.5", 12345000, {}},
      {u"1.2,3", 12300, {}},    // grouping ignored after the decimal separator too
      {u"1.2.3", 12000, {13}},  // a second decimal separator is outside the grammar
      {u"- 5", 0, {13}},
      {u"+7", 70000, {}},
      {u"-0.0001", -1, {}},
      {u"0.00005", 0, {}},
      {u"0.00015", 2, {}},
      {u"-1.00015", -10002, {}},
      {u"12-", 120000, {13}},
  });
}

// Values near the ends of the range: a step that leaves the range for the
// number's sign raises 6, the minimum itself does not.
TEST_F(CurrencyParser, RangeLimits) {
  Expect({
      {u"922337203685477.5807", INT64_MAX, {}},
      {u"-922337203685477.5808", INT64_MIN, {}},
      {u"-922337203685477.5807", -INT64_MAX, {}},
      {u"922337203685477.5808", INT64_MIN, {6}},   // the last digit would wrap
      {u"922337203685477.58075", INT64_MIN, {6}},  // the rounding step would wrap
      {u"922337203685477.58074", INT64_MAX, {}},
      {u"-922337203685477.58085", INT64_MIN, {}},   // a tie on an even value
      {u"-922337203685477.58086", INT64_MAX, {6}},  // wraps past the minimum
      {u"922337203685477", 9223372036854770000, {}},
      {u"922337203685478", static_cast<int64_t>(9223372036854780000u), {6}},  // last scaling
      {u"-922337203685478", static_cast<int64_t>(0u - 9223372036854780000u), {6}},
  });
}

// Far above the range every further step raises 6 and the value wraps; no
// text is silently wrong.
TEST_F(CurrencyParser, LongDigitRunsRaiseOnEveryOverflowingStep) {
  const Outcome o = Wide(std::u16string(25, u'9'), kC);
  EXPECT_FALSE(o.errors.empty());
  for (int32_t e : o.errors) EXPECT_EQ(e, 6);
}

TEST_F(CurrencyParser, OtherLocales) {
  host_.locale.thousandsSeparator = u" ";
  Expect({{u"12 ", 120000, {}}, {u"1 234,5", 12340000, {13}}});

  host_.locale.decimalSeparator = u".";
  host_.locale.thousandsSeparator = u".";
  Expect({{u"1.5.0", 15000, {}}, {u"1.5", 15000, {}}});

  host_.locale.decimalSeparator = u",";
  host_.locale.thousandsSeparator = u".";
  Expect({{u"1.234,5", 12345000, {}}, {u"1,5", 15000, {}}});

  host_.locale.decimalSeparator = u"\u066B";
  host_.locale.thousandsSeparator = u"\u066C";
  Expect({{u"1\u066C234\u066B5", 12345000, {}}, {u"1k5", 10000, {13}}});
}

// No locale is not an error for the Currency grammar: the defaults apply.
TEST_F(CurrencyParser, MissingLocaleUsesDefaults) {
  host_.fail.createObject = true;
  Expect({{u"1,234.5", 12345000, {}}});
  host_.fail.createObject = false;
  host_.fail.getLocaleInfo = true;
  Expect({{u"2.5", 25000, {}}});
}

}  // namespace
}  // namespace numrt::testing
