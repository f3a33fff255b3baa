// The exponent's characters cannot be read: a host text whose GetChars
// fails.  The parse reports an overflow and the exponent substring is still
// released.
#include <cstdint>
#include <string>

#include "text/number_parsing.h"
#include "text_test_support.h"

namespace numrt::testing {
namespace {

// A minimal host text over a fixed UTF-16 string; its substrings are
// further FakeTexts whose GetChars fails.
struct FakeText {
  // Must stay the first member: a FakeText is passed as a NumrtHostString, and the parser reaches
  // its methods through this pointer.
  const NumrtHostStringMethods* methods;
  std::u16string text;
  int32_t refs = 1;
  // Not owned. FakeSubstring writes into it unconditionally, so it must be set on a text that is
  // going to be split.
  FakeText* substring = nullptr;
};

FakeText* Of(NumrtHostString* s) { return reinterpret_cast<FakeText*>(s); }

// Only counts and frees nothing, as the texts live on the test's stack; the count can still be
// read after the last release.
int32_t FakeRelease(NumrtHostString* s) { return --Of(s)->refs; }
int32_t FakeLength(NumrtHostString* s) { return static_cast<int32_t>(Of(s)->text.size()); }
uint32_t FakeCharAt(NumrtHostString* s, int32_t i) {
  const auto& t = Of(s)->text;
  return i >= 0 && static_cast<size_t>(i) < t.size() ? t[static_cast<size_t>(i)] : 0;
}
int32_t FailingGetChars(NumrtHostString*, const uint16_t**, int32_t) {
  // The top bit makes this status negative, which marks a failure.
  return static_cast<int32_t>(0x8007000Eu);
}
int32_t FakeSubstring(NumrtHostString* s, int32_t start, int32_t, NumrtHostString** out) {
  FakeText* self = Of(s);
  // The requested length is ignored and everything from start is taken, which for "1E5" from index
  // 2 gives "5".
  self->substring->text = self->text.substr(static_cast<size_t>(start));
  self->substring->refs = 1;
  *out = reinterpret_cast<NumrtHostString*>(self->substring);
  return 0;
}

const NumrtHostStringMethods kFakeMethods = [] {
  // Methods not assigned below stay null, so a parser change that calls another one needs it added
  // here.
  NumrtHostStringMethods m{};
  m.Release = &FakeRelease;
  m.Length = &FakeLength;
  m.CharAt = &FakeCharAt;
  m.GetChars = &FailingGetChars;
  m.Substring = &FakeSubstring;
  return m;
}();

class UnreadableExponent : public SlotTest {};

TEST_F(UnreadableExponent, IsAnOverflowAndTheSubstringIsReleased) {
  FakeText rest{&kFakeMethods, u""};
  FakeText text{&kFakeMethods, u"1E5", 1, &rest};
  double out = 9.0;
  Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(
      inst(), reinterpret_cast<NumrtHostString*>(&text), NUMRT_TYPE_DOUBLE, &out);
  // The 9.0 set beforehand shows that the failed parse really wrote a zero.
  EXPECT_EQ(Bits(out), Bits(0.0));
  EXPECT_EQ(host_.errors, std::vector<int32_t>{6});
  EXPECT_EQ(rest.text, u"5");
  EXPECT_EQ(rest.refs, 0);
  EXPECT_EQ(text.refs, 1);

  int32_t exponent = 77;
  EXPECT_EQ(ParseExponent(reinterpret_cast<HostString*>(&rest), &exponent), NUMRT_E_FAIL);
  // A failed read leaves the caller's exponent untouched.
  EXPECT_EQ(exponent, 77);
  rest.text.clear();
  // An empty text is refused before its characters are asked for; otherwise the failing GetChars
  // would give NUMRT_E_FAIL again.
  EXPECT_EQ(ParseExponent(reinterpret_cast<HostString*>(&rest), &exponent), NUMRT_E_INVALIDARG);
  EXPECT_EQ(ParseExponent(nullptr, &exponent), NUMRT_E_INVALIDARG);
}

}  // namespace
}  // namespace numrt::testing
