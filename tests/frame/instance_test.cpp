// The entry, the instance record, the table and slot 0, as a host sees them.
#include <gtest/gtest.h>

#include "frame/lib_instance.h"
#include "frame/slots.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

// Checks creation, slot lookup and destruction of a library instance against a reference host that
// counts blocks, objects and frees and records errors and faults. Each test builds its own host,
// so counts and injected failures don't carry over. An instance comes from _libConstructor,
// directly or through the Instance wrapper, and is then used through the function table its slots
// are resolved from. Destruction goes through slot 0, after which the host's counters show what
// was given back.
TEST(Constructor, NewInstanceHasItsCreationValues) {
  ReferenceHost host;
  refhost::Instance instance(host, &_libConstructor);
  ASSERT_TRUE(instance);
  const LibInstance* self = instance.get();
  EXPECT_EQ(self->host, host.context());
  EXPECT_EQ(self->randomSeeded, 0);
  EXPECT_EQ(self->localeService, nullptr);
  EXPECT_EQ(self->localeInfo, nullptr);
  EXPECT_EQ(self->thousandsSeparator, 0);
  EXPECT_EQ(self->decimalSeparator, 0);
  EXPECT_EQ(self->currencySymbol, 0);
  EXPECT_EQ(self->currencyDigits, -1);
  EXPECT_EQ(host.LiveBlocks(), 1);
}

TEST(Constructor, FailedAllocationYieldsNullBothWays) {
  // The conditional below yields the flag itself, so one assignment sets allocate on the first
  // pass and allocateNull on the second. The host is rebuilt each pass, so the two failures never
  // combine.
  for (bool nullBlock : {false, true}) {
    ReferenceHost host;
    (nullBlock ? host.fail.allocateNull : host.fail.allocate) = true;
    // Starting from a non-null value proves that the constructor writes the null itself; an
    // untouched null would pass the check below unnoticed.
    NumrtLibInstance* out = reinterpret_cast<NumrtLibInstance*>(&host);  // not null
    EXPECT_EQ(_libConstructor(host.context(), &out), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(host.errors.empty());
  }
}

// A failure status decides, whatever the host wrote: the block a host
// writes with it stays the host's, neither freed nor returned.
TEST(Constructor, BlockWrittenWithAFailureStatusStaysTheHosts) {
  ReferenceHost host;
  host.fail.allocateFailWithBlock = true;
  NumrtLibInstance* out = nullptr;
  EXPECT_EQ(_libConstructor(host.context(), &out), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host.freeCalls, 0);
  ASSERT_EQ(host.LiveBlocks(), 1);  // the host's own, to free as it likes
  EXPECT_TRUE(host.errors.empty());
  // The streamed front() is evaluated only when the expectation fails, so it never runs on an
  // empty list.
  EXPECT_TRUE(host.faults.empty()) << host.faults.front();
}

TEST(Constructor, ReturnsWhatItStores) {
  ReferenceHost host;
  NumrtLibInstance* out = nullptr;
  NumrtLibInstance* returned = _libConstructor(host.context(), &out);
  EXPECT_EQ(returned, out);
  // No wrapper owns this instance, so the test destroys it through slot 0 itself.
  EXPECT_EQ(NUMRT_SLOT(out, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(out), 0);
}

// Every entry, added to its own address, lands on that slot's function.
TEST(FunctionTable, EverySlotResolvesToItsFunction) {
  ReferenceHost host;
  refhost::Instance instance(host, &_libConstructor);
  // Only the first three elements have initializers; the rest are zero, which is why the loop
  // below stops at 3.
  const uintptr_t expected[NUMRT_SLOT_COUNT] = {
      reinterpret_cast<uintptr_t>(&Destroy),
      reinterpret_cast<uintptr_t>(&AddWide),
      reinterpret_cast<uintptr_t>(&AddNarrow),
  };
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(NumrtResolveSlotAddress(instance.get(), slot), expected[slot]) << slot;
  }
  const uintptr_t byName[][2] = {
      {NUMRT_SLOT_CONVERT_WIDE, reinterpret_cast<uintptr_t>(&ConvertWide)},
      {NUMRT_SLOT_ROUND_NARROW, reinterpret_cast<uintptr_t>(&RoundNarrow)},
      {NUMRT_SLOT_NUMBER_TO_BOOLEAN, reinterpret_cast<uintptr_t>(&NumberToBoolean)},
      {NUMRT_SLOT_IS_DIGIT_OF_BASE, reinterpret_cast<uintptr_t>(&IsDigitOfBaseEntry)},
      {NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, reinterpret_cast<uintptr_t>(&SumOfYearsDepreciation)},
  };
  for (const auto& [slot, fn] : byName) {
    EXPECT_EQ(NumrtResolveSlotAddress(instance.get(), static_cast<int>(slot)), fn) << slot;
  }
  // No two slots share a function and none is null.
  for (int i = 0; i < NUMRT_SLOT_COUNT; ++i) {
    const uintptr_t a = NumrtResolveSlotAddress(instance.get(), i);
    EXPECT_NE(a, 0u);
    // Starting at i + 1 compares each pair once: slot 0 with 1, 2 and so on, then slot 1 with 2
    // onwards. Merging two identical functions into one address at link time would fail here.
    for (int j = i + 1; j < NUMRT_SLOT_COUNT; ++j) {
      EXPECT_NE(a, NumrtResolveSlotAddress(instance.get(), j)) << i << " and " << j;
    }
  }
}

TEST(FunctionTable, InstancesShareOneTable) {
  ReferenceHost host;
  refhost::Instance a(host, &_libConstructor);
  refhost::Instance b(host, &_libConstructor);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a.get()->table, b.get()->table);
}

