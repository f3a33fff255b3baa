// The pi/6 reduction of ArcTangent does not shrink every argument: the six
// doubles 1 to 6 ulps above 2 - sqrt 3 reduce to minus the double 2 ulps
// above it, which reduces to itself.  These tests pin the cycle, the mended
// results, and that every neighbour keeps the result of the plain steps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/elementary.h"

namespace numrt {
namespace {
// This file's own names: a test program's files compile as one unit.
namespace arc_tangent_cycle {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

constexpr uint64_t kTwoMinusSqrt3Bits = 0x3FD126145E9ECD56u;
const double kTwoMinusSqrt3 = FromBits(kTwoMinusSqrt3Bits);
const double kSqrt3 = FromBits(0x3FFBB67AE8584CAAu);

// The reduction exactly as ArcTangent writes it.
double Reduce(double x) {
  const double s = x + kSqrt3;
  const double q = 4.0 / s;
  return kSqrt3 - q;
}

// Error in ulps of the result against the long double arctangent.
double UlpError(double got, double x) {
  const long double exact = std::atan(static_cast<long double>(x));
  const double ulp = std::nextafter(got, 4.0) - got;
  return static_cast<double>((static_cast<long double>(got) - exact) / ulp);
}

TEST(ArcTangentCycle, TheReductionHasAFixedPointAboveTwoMinusSqrt3) {
  const double fixed = FromBits(kTwoMinusSqrt3Bits + 2);
  EXPECT_EQ(Bits(Reduce(fixed)), Bits(-fixed));  // x + sqrt 3 rounds to 2.0
  for (uint64_t k = 1; k <= 6; ++k) {
    EXPECT_EQ(Bits(Reduce(FromBits(kTwoMinusSqrt3Bits + k))), Bits(-fixed)) << k;
  }
  // From 7 ulps up the reduced argument lies at or below 2 - sqrt 3.
  EXPECT_LE(-Reduce(FromBits(kTwoMinusSqrt3Bits + 7)), kTwoMinusSqrt3);
}

// The cycling arguments sum the series on themselves; their results sit
// between those of the neighbours the steps handle, about 2 ulps from the
// true value like them.
bool ReferenceIsWider() { return std::numeric_limits<long double>::digits > 53; }

TEST(ArcTangentCycle, CyclingArgumentsEndWithTheSeriesOnThemselves) {
  const uint64_t expected[] = {0x3FD0C152382D7368u, 0x3FD0C152382D7369u, 0x3FD0C152382D736Au,
                               0x3FD0C152382D736Bu, 0x3FD0C152382D736Cu, 0x3FD0C152382D736Du};
  for (uint64_t k = 1; k <= 6; ++k) {
    const double x = FromBits(kTwoMinusSqrt3Bits + k);
    EXPECT_EQ(Bits(ArcTangent(x)), expected[k - 1]) << k;
    EXPECT_EQ(Bits(ArcTangent(-x)), expected[k - 1] | 0x8000000000000000u) << k;
    if (ReferenceIsWider()) {
      EXPECT_LT(std::fabs(UlpError(ArcTangent(x), x)), 2.5) << k;
    }
  }
  // The neighbours keep the results of the steps: 2 - sqrt 3 itself goes
  // straight to the series, 7 and 8 ulps above reduce below it.
  EXPECT_EQ(Bits(ArcTangent(kTwoMinusSqrt3)), 0x3FD0C152382D7367u);
  EXPECT_EQ(Bits(ArcTangent(FromBits(kTwoMinusSqrt3Bits + 7))), 0x3FD0C152382D736Au);
  EXPECT_EQ(Bits(ArcTangent(FromBits(kTwoMinusSqrt3Bits + 8))), 0x3FD0C152382D736Au);
}

// Near 2 + sqrt 3 the reciprocal lands on the cycling arguments.
TEST(ArcTangentCycle, ReciprocalsNearTwoPlusSqrt3End) {
  const uint64_t reciprocals[] = {0x400DDB3D742C264Bu, 0x400DDB3D742C264Cu, 0x400DDB3D742C264Du,
                                  0x400DDB3D742C264Eu, 0x400DDB3D742C264Fu, 0x400DDB3D742C2650u,
                                  0x400DDB3D742C2651u, 0x400DDB3D742C2652u, 0x400DDB3D742C2653u,
                                  0x400DDB3D742C2654u};
  for (uint64_t b : reciprocals) {
    const double y = FromBits(b);
    const double r = 1.0 / y;
    EXPECT_GT(r, kTwoMinusSqrt3);
    EXPECT_LE(r, FromBits(kTwoMinusSqrt3Bits + 6));
    if (ReferenceIsWider()) {
      EXPECT_LT(std::fabs(UlpError(ArcTangent(y), y)), 2.5) << std::hex << b;
    }
    EXPECT_EQ(Bits(ArcTangent(-y)), Bits(ArcTangent(y)) | 0x8000000000000000u);
  }
}

// A wide band of doubles around each end of the reduced interval (2 - sqrt 3,
// 1 and 2 + sqrt 3) ends, and none lands far from the true value (the
// reductions' cancellations cost up to about 10 ulps here).
TEST(ArcTangentCycle, BandsAroundTheReductionBoundsAllEnd) {
  const double centres[] = {kTwoMinusSqrt3, 1.0, 1.0 / kTwoMinusSqrt3};
  double worst = 0.0;
  for (double centre : centres) {
    const uint64_t c = Bits(centre);
    for (uint64_t d = 0; d < 200000; ++d) {
      for (const uint64_t b : {c + d, c - d}) {
        const double x = FromBits(b);
        const double r = ArcTangent(x);
        worst = std::fmax(worst, std::fabs(UlpError(r, x)));
        ASSERT_EQ(Bits(ArcTangent(-x)), Bits(r) ^ 0x8000000000000000u);
      }
    }
  }
  if (ReferenceIsWider()) {
    EXPECT_LT(worst, 16.0);
  }
}

}  // namespace arc_tangent_cycle
}  // namespace
}  // namespace numrt
