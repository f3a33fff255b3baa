// The reference host's record pool (released objects not kept): a record
// freed at its last release comes back as a clean object of another kind,
// and the accounting counts it only while it is alive.
#include <gtest/gtest.h>

#include "numrt/reference_host.h"

namespace numrt::refhost {
namespace {

TEST(RecordPool, ReusedRecordsStartClean) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostString* long_text = host.NewString(u"a text longer than any small buffer");
  long_text->methods->Release(long_text);
  // The same record may serve a date next: no text, the date's own methods.
  NumrtHostDate* date = host.NewDate(DateParts{2024, 2, 29, 1, 2, 3});
  EXPECT_EQ(ReferenceHost::Parts(date), (DateParts{2024, 2, 29, 1, 2, 3}));
  EXPECT_EQ(ReferenceHost::RefCount(date), 1);
  int32_t y = 0, m = 0, d = 0;
  EXPECT_EQ(date->methods->GetDate(date, &y, &m, &d), 0);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  date->methods->Release(date);
  // And a string after the date: empty, then only what it was given.
  NumrtHostString* s = host.NewString(u"x");
  EXPECT_EQ(ReferenceHost::Text(s), u"x");
  EXPECT_EQ(s->methods->Length(s), 1);
  EXPECT_EQ(host.LiveObjects(ObjectKind::kString), 1);
  EXPECT_EQ(host.LiveObjects(ObjectKind::kDate), 0);
  s->methods->Release(s);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_TRUE(host.faults.empty());
}

TEST(RecordPool, CountsHoldOverManyReuses) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostString* held = host.NewString(u"held");
  for (int i = 0; i < 1000; ++i) {
    NumrtHostString* a = host.NewString(u"a");
    NumrtHostString* b = host.NewString(u"bb");
    ASSERT_EQ(host.LiveObjects(ObjectKind::kString), 3);
    EXPECT_EQ(b->methods->Append(b, u"c", 0, 1, 1), 0);
    EXPECT_EQ(ReferenceHost::Text(b), u"bbc");
    a->methods->Release(a);
    b->methods->Release(b);
  }
  EXPECT_EQ(host.LiveObjects(), 1);
  EXPECT_EQ(ReferenceHost::Text(held), u"held");
  host.Collect();  // frees the pooled records; the held text stays
  EXPECT_EQ(ReferenceHost::Text(held), u"held");
  NumrtHostString* after = host.NewString(u"after");
  EXPECT_EQ(host.LiveObjects(), 2);
  after->methods->Release(after);
  held->methods->Release(held);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_TRUE(host.faults.empty());
}

TEST(RecordPool, EditsFromTheTextItselfStayIntact) {
  // Append, Prepend and Insert copy their characters before editing, so a
  // pointer into the edited text itself works.
  ReferenceHost host;
  NumrtHostString* s = host.NewString(u"abc");
  const uint16_t* chars = nullptr;
  ASSERT_EQ(s->methods->GetChars(s, &chars, -1), 0);
  EXPECT_EQ(s->methods->Append(s, chars, 0, -1, 1), 0);
  EXPECT_EQ(ReferenceHost::Text(s), u"abcabc");
  ASSERT_EQ(s->methods->GetChars(s, &chars, -1), 0);
  EXPECT_EQ(s->methods->Insert(s, 1, chars, 4, 2, 1), 0);
  EXPECT_EQ(ReferenceHost::Text(s), u"abcbcabc");
  s->methods->Release(s);
  EXPECT_EQ(host.LiveObjects(), 0);
}

}  // namespace
}  // namespace numrt::refhost
