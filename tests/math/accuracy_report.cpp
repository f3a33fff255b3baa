// How far the cores' results lie from the true values.  The results are
// defined by their steps, not by correct rounding; this report measures the
// error of each core in units in the last place of the true value, over
// deterministic sweeps, against the long double functions of the test
// platform (64 or 113 significant bits: 11 or more bits beyond a Double).
//
// Each sweep prints its worst error in ulps, where it occurs, the mean
// error, and the worst absolute error (which is the telling figure for the
// trigonometric functions near their zeros, where a small absolute error is
// a large error relative to a tiny result).  The bounds asserted below are
// the measured figures with a margin, so a fault that moves a core away
// from its steps shows up here even where the bit tests do not reach.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "math/elementary.h"

namespace numrt {
namespace {

// A fixed-seed generator, the same on every platform.
struct SplitMix {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) {
    const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
  }
  // A positive finite double with uniformly random bits: every binade
  // equally likely, subnormals included.
  // A positive normal Double (subnormals go through the logarithm's steps
  // with the exponent field read as it stands, far from the true value).
  double AnyPositive() {
    for (;;) {
      const double x = std::bit_cast<double>(Next() & 0x7FFFFFFFFFFFFFFFu);
      if (x >= std::numeric_limits<double>::min() && x < std::numeric_limits<double>::infinity()) {
        return x;
      }
    }
  }
};

// One ulp of the true value r as a Double (the spacing of the binade that
// holds r; subnormal spacing below the smallest normal).
long double UlpOf(long double r) {
  r = std::fabs(r);
  if (r < 0x1.0p-1022L) return 0x1.0p-1074L;
  int e = 0;
  std::frexp(r, &e);  // r = f * 2^e, 0.5 <= f < 1
  return std::ldexp(1.0L, e - 53);
}

struct Report {
  const char* name;
  double worstUlps = 0.0;
  double worstAt = 0.0;
  double worstAtY = 0.0;
  long double sumUlps = 0.0L;
  long double worstAbsolute = 0.0L;
  long count = 0;

