// Many instances on many threads at once, one instance per thread: each
// thread's results are exactly those of the same calls made serially.  The
// calls are the conformance sweep's (every slot, mixed types, locales and
// dates), with a different seed per thread so that the threads do different
// work at the same time.  The ThreadSanitizer stage runs this test: a shared
// write anywhere in the library or the table shows up there as a race even
// when the results happen to agree.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "conformance/sweep.h"

namespace numrt::testing {
namespace {

constexpr int kThreads = 16;

sweep::Options OptionsFor(int thread) {
  sweep::Options options;
  options.seed = 0x5354524553530000u + static_cast<uint64_t>(thread);  // "STRESS"
  return options;
}

TEST(Stress, ParallelInstancesGiveTheSerialResults) {
  std::vector<std::string> serial(kThreads);
  for (int t = 0; t < kThreads; ++t) serial[t] = sweep::Run(OptionsFor(t)).lines;

  // Two rounds, so that instances are created and destroyed on threads that
  // run beside others still working.
  for (int round = 0; round < 2; ++round) {
    std::vector<sweep::Result> parallel(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &parallel] { parallel[t] = sweep::Run(OptionsFor(t)); });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(parallel[t].faults, 0) << "thread " << t;
      EXPECT_EQ(parallel[t].leaks, 0) << "thread " << t;
      EXPECT_TRUE(parallel[t].lines == serial[t])
          << "thread " << t << " of round " << round << " differs from its serial run";
    }
  }
}

}  // namespace
}  // namespace numrt::testing
