// The Double cores called directly: the stated values to the last bit, the
// special arguments, and termination on NaN and infinities.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "math/elementary.h"

namespace numrt {
namespace {
// This file's own names: a test program's files compile as one unit.
namespace core_values {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
bool IsNaN(double v) { return v != v; }

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = FromBits(0x7FF8000000000000u);
const double kPi = FromBits(0x400921FB54442D18u);
const double kHalfPi = FromBits(0x3FF921FB54442D18u);
const double kTwoPi = FromBits(0x401921FB54442D18u);

struct Case1 {
  const char* name;
  double (*core)(double);
  double x;
  uint64_t bits;  // the expected result
};

// Every value here follows from the steps, each one IEEE double operation
// rounded to nearest; none is the correctly rounded value by design.
const Case1 kOneArgument[] = {
    {"ln 1", NaturalLog, 1.0, 0x0000000000000000u},
    {"ln 2", NaturalLog, 2.0, 0x3FE62E42FEFA39EFu},    // 0.6931471805599453
    {"ln 10", NaturalLog, 10.0, 0x40026BB1BBB55515u},  // 2.3025850929940455
    {"exp 0", Exponential, 0.0, 0x3FF0000000000000u},
    {"exp 1", Exponential, 1.0, 0x4005BF0A8B145768u},    // 2.7182818284590446
    {"exp -1", Exponential, -1.0, 0x3FD78B56362CEF39u},  // 0.3678794411714424
    {"exp -745", Exponential, -745.0, 0x0000000000000000u},
    {"exp 710", Exponential, 710.0, 0x7FF0000000000000u},
    {"sqrt 4", SquareRoot, 4.0, 0x4000000000000000u},
    {"sqrt 9", SquareRoot, 9.0, 0x4007FFFFFFFFFFFFu},  // 2.9999999999999996
    {"sqrt 2", SquareRoot, 2.0, 0x3FF6A09E667F3BCEu},  // 1.4142135623730954
    {"sqrt -0", SquareRoot, -0.0, 0x0000000000000000u},
    {"sin 0", Sine, 0.0, 0x0000000000000000u},
    {"sin -0", Sine, -0.0, 0x0000000000000000u},
    {"sin 1", Sine, 1.0, 0x3FEAED548F090CEEu},  // 0.8414709848078965
    {"sin -1", Sine, -1.0, 0xBFEAED548F090CEEu},
    {"sin pi/2", Sine, kHalfPi, 0x3FF0000000000001u},   // 1.0000000000000002
    {"sin pi", Sine, kPi, 0x3CB0EC1E53029548u},         // 2.3484461197180205e-16
    {"sin 2pi", Sine, kTwoPi, 0x8000000000000000u},     // -0
    {"sin 100", Sine, 100.0, 0xBFE03425B78C4D71u},      // -0.5063656411097509
    {"sin 1e6", Sine, 1000000.0, 0xBFD6664B255B943Du},  // -0.34999350212303054
    {"sin 2^60", Sine, 1152921504606846976.0, 0x0000000000000000u},
    {"sin +inf", Sine, kInf, 0x0000000000000000u},
    {"cos 0", Cosine, 0.0, 0x3FF0000000000001u},
    {"cos pi/2", Cosine, kHalfPi, 0x0000000000000000u},
    {"cos pi", Cosine, kPi, 0xBFF0000000000001u},    // -1.0000000000000002
    {"tan 1", Tangent, 1.0, 0x3FF8EB245CBEE3A8u},    // 1.5574077246549027
    {"tan -1", Tangent, -1.0, 0xBFF8EB245CBEE3A4u},  // -1.5574077246549018
    {"tan pi/2", Tangent, kHalfPi, 0x7FF0000000000000u},
    {"atan 1", ArcTangent, 1.0, 0x3FE921FB54442D19u},      // 0.7853981633974484
    {"atan 0.5", ArcTangent, 0.5, 0x3FDDAC670561BB4Cu},    // 0.4636476090008059
    {"atan 2", ArcTangent, 2.0, 0x3FF1B6E192EBBE45u},      // 1.1071487177940906
    {"atan +inf", ArcTangent, kInf, 0x3FF921FB54442D18u},  // pi/2
    {"atan -0", ArcTangent, -0.0, 0x8000000000000000u},
};

TEST(MathCores, StatedValuesToTheBit) {
  for (const Case1& c : kOneArgument) {
    EXPECT_EQ(Bits(c.core(c.x)), c.bits) << c.name << " gave " << c.core(c.x);
  }
}

struct Case2 {
  double x, y;
  uint64_t bits;
};

const Case2 kPowers[] = {
    {0.0, 0.0, 0x3FF0000000000000u},      {0.0, -1.0, 0x0000000000000000u},
    {-0.0, 2.0, 0x0000000000000000u},     {2.0, 3.0, 0x401FFFFFFFFFFFFCu},  // 7.9999999999999964
    {-2.0, 3.0, 0xC01FFFFFFFFFFFFCu},                                       // -7.9999999999999964
    {-2.0, 2.0, 0x4010000000000000u},                                       // 4 exactly
    {10.0, 2.0, 0x4058FFFFFFFFFFFDu},                                       // 99.99999999999996
    {10.0, 3.0, 0x408F400000000001u},                                       // 1000.0000000000001
    {10.0, -2.0, 0x3F847AE147AE147Du},                                      // 0.010000000000000004
    {10.0, 400.0, 0x7FF0000000000000u},                                     // overflow: +inf
    {-10.0, 401.0, 0x7FF0000000000000u},   // no sign on an infinity
    {-10.0, -401.0, 0x8000000000000000u},  // an odd underflow keeps its sign
    {-3.0, kInf, 0x7FF0000000000000u},     // an infinite exponent is even
    {kInf, 0.0, 0x3FF0000000000000u},     {kNaN, 0.0, 0x3FF0000000000000u},
    {kInf, 0.5, 0x5FF0000000000000u},  // ln(+inf) is 1024 ln 2: 2^512
    {kInf, -2.0, 0x0000000000000000u},    {0.5, kInf, 0x0000000000000000u},
    {2.0, -kInf, 0x0000000000000000u},    {0.0, kNaN, 0x0000000000000000u},
};

TEST(MathCores, PowerStatedValuesToTheBit) {
  for (const Case2& c : kPowers) {
    EXPECT_EQ(Bits(Power(c.x, c.y)), c.bits) << c.x << " ^ " << c.y << " gave " << Power(c.x, c.y);
  }
}

TEST(MathCores, ExponentialNearTheEndsOfTheRange) {
  EXPECT_EQ(Bits(Exponential(709.0)), 0x7FDD422D2BE5DCF8u);   // 8.2184074615550652e+307
  EXPECT_EQ(Bits(Exponential(-709.0)), 0x0008BFE55DE0231Cu);  // subnormal, 1.2167807506234091e-308
}

TEST(MathCores, DomainErrorsGiveTheDomainNaN) {
  for (double x : {0.0, -0.0, -1.0, -kInf}) {
    const uint64_t b = Bits(NaturalLog(x));
    EXPECT_EQ(b >> 52 & 0x7FF, 0x7FFu) << x;
    EXPECT_EQ(b >> 32 & 1, 1u) << x;
  }
  const uint64_t p = Bits(Power(-8.0, 1.0 / 3.0));
  EXPECT_EQ(p >> 52 & 0x7FF, 0x7FFu);
  EXPECT_EQ(p >> 32 & 1, 1u);
  EXPECT_TRUE(IsNaN(SquareRoot(-4.0)));
}

// Infinities and subnormals go through the logarithm's steps
// unchanged: the exponent field is read as it stands.
TEST(MathCores, InfinitiesOfTheLogarithmAndExponential) {
  EXPECT_EQ(Bits(NaturalLog(kInf)), 0x40862E42FEFA39EFu);  // 1024 ln 2 = 709.782712893384
  EXPECT_EQ(Exponential(kInf), kInf);
  EXPECT_EQ(Bits(Exponential(-kInf)), 0u);
  EXPECT_EQ(Bits(SquareRoot(kInf)), 0x5FF0000000000000u);  // Exponential(512 ln 2) = 2^512
}

// A subnormal's exponent field 0 reads as e = -1023 with the implicit 1
// supplied, so its logarithm is -1023 ln 2 plus the series of 1.f.
TEST(MathCores, SubnormalArgumentsOfTheLogarithm) {
  const double ln2 = FromBits(0x3FE62E42FEFA39EFu);
  EXPECT_EQ(Bits(NaturalLog(FromBits(1))), 0xC08628B76E3A7B61u);
  for (uint64_t b : {uint64_t{1}, uint64_t{1} << 44, uint64_t{0x000ABCDEF0123456u},
                     uint64_t{0x000FFFFFFFFFFFFFu}}) {
    const double m = FromBits(b | (uint64_t{1023} << 52));
    EXPECT_EQ(Bits(NaturalLog(FromBits(b))), Bits(-1023.0 * ln2 + NaturalLog(m))) << b;
  }
}

// Every series must end on NaN and on infinities, and a NaN comes back as
// a NaN (the callers turn it into runtime error 5).  The logarithm does not
// read a NaN's bits: arithmetic makes NaNs of different bits on different
// machines.
TEST(MathCores, EveryCoreEndsOnNaNAndInfinities) {
  double (*const cores[])(double) = {NaturalLog, Exponential, SquareRoot, Sine,
                                     Cosine,     Tangent,     ArcTangent};
  const double nans[] = {kNaN, -kNaN, FromBits(0x7FF0000000000001u), FromBits(0xFFFFFFFFFFFFFFFFu)};
  for (auto core : cores) {
    for (double n : nans) EXPECT_TRUE(IsNaN(core(n)));
    (void)core(kInf);
    (void)core(-kInf);
  }
  for (double n : nans) {
    EXPECT_TRUE(IsNaN(Power(n, 2.0)));
    EXPECT_TRUE(IsNaN(Power(2.0, n)));
    EXPECT_TRUE(IsNaN(Power(-2.0, n)));
    EXPECT_EQ(Bits(Power(n, 0.0)), Bits(1.0));
  }
  EXPECT_TRUE(IsNaN(Power(1.0, kInf)));
  EXPECT_EQ(Bits(Sine(-kInf)), 0x8000000000000000u);
  EXPECT_EQ(Bits(Cosine(kInf)), 0x8000000000000000u);  // Sine(-inf)
  EXPECT_TRUE(IsNaN(Tangent(kInf)));                   // +0 / -0
  EXPECT_EQ(Bits(ArcTangent(-kInf)), 0xBFF921FB54442D18u);
}

}  // namespace core_values
}  // namespace
}  // namespace numrt
