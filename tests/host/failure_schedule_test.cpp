// The failure schedule counts the calls that have a failure path and fails
// the chosen one (or every one from it on) in each style; guarded objects
// record writes and releases by a library that does not own them.
#include <gtest/gtest.h>

#include "numrt/reference_host.h"

namespace numrt::refhost {
namespace {

// Each test builds its own host, creates its objects, arms the schedule and then calls through the
// method tables, comparing statuses, out values and the host's counters. Arming comes after the
// setup objects exist, and arming again starts the count afresh. Create preloads the out pointer
// with a value the caller picks, so getting that value back shows the pointer was left alone,
// while null shows it was cleared.
NumrtHostString* Create(ReferenceHost& host, NumrtHostString* start, int32_t* status) {
  NumrtHostServices* s = host.context()->services;
  NumrtHostString* out = start;
  *status = s->methods->CreateString(s, "x", &out);
  return out;
}

TEST(FailureSchedule, EachStyleOnAPointerOut) {
  struct Case {
    FailureStyle style;
    bool failureStatus;
    bool outKept;
  };
  for (const Case& c : {Case{FailureStyle::kStatusNullOut, true, false},
                        Case{FailureStyle::kStatusOutKept, true, true},
                        Case{FailureStyle::kSuccessNullOut, false, false}}) {
    SCOPED_TRACE(FailureStyleName(c.style));
    ReferenceHost host;
    NumrtHostString* old = host.NewString(u"OLD");
    // Calls are numbered from 1 and fromThenOn is left out, so of the three creations below only
    // the second fails.
    host.Arm({.failAt = 2, .style = c.style});
    int32_t status = 0;
    NumrtHostString* first = Create(host, old, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(first, old);  // call 1 succeeds
    NumrtHostString* second = Create(host, old, &status);
    // In the kSuccessNullOut case the status is not negative although no string came back, so a
    // caller has to check the pointer as well.
    EXPECT_EQ(status < 0, c.failureStatus);
    EXPECT_EQ(second, c.outKept ? old : nullptr);
    NumrtHostString* third = Create(host, old, &status);  // that call alone
    EXPECT_EQ(status, 0);
    EXPECT_NE(third, old);
    EXPECT_EQ(host.injectedFailures, 1);
    ASSERT_TRUE(host.firstInjected);
    EXPECT_EQ(host.firstInjected->call, HostCall::kCreateString);
    EXPECT_EQ(host.firstInjected->number, 2);
    // The refused call is counted too: 3 calls, 1 injected failure.
    EXPECT_EQ(host.callsByKind[static_cast<size_t>(HostCall::kCreateString)], 3);
    // The second result is left out because it is either null or old itself, and old holds just
    // one reference to release.
    for (NumrtHostString* t : {old, first, third}) t->methods->Release(t);
    EXPECT_EQ(host.LiveObjects(), 0);
  }
}

TEST(FailureSchedule, FromThenOnAndTheKindMask) {
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"12");
  // Only text edits count: the GetChars between them neither counts nor fails.
  host.Arm({.failAt = 2, .fromThenOn = true, .calls = HostCallBit(HostCall::kTextEdit)});
  EXPECT_EQ(s->methods->Append(s, "3", 0, -1, 0), 0);
  const uint16_t* chars = nullptr;
  EXPECT_EQ(s->methods->GetChars(s, &chars, -1), 0);
  // This is edit 2 and the Insert below is edit 3, so both fall in the failing range.
  EXPECT_LT(s->methods->Append(s, "4", 0, -1, 0), 0);
  EXPECT_LT(s->methods->Insert(s, 0, "5", 0, -1, 0), 0);
  EXPECT_EQ(ReferenceHost::Text(s), u"123");  // refused edits change nothing
  EXPECT_EQ(host.scheduledCalls, 3);
  EXPECT_EQ(host.injectedFailures, 2);

  // A text edit in the success style edits and reports the positive status.
  host.Arm({.failAt = 1, .style = FailureStyle::kSuccessNullOut});
  // The count began again at Arm, so this Append is call 1. A check for a negative status alone
  // would not notice the 1.
  EXPECT_EQ(s->methods->Append(s, "4", 0, -1, 0), 1);
  EXPECT_EQ(ReferenceHost::Text(s), u"1234");
  s->methods->Release(s);
}

TEST(FailureSchedule, ValueOutsAreNeverWritten) {
  ReferenceHost host;
  NumrtHostDate* d = host.NewDate({2026, 12, 24, 1, 2, 3});
  NumrtHostString* s = host.NewString(u"a.b");
  for (FailureStyle style : {FailureStyle::kStatusNullOut, FailureStyle::kSuccessNullOut}) {
    // One arming covers both GetDate and Find, because fromThenOn keeps failing after call 1.
    host.Arm({.failAt = 1, .fromThenOn = true, .style = style});
    int32_t y = -7, m = -7, day = -7, at = -7;
    const int32_t date = d->methods->GetDate(d, &y, &m, &day);
    const int32_t found = s->methods->Find(s, reinterpret_cast<const uint16_t*>(u"."), 0, -1, &at);
    EXPECT_EQ(date < 0, style != FailureStyle::kSuccessNullOut);
    EXPECT_EQ(found < 0, style != FailureStyle::kSuccessNullOut);
    // Four untouched values of -7 add up to -28.
    EXPECT_EQ(y + m + day + at, -28);
  }
  d->methods->Release(d);
  s->methods->Release(s);
}

TEST(FailureSchedule, GuardedObjectsRecordWritesAndForeignReleases) {
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"OLD");
  host.Guard(s);
  // The guarded count is 1, so this goes to 2 and the Release returns to 1.
  s->methods->AddRef(s);
  s->methods->Release(s);  // back to the guarded count: no fault
  EXPECT_TRUE(host.faults.empty());
  s->methods->Append(s, "x", 0, -1, 0);
  s->methods->Release(s);
  // One fault is for the Append, the other for the Release that drops below the guarded count.
  EXPECT_EQ(host.faults.size(), 2u);
}

TEST(Accounting, LocaleReleaseRecordIsBounded) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostServices* s = host.context()->services;
  const NumrtGuid classId = NUMRT_LOCALE_CLASS_ID_INIT;
  const NumrtGuid interfaceId = NUMRT_LOCALE_INTERFACE_ID_INIT;
  for (int i = 0; i < 100; ++i) {
    void* out = nullptr;
    s->methods->CreateObject(s, &classId, nullptr, &interfaceId, &out);
    auto* service = static_cast<NumrtLocaleService*>(out);
    NumrtLocaleInfo* info = nullptr;
    service->methods->GetLocaleInfo(service, &info);
    info->methods->Release(info);
    service->methods->Release(service);
  }
  EXPECT_EQ(host.localeReleases.size(), ReferenceHost::kLocaleReleasesKept);
  EXPECT_EQ(host.localeReleases.back(), "LocaleService");
  // Each round releases an info and then its service, so 100 rounds give 200. The counter keeps
  // the full total while the list stops at its cap.
  EXPECT_EQ(host.localeReleaseCount, 200);
}

}  // namespace
}  // namespace numrt::refhost
