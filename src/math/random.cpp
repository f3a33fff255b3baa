// The per-instance random generator (slots 51 to 53): the minimal standard
// multiplicative congruential generator x' = 16807 x mod (2^31 - 1).
//
// Method (NextRandom):
//   1. An unseeded instance seeds itself from the tick count.
//   2. Schrage's decomposition 2^31 - 1 = 16807 * 127773 + 2836 keeps the
//      step in 32 bits: q = s / 127773, r = s % 127773 (truncated, r takes
//      the sign of s), t = 16807 r - 2836 q.  |16807 r| <= 2147463604 and
//      |2836 q| <= 47664652 with opposite-signed contributions bounded the
//      same way, so nothing overflows, for negative seeds too.
//   3. t <= 0 gives t + (2^31 - 1); t is the new state.
//   4. The result is (float)t * 2^-31 in Single: in (0, 1], and exactly 1.0
//      for states from 2147483584 up (they round to 2^31 as a Single).
//
// A seed of 0, 2^31 - 1 or -(2^31 - 1) gives t = 0 and every later state
// 2^31 - 1, so the generator then returns 1.0 for ever; seeds are stored
// as given, and a tick count of 2^31 or more becomes a negative seed.
//
// Constants: 2^-31 as a Single = 0x30000000 (about 4.656613e-10).
#include "frame/float_semantics.h"

#include <bit>

#include "frame/slots.h"
#include "frame/tick_count.h"

namespace numrt {

namespace {

constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 2147483647;                              // 2^31 - 1
constexpr int32_t kQuotient = 127773;                                 // kModulus / kMultiplier
constexpr int32_t kRemainder = 2836;                                  // kModulus % kMultiplier
constexpr float kScale = std::bit_cast<float>(uint32_t{0x30000000});  // 2^-31
constexpr uint8_t kSeeded = 0xFF;

void Seed(LibInstance* self, int32_t seed) {
  self->randomSeed = seed;
  self->randomSeeded = kSeeded;
}

int32_t NextState(int32_t s) {
  const int32_t q = s / kQuotient;
  const int32_t r = s % kQuotient;
  int32_t t = kMultiplier * r - kRemainder * q;
  if (t <= 0) t = t + kModulus;
  return t;
}

}  // namespace

// Slot 51
int32_t NextRandom(LibInstance* self) {
  if (self->randomSeeded == 0) Seed(self, static_cast<int32_t>(GetTickCount()));
  const int32_t t = NextState(self->randomSeed);
  self->randomSeed = t;
  const float result = static_cast<float>(t) * kScale;
  return static_cast<int32_t>(std::bit_cast<uint32_t>(result));
}

// Slot 52
uint32_t SeedRandomFromClock(LibInstance* self) {
  const uint32_t c = GetTickCount();
  Seed(self, static_cast<int32_t>(c));
  return c;
}

// Slot 53
int32_t SeedRandom(LibInstance* self, int32_t seed) {
  Seed(self, seed);
  return 0;
}

}  // namespace numrt
