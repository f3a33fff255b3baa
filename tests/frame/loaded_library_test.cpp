// The shared library loaded the way a host loads it: open the file (dlopen,
// or LoadLibrary on Windows), look up the one entry, make an instance, call
// slots through the table.
#include <gtest/gtest.h>

#include <string>

#include "numrt/library_loader.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(library_.Open(NUMRT_LIBRARY_PATH, &message)) << message;
    constructor_ = library_.constructor();
  }
  numrt::loader::SharedLibrary library_;
  NumrtConstructorFn constructor_ = nullptr;
};

// Slot 21 widens the Long 3 to the Double 3.0 through the loaded table.
TEST_F(LoadedLibrary, ConvertsThroughTheLoadedTable) {
  numrt::refhost::ReferenceHost host;
  {
    numrt::refhost::Instance instance(host, constructor_);
    ASSERT_TRUE(instance);
    double out = 0;
    instance.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(
        instance.get(), 3, NUMRT_TYPEWORD(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_DOUBLE), &out);
    EXPECT_EQ(out, 3.0);
  }
  EXPECT_EQ(host.LiveBlocks(), 0);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(host.faults.empty());
}

// The road of one request: the Long 3 plus the Double 0.5, wanted as a
// Double, through slot 1 with the TypeWord 0x00000202.
TEST_F(LoadedLibrary, AddsALongAndADouble) {
  numrt::refhost::ReferenceHost host;
  numrt::refhost::Instance instance(host, constructor_);
  const double half = 0.5;
  double out = 0;
  instance.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE)(
      instance.get(), 3, reinterpret_cast<NumrtOperandWord>(&half), 0x00000202u, &out);
  EXPECT_EQ(out, 3.5);
  EXPECT_TRUE(host.errors.empty());
}

// Tables of separate loads are separate objects; instances of one load
// share their table.
TEST_F(LoadedLibrary, InstancesShareTheTable) {
  numrt::refhost::ReferenceHost host;
  numrt::refhost::Instance a(host, constructor_);
  numrt::refhost::Instance b(host, constructor_);
  EXPECT_EQ(*reinterpret_cast<void* const*>(a.get()), *reinterpret_cast<void* const*>(b.get()));
}

}  // namespace
