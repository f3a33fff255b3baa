// The reference host behaves as the library relies on: text methods with
// their clamping rules, reference counts, misuse recorded, locale settings
// read live, failure switches.
#include "numrt/reference_host.h"

#include <gtest/gtest.h>

namespace numrt::refhost {
namespace {

// The tests drive the host through the same method tables a library would use and then read its
// state from outside, through Text, RefCount, the live counts and the fault list. A fresh host per
// test keeps faults and switches from leaking between tests. U gives a UTF-16 literal the pointer
// type that wide text arguments need; the editing calls pass 0 as last argument for narrow text
// and a nonzero value for wide.
const uint16_t* U(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

TEST(HostString, EditingMethods) {
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"12345");
  const NumrtHostStringMethods* m = s->methods;
  EXPECT_EQ(m->Length(s), 5);
  // Only the two characters from index 3 on exist, so "12345" becomes "123".
  EXPECT_EQ(m->Delete(s, 3, 100), 0);  // a count past the end is clamped
  EXPECT_EQ(ReferenceHost::Text(s), u"123");
  EXPECT_EQ(m->Insert(s, 3, "ab", 0, -1, 0), 0);  // index = length appends
  EXPECT_EQ(ReferenceHost::Text(s), u"123ab");
  EXPECT_EQ(m->Insert(s, 0, U(u"xyz"), 1, 1, -1), 0);  // start 1, count 1, wide
  EXPECT_EQ(ReferenceHost::Text(s), u"y123ab");
  EXPECT_EQ(m->Prepend(s, "-", 0, -1, 0), 0);
  EXPECT_EQ(m->Append(s, U(u"\u20AC"), 0, -1, -1), 0);
  EXPECT_EQ(ReferenceHost::Text(s), u"-y123ab\u20AC");
  // The text now has 8 units, so 7 is the last valid index and 8 the first one past the end.
  EXPECT_EQ(m->CharAt(s, 7), 0x20ACu);
  EXPECT_EQ(m->CharAt(s, 8), 0u);  // past the end
  EXPECT_EQ(m->CharAt(s, -1), 0u);
  EXPECT_EQ(m->SetCharAt(s, 0, '+'), 0);
  // Unlike CharAt, writing at index = length is refused and recorded.
  EXPECT_NE(m->SetCharAt(s, 8, '+'), 0);
  EXPECT_EQ(m->Assign(s, "0.5", 0, -1, 0), 0);
  EXPECT_EQ(ReferenceHost::Text(s), u"0.5");
  // The text is "0.5", so index 3 would still append and 4 is the first index refused.
  EXPECT_NE(m->Insert(s, 4, "x", 0, -1, 0), 0);  // beyond the end
  EXPECT_EQ(m->Release(s), 0);
  // The calls outside the text are recorded as misuse; past the end is
  // CharAt's 0, no misuse.
  const char* const recorded[] = {"HostString.CharAt at index -1 of a text of 8",
                                  "HostString.SetCharAt at index 8 of a text of 8",
                                  "HostString.Insert at index 4 of a text of 3"};
  // The size is asserted first, so a missing fault ends the test before the loop indexes past the
  // list.
  ASSERT_EQ(host.faults.size(), std::size(recorded));
  for (size_t i = 0; i < std::size(recorded); ++i) EXPECT_EQ(host.faults[i], recorded[i]);
}

// Length can be made to lie through the schedule (a negative length) and
// CharAt to set the bits above the code unit.
TEST(HostString, LyingLengthAndUpperBits) {
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"7");
  host.Arm({.failAt = 1,
            .fromThenOn = true,
            .style = FailureStyle::kStatusNullOut,
            .calls = HostCallBit(HostCall::kLength)});
  // The style picks the false length: INT32_MIN here, -1 under kStatusOutKept below.
  EXPECT_EQ(s->methods->Length(s), INT32_MIN);
  // Arming again replaces the fromThenOn schedule; otherwise the second Length below would fail
  // too.
  host.Arm({.failAt = 1, .style = FailureStyle::kStatusOutKept});
  EXPECT_EQ(s->methods->Length(s), -1);
  EXPECT_EQ(s->methods->Length(s), 1);  // that call alone
  // Two lengths were falsified in this test, but the counter shows 1 because Arm also resets the
  // injected counts.
  EXPECT_EQ(host.injectedByKind[static_cast<size_t>(HostCall::kLength)], 1);
  host.charAtUpperBits = 0xABCD0000u;
  // '7' is 0x37, so the unit sits in the low 16 bits and a caller must mask off the rest.
  EXPECT_EQ(s->methods->CharAt(s, 0), 0xABCD0037u);
  EXPECT_EQ(s->methods->CharAt(s, 1), 0u);  // past the end stays 0
  s->methods->Release(s);
  EXPECT_TRUE(host.faults.empty());
}

TEST(HostString, FindGetCharsAndSubstring) {
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"1.5E+10");
  int32_t at = -1;
  EXPECT_EQ(s->methods->Find(s, U(u"E"), 0, -1, &at), 0);
  EXPECT_EQ(at, 3);
  // The search is case-sensitive, and "not found" is the positive status 1, not a negative
  // failure.
  EXPECT_EQ(s->methods->Find(s, U(u"e"), 0, -1, &at), 1);
  const uint16_t* chars = nullptr;
  EXPECT_EQ(s->methods->GetChars(s, &chars, -1), 0);
  EXPECT_EQ(chars[7], 0u);  // zero-ended
  NumrtHostString* tail = nullptr;
  // A count of -1 takes everything from index 4. The result is a separate string with its own
  // reference, hence two live strings and two releases.
  EXPECT_EQ(s->methods->Substring(s, 4, -1, &tail), 0);
  EXPECT_EQ(ReferenceHost::Text(tail), u"+10");
  EXPECT_EQ(host.LiveObjects(ObjectKind::kString), 2);
  tail->methods->Release(tail);
  s->methods->Release(s);
  EXPECT_EQ(host.LiveObjects(), 0);
}