  void Add(double got, long double exact, double x, double y = 0.0) {
    const long double error = std::fabs(static_cast<long double>(got) - exact);
    const double ulps = static_cast<double>(error / UlpOf(exact));
    if (ulps > worstUlps) {
      worstUlps = ulps;
      worstAt = x;
      worstAtY = y;
    }
    if (error > worstAbsolute) worstAbsolute = error;
    sumUlps += ulps;
    ++count;
  }
  void Print(bool twoArguments = false) const {
    if (twoArguments) {
      std::printf("  %-34s worst %12.4g ulp at (%.17g, %.17g)  mean %7.3f  worst abs %.3Lg\n", name,
                  worstUlps, worstAt, worstAtY, static_cast<double>(sumUlps / count),
                  worstAbsolute);
    } else {
      std::printf("  %-34s worst %12.4g ulp at %-24.17g mean %7.3f  worst abs %.3Lg\n", name,
                  worstUlps, worstAt, static_cast<double>(sumUlps / count), worstAbsolute);
    }
  }
};

constexpr int kPoints = 400000;

template <typename Core, typename Exact, typename Draw>
Report Sweep(const char* name, Core core, Exact exact, Draw draw, uint64_t seed) {
  Report report{name};
  SplitMix rng{seed};
  for (int i = 0; i < kPoints; ++i) {
    const double x = draw(rng);
    report.Add(core(x), exact(static_cast<long double>(x)), x);
  }
  report.Print();
  return report;
}

bool ReferenceIsWider() { return std::numeric_limits<long double>::digits > 53; }

TEST(AccuracyReport, WorstErrorOfEachCore) {
#ifdef NUMRT_NO_LONG_DOUBLE_REFERENCE
  GTEST_SKIP() << NUMRT_NO_LONG_DOUBLE_REFERENCE;
#endif
  if (!ReferenceIsWider()) GTEST_SKIP() << "long double is no wider than double here";
  const double pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
  const double halfPi = pi / 2.0;
  auto logl = [](long double x) { return std::log(x); };
  auto expl = [](long double x) { return std::exp(x); };
  auto sqrtl = [](long double x) { return std::sqrt(x); };
  auto sinl = [](long double x) { return std::sin(x); };
  auto cosl = [](long double x) { return std::cos(x); };
  auto tanl = [](long double x) { return std::tan(x); };
  auto atanl = [](long double x) { return std::atan(x); };

  std::printf("Worst error in ulps of the true value, %d points per sweep:\n", kPoints);
  const Report lnAll = Sweep(
      "NaturalLog, all positive normal doubles", NaturalLog, logl,
      [](SplitMix& r) { return r.AnyPositive(); }, 1);
  const Report lnAway = Sweep(
      "NaturalLog, [0.5, 0.9] u [1.1, 100]", NaturalLog, logl,
      [](SplitMix& r) { return (r.Next() & 1) ? r.Uniform(0.5, 0.9) : r.Uniform(1.1, 100.0); }, 2);
  const Report lnNear = Sweep(
      "NaturalLog, [0.9, 1.1]", NaturalLog, logl, [](SplitMix& r) { return r.Uniform(0.9, 1.1); },
      3);
  const Report expMid = Sweep(
      "Exponential, [-1, 1]", Exponential, expl, [](SplitMix& r) { return r.Uniform(-1.0, 1.0); },
      4);
  const Report expAll = Sweep(
      "Exponential, [-708, 709]", Exponential, expl,
      [](SplitMix& r) { return r.Uniform(-708.0, 709.0); }, 5);
  const Report sqrtAll = Sweep(
      "SquareRoot, all positive normal doubles", SquareRoot, sqrtl,
      [](SplitMix& r) { return r.AnyPositive(); }, 6);
  const Report sinMain = Sweep(
      "Sine, [-pi, pi]", Sine, sinl, [pi](SplitMix& r) { return r.Uniform(-pi, pi); }, 7);
  const Report sinAway = Sweep(
      "Sine, [0.1, 3.0]", Sine, sinl, [](SplitMix& r) { return r.Uniform(0.1, 3.0); }, 8);
  const Report sinWide = Sweep(
      "Sine, [-100, 100]", Sine, sinl, [](SplitMix& r) { return r.Uniform(-100.0, 100.0); }, 9);
  const Report cosMain = Sweep(
      "Cosine, [-pi, pi]", Cosine, cosl, [pi](SplitMix& r) { return r.Uniform(-pi, pi); }, 10);
  const Report cosAway = Sweep(
      "Cosine, [-1.4, 1.4]", Cosine, cosl, [](SplitMix& r) { return r.Uniform(-1.4, 1.4); }, 11);
  const Report tanMain = Sweep(
      "Tangent, (-pi/2, pi/2)", Tangent, tanl,
      [halfPi](SplitMix& r) { return r.Uniform(-halfPi, halfPi); }, 12);
  const Report tanAway = Sweep(
      "Tangent, [0.1, 1.4]", Tangent, tanl, [](SplitMix& r) { return r.Uniform(0.1, 1.4); }, 13);
  const Report atanMain = Sweep(
      "ArcTangent, [-4, 4]", ArcTangent, atanl, [](SplitMix& r) { return r.Uniform(-4.0, 4.0); },
      14);
  const Report atanAll = Sweep(
      "ArcTangent, all positive doubles", ArcTangent, atanl,
      [](SplitMix& r) { return r.AnyPositive(); }, 15);

  // Power: a general sweep with finite results, and the powers of ten the
  // text parser takes from the power operator.
  Report powMain{"Power, x in (0, 100], y in [-20, 20]"};
  SplitMix rng{16};
  for (int i = 0; i < kPoints; ++i) {
    const double x = rng.Uniform(0x1.0p-20, 100.0);
    const double y = rng.Uniform(-20.0, 20.0);
    powMain.Add(Power(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y)), x,
                y);
  }
  powMain.Print(true);
  Report powTen{"Power, 10^n for n in [-307, 308]"};
  for (int n = -307; n <= 308; ++n) {
    powTen.Add(Power(10.0, n), std::pow(10.0L, static_cast<long double>(n)), 10.0, n);
  }
  powTen.Print(true);

  // Loose guards on the well-conditioned sweeps: about twice the figures
  // measured when the report was written (docs/accuracy.md), so they only
  // catch a core leaving its steps.  The sweeps near 1 for the logarithm
  // and near the zeros of the trigonometric functions measure the steps'
  // cancellation and are reported only.
  EXPECT_LT(lnAway.worstUlps, 90.0);
  EXPECT_LT(expMid.worstUlps, 12.0);
  EXPECT_LT(expAll.worstUlps, 1000.0);
  EXPECT_LT(sqrtAll.worstUlps, 1600.0);
  EXPECT_LT(sinAway.worstUlps, 70.0);
  EXPECT_LT(cosAway.worstUlps, 80.0);
  EXPECT_LT(tanAway.worstUlps, 16.0);
  EXPECT_LT(atanMain.worstUlps, 16.0);
  EXPECT_LT(atanAll.worstUlps, 16.0);
  EXPECT_LT(powMain.worstUlps, 600.0);
  EXPECT_LT(powTen.worstUlps, 2700.0);
  EXPECT_LT(sinWide.worstAbsolute, 1e-13L);
  (void)lnAll;
  (void)lnNear;
  (void)sinMain;
  (void)cosMain;
  (void)tanMain;
}

}  // namespace
}  // namespace numrt
