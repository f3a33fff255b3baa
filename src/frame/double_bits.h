// Bit tests on Double and Single values, shared by every subsystem.  The
// library links no maths library, and a compiler may not assume NaNs away
// from a test on the bits, so classification is done on the bits.
#pragma once

#include <bit>
#include <cstdint>

namespace numrt {

constexpr uint64_t kSignMask = 0x8000000000000000u;
constexpr uint64_t kExponentMask = 0x7FF0000000000000u;
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr uint32_t kSingleSignMask = 0x80000000u;
constexpr uint32_t kSingleExponentMask = 0x7F800000u;

constexpr uint64_t BitsOf(double x) { return std::bit_cast<uint64_t>(x); }
constexpr double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

// The 11-bit biased exponent field (bits 52 to 62).
constexpr uint32_t ExponentField(double x) {
  return static_cast<uint32_t>((BitsOf(x) >> 52) & 0x7FF);
}

// Exponent field all ones: an infinity or a NaN.
constexpr bool IsNonFinite(double x) { return (BitsOf(x) & kExponentMask) == kExponentMask; }
constexpr bool IsNonFinite(float x) {
  return (std::bit_cast<uint32_t>(x) & kSingleExponentMask) == kSingleExponentMask;
}

// A NaN: exponent all ones and a fraction that is not zero, whatever the sign.
constexpr bool IsNaNBits(uint64_t bits) { return (bits & ~kSignMask) > kExponentMask; }
constexpr bool IsNaNBits(uint32_t bits) { return (bits & ~kSingleSignMask) > kSingleExponentMask; }
constexpr bool IsNaN(double x) { return IsNaNBits(BitsOf(x)); }

// |x| by clearing the sign bit: exact, and NaNs keep their payload.
constexpr double Magnitude(double x) { return FromBits(BitsOf(x) & ~kSignMask); }

}  // namespace numrt
