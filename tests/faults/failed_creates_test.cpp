// The reported cases: a host whose CreateString fails and leaves the
// caller's variable as it was.  The library must neither release, edit nor
// return what the variable held, and leaves it null.
#include <gtest/gtest.h>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

using refhost::FailureSchedule;
using refhost::FailureStyle;
using refhost::HostCall;
using refhost::HostCallBit;

TEST(FailedCreates, TheCallersTextIsNeverTouched) {
  struct Case {
    const char* name;
    int slot;
    int64_t failingCreate;  // which CreateString of the call fails
  };
  // Turning a Boolean into text makes more than one CreateString call, so it gets a row for each
  // of the first two; in the second row a text already exists when the failure comes, and the
  // library must release it.
  for (const Case& c : {Case{"boolean, first text", NUMRT_SLOT_NUMBER_TO_TEXT, 1},
                        Case{"boolean, second text", NUMRT_SLOT_NUMBER_TO_TEXT, 2},
                        Case{"render currency", NUMRT_SLOT_RENDER_CURRENCY, 1},
                        Case{"render percent", NUMRT_SLOT_RENDER_PERCENT, 1},
                        Case{"render number", NUMRT_SLOT_RENDER_NUMBER, 1}}) {
    SCOPED_TRACE(c.name);
    ReferenceHost host;
    refhost::Instance inst(host, &_libConstructor);
    Operands ops;
    NumrtHostString* old = host.NewString(u"OLD");
    host.Guard(old);
    // Armed only once the instance and old exist. kStatusOutKept leaves the location untouched
    // when the create fails, so code that went by the variable instead of the status would take
    // old for a new text.
    host.Arm(FailureSchedule{.failAt = c.failingCreate,
                             .style = FailureStyle::kStatusOutKept,
                             .calls = HostCallBit(HostCall::kCreateString)});
    NumrtHostString* out = old;
    if (c.slot == NUMRT_SLOT_NUMBER_TO_TEXT) {
      inst.Slot<NumrtNumberToTextFn>(c.slot)(inst.get(), static_cast<NumrtOperandWord>(-1),
                                             NUMRT_TYPEWORD(NUMRT_TYPE_BOOLEAN, 0, 0), &out);
    } else {
      inst.Slot<NumrtRenderFn>(c.slot)(inst.get(), ops.Double(-1234.5), -1, -2, -2, -2,
                                       NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, 0), &out);
    }
    // Shows that the scheduled create was reached, so the null below comes from the failure.
    EXPECT_EQ(host.injectedFailures, 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ReferenceHost::Text(old), u"OLD");
    EXPECT_EQ(ReferenceHost::RefCount(old), 1);
    EXPECT_TRUE(host.faults.empty()) << host.faults.front();
    EXPECT_TRUE(host.errors.empty());
    // The guard has to go before the test drops its own reference, and the instance before the
    // count, so that an object still alive at the end is a leak.
    host.Unguard(old);
    old->methods->Release(old);
    inst.Destroy();
    EXPECT_EQ(host.LiveObjects(), 0);
  }
}

}  // namespace
}  // namespace numrt::testing
