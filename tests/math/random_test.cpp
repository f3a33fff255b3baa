// The per-instance random generator through the table (slots 51 to 53).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "frame/lib_instance.h"
#include "frame/tick_count.h"
#include "support/slot_test.h"

namespace numrt::testing {
namespace {

constexpr int32_t kModulus = 2147483647;

class Random : public SlotTest {
 protected:
  float Next() {
    return SingleFromBits(
        static_cast<uint32_t>(Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(inst())));
  }
  void Seed(int32_t v) { Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(inst(), v); }
  uint32_t SeedFromClock() {
    return Slot<NumrtSeedRandomFromClockFn>(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(inst());
  }
  // A state converted to Single and scaled by 2^-31 (exact: a power of two).
  static float Scaled(int32_t state) { return static_cast<float>(state) / 2147483648.0f; }
};

TEST_F(Random, SeedOneGivesTheMinimalStandardSequence) {
  Seed(1);
  const int32_t states[] = {16807,     282475249, 1622650073, 984943658,  1144108930,
                            470211272, 101027544, 1457850878, 1458777923, 2007237709};
  for (int32_t state : states) {
    EXPECT_EQ(Bits(Next()), Bits(Scaled(state))) << state;
    EXPECT_EQ(inst()->randomSeed, state);
  }
  // Seeding does not advance: the same seed starts the same sequence.
  Seed(1);
  EXPECT_EQ(Bits(Next()), Bits(Scaled(16807)));
}

TEST_F(Random, ResultsLieInZeroToOneInclusive) {
  // 1407677000 is the inverse of 16807: its next state is 1, the smallest
  // result 2^-31.
  Seed(1407677000);
  EXPECT_EQ(Bits(Next()), 0x30000000u);
  // States from 2147483584 up round to 2^31 as a Single: exactly 1.0.  The
  // seed that steps to a state s is 1407677000 * s mod (2^31 - 1).
  Seed(static_cast<int32_t>((int64_t{1407677000} * 2147483584) % kModulus));
  EXPECT_EQ(Next(), 1.0f);
  EXPECT_EQ(inst()->randomSeed, 2147483584);
  Seed(static_cast<int32_t>((int64_t{1407677000} * 2147483583) % kModulus));
  EXPECT_LT(Next(), 1.0f);
  EXPECT_EQ(inst()->randomSeed, 2147483583);
}

// 0, 2^31 - 1 and -(2^31 - 1) are fixed points of the step: state 2^31 - 1
// and 1.0 for ever.  Other negative seeds work; the most negative one too.
TEST_F(Random, DegenerateAndNegativeSeeds) {
  for (int32_t seed : {0, kModulus, -kModulus}) {
    Seed(seed);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Next(), 1.0f) << seed;
      EXPECT_EQ(inst()->randomSeed, kModulus) << seed;
    }
  }
  Seed(-1);
  Next();
  EXPECT_EQ(inst()->randomSeed, 2147466840);
  Seed(INT32_MIN);
  Next();
  EXPECT_EQ(inst()->randomSeed, 2147466840);  // -2^31 is -1 mod 2^31 - 1
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(Random, AnUnseededInstanceSeedsFromTheClockAtFirstUse) {
  EXPECT_EQ(inst()->randomSeeded, 0);
  const uint32_t before = GetTickCount();
  const float first = Next();
  const uint32_t after = GetTickCount();
  EXPECT_EQ(inst()->randomSeeded, 0xFF);
  EXPECT_GT(first, 0.0f);
  EXPECT_LE(first, 1.0f);
  // The state is one step from a tick count taken between the two readings.
  bool found = false;
  for (uint32_t tick = before; tick != after + 1 && !found; ++tick) {
    Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(inst(), static_cast<int32_t>(tick));
    found = Next() == first;
  }
  EXPECT_TRUE(found);
}

TEST_F(Random, SeedingFromTheClockStoresTheCountBitForBit) {
  const uint32_t before = GetTickCount();
  const uint32_t c = SeedFromClock();
  const uint32_t after = GetTickCount();
  EXPECT_LE(c - before, after - before);  // wraps like the counter
  EXPECT_EQ(static_cast<uint32_t>(inst()->randomSeed), c);
  EXPECT_EQ(inst()->randomSeeded, 0xFF);
  const int32_t seed = inst()->randomSeed;
  const float first = Next();
  Seed(seed);
  EXPECT_EQ(Next(), first);
}

// Each instance has its own state.
TEST_F(Random, InstancesDoNotShareState) {
  refhost::Instance other(host_, &_libConstructor);
  Seed(1);
  other.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(other.get(), 1407677000);
  EXPECT_EQ(Bits(Next()), Bits(Scaled(16807)));
  EXPECT_EQ(
      static_cast<uint32_t>(other.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(other.get())),
      0x30000000u);
  EXPECT_EQ(Bits(Next()), Bits(Scaled(282475249)));
}

}  // namespace
}  // namespace numrt::testing