TEST(Destroy, WithoutLocaleObjectsOnlyFreesTheMemory) {
  ReferenceHost host;
  refhost::Instance instance(host, &_libConstructor);
  EXPECT_EQ(instance.Destroy(), 0);
  EXPECT_EQ(host.LiveBlocks(), 0);
  EXPECT_EQ(host.freeCalls, 1);
  EXPECT_TRUE(host.localeReleases.empty());
  EXPECT_TRUE(host.faults.empty());
}

TEST(Destroy, ReleasesLocaleInfoBeforeLocaleService) {
  ReferenceHost host;
  refhost::Instance instance(host, &_libConstructor);
  // Hand the instance the two objects the locale code would obtain.
  const NumrtGuid classId = NUMRT_LOCALE_CLASS_ID_INIT;
  const NumrtGuid interfaceId = NUMRT_LOCALE_INTERFACE_ID_INIT;
  LibInstance* self = instance.get();
  NumrtHostServices* services = host.context()->services;
  services->methods->CreateObject(services, &classId, nullptr, &interfaceId,
                                  reinterpret_cast<void**>(&self->localeService));
  // The next call goes through this pointer, so a null must end the test here.
  ASSERT_NE(self->localeService, nullptr);
  self->localeService->methods->GetLocaleInfo(self->localeService, &self->localeInfo);
  ASSERT_NE(self->localeInfo, nullptr);
  EXPECT_EQ(host.LiveObjects(), 2);

  EXPECT_EQ(instance.Destroy(), 0);
  // The service hands out the info object, so release runs in the reverse order of acquisition.
  EXPECT_EQ(host.localeReleases, (std::vector<std::string>{"LocaleInfo", "LocaleService"}));
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_EQ(host.LiveBlocks(), 0);
  EXPECT_TRUE(host.faults.empty());
}

TEST(Destroy, ReturnsTheStatusOfFree) {
  ReferenceHost host;
  NumrtLibInstance* out = nullptr;
  _libConstructor(host.context(), &out);
  // A block the host does not know makes its Free fail; slot 0 hands the
  // status back unchanged.
  NumrtLibInstance copy = *out;
  // The copy carries what slot lookup reads, so destroy is still reached, but its address is not
  // one the host gave out. The cast is needed because the status is signed: 0x80070057 becomes
  // -2147024809.
  EXPECT_EQ(NUMRT_SLOT(&copy, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(&copy),
            static_cast<int32_t>(0x80070057u));
  // The original block is still live after the refused free, so the last call destroys it through
  // its real address.
  host.faults.clear();
  EXPECT_EQ(NUMRT_SLOT(out, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(out), 0);
}

}  // namespace
}  // namespace numrt::testing