TEST(Accounting, CountsReferencesAndRecordsMisuse) {
  ReferenceHost host;
  NumrtHostDate* d = host.NewDate({2026, 12, 22, 17, 30, 5});
  EXPECT_EQ(ReferenceHost::RefCount(d), 1);
  EXPECT_EQ(d->methods->AddRef(d), 2);
  EXPECT_EQ(d->methods->Release(d), 1);
  EXPECT_EQ(d->methods->Release(d), 0);
  EXPECT_TRUE(host.faults.empty());
  // These late calls rely on the host keeping released objects; with keepReleasedObjects cleared,
  // the record would already be freed.
  d->methods->Release(d);  // one release too many
  int32_t y, m, day;
  d->methods->GetDate(d, &y, &m, &day);  // use after the last release
  EXPECT_EQ(host.faults.size(), 2u);
  host.Collect();
  EXPECT_EQ(host.LiveObjects(), 0);
}

TEST(Services, AllocateFreeAndFailureSwitches) {
  ReferenceHost host;
  NumrtHostServices* s = host.context()->services;
  void* block = nullptr;
  EXPECT_EQ(s->methods->Allocate(s, &block, 64), 0);
  EXPECT_EQ(host.LiveBlocks(), 1);
  EXPECT_EQ(s->methods->Free(s, &block), 0);
  EXPECT_EQ(host.LiveBlocks(), 0);
  host.fail.allocate = true;
  EXPECT_LT(s->methods->Allocate(s, &block, 64), 0);
  host.fail.allocate = false;
  host.fail.allocateNull = true;
  // A non-null start value makes the null below proof that Allocate wrote the pointer, even though
  // it reported success.
  block = &host;
  EXPECT_EQ(s->methods->Allocate(s, &block, 64), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(host.faults.empty());
}

TEST(Services, LocaleServiceOnlyForItsIdentifiers) {
  ReferenceHost host;
  NumrtHostServices* s = host.context()->services;
  const NumrtGuid classId = NUMRT_LOCALE_CLASS_ID_INIT;
  const NumrtGuid interfaceId = NUMRT_LOCALE_INTERFACE_ID_INIT;
  void* out = &host;
  // The two identifiers are swapped, so neither matches its place; the call fails and clears the
  // preset out pointer.
  EXPECT_LT(s->methods->CreateObject(s, &interfaceId, nullptr, &classId, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(s->methods->CreateObject(s, &classId, nullptr, &interfaceId, &out), 0);
  auto* service = static_cast<NumrtLocaleService*>(out);
  ASSERT_NE(service, nullptr);
  // Unlike the counted schedule, a switch stays on until it is cleared, so it is turned off before
  // the next call.
  host.fail.getLocaleInfo = true;
  NumrtLocaleInfo* info = nullptr;
  EXPECT_LT(service->methods->GetLocaleInfo(service, &info), 0);
  EXPECT_EQ(info, nullptr);
  host.fail.getLocaleInfo = false;
  EXPECT_EQ(service->methods->GetLocaleInfo(service, &info), 0);
  ASSERT_NE(info, nullptr);

  // Settings are read at each call, so a change shows at the next one.
  NumrtHostString* text = nullptr;
  host.locale.decimalSeparator = u",";
  info->methods->GetDecimalSeparator(info, &text);
  EXPECT_EQ(ReferenceHost::Text(text), u",");
  text->methods->Release(text);
  host.locale.decimalSeparator.reset();
  // The variable still holds the released string, so it is cleared to let the check below show
  // that nothing was returned.
  text = nullptr;
  EXPECT_LT(info->methods->GetDecimalSeparator(info, &text), 0);
  EXPECT_EQ(text, nullptr);
  int32_t digits = 99;
  // With no value set, the caller's own number survives, so a caller needs a default in place
  // before the call.
  host.locale.currencyDigits.reset();
  info->methods->GetCurrencyDigits(info, &digits);
  EXPECT_EQ(digits, 99);  // wrote nothing
  // The info goes before the service that supplied it, and localeReleases is expected in that same
  // order.
  info->methods->Release(info);
  service->methods->Release(service);
  EXPECT_EQ(host.localeReleases, (std::vector<std::string>{"LocaleInfo", "LocaleService"}));
  EXPECT_EQ(host.LiveObjects(), 0);
}

TEST(Context, RaiseErrorIsRecorded) {
  ReferenceHost host;
  NumrtHostContext* c = host.context();
  // raiseError returns to its caller instead of leaving the call, and the third argument is the
  // number stored in errors.
  EXPECT_EQ(c->raiseError(c, 0, 6, 0), 0);
  EXPECT_EQ(c->raiseError(c, 0, 13, 0), 0);
  EXPECT_EQ(host.errors, (std::vector<int32_t>{6, 13}));
  EXPECT_TRUE(host.faults.empty());
  // The context's words sit where the library reads them.
  EXPECT_EQ(reinterpret_cast<uintptr_t*>(c)[1], reinterpret_cast<uintptr_t>(c->services));
  // Eleven pointer-sized words precede this member: byte 88 with 8-byte pointers, 44 with 4-byte
  // ones.
  EXPECT_EQ(offsetof(NumrtHostContext, raiseError), 11 * sizeof(uintptr_t));
}

}  // namespace
}  // namespace numrt::refhost

namespace numrt::refhost {
namespace {

TEST(Accounting, ObjectsFreedAtLastReleaseWhenAsked) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostString* a = host.NewString(u"a");
  NumrtHostString* b = host.NewString(u"b");
  NumrtHostString* c = host.NewString(u"c");
  // The release order a, c, b differs from the creation order, so the accounting must cope with an
  // object leaving from any position while the others stay readable.
  a->methods->Release(a);
  EXPECT_EQ(host.LiveObjects(), 2);
  EXPECT_EQ(ReferenceHost::Text(c), u"c");
  c->methods->Release(c);
  b->methods->Release(b);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_TRUE(host.faults.empty());
}

}  // namespace
}  // namespace numrt::refhost
