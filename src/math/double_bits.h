// Bit tests and constants shared by the elementary functions.  The library
// links no maths library, so classification is done on the bits.
#pragma once

#include <bit>
#include <cstdint>

namespace numrt::math {

constexpr uint64_t kExponentMask = 0x7FF0000000000000u;
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr uint64_t kSignMask = 0x8000000000000000u;

constexpr uint64_t BitsOf(double x) { return std::bit_cast<uint64_t>(x); }
constexpr double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

// The 11-bit biased exponent field (bits 52 to 62).
constexpr uint32_t ExponentField(double x) {
  return static_cast<uint32_t>((BitsOf(x) >> 52) & 0x7FF);
}

// Exponent field all ones: an infinity or a NaN.
constexpr bool IsNonFinite(double x) { return (BitsOf(x) & kExponentMask) == kExponentMask; }

constexpr bool IsNaN(double x) { return IsNonFinite(x) && (BitsOf(x) & kFractionMask) != 0; }

constexpr double kPlusInfinity = FromBits(0x7FF0000000000000u);

// The NaN that NaturalLog and Power return outside their domain: exponent
// field all ones and the lowest fraction bit of the high word set.
constexpr double kDomainNaN = FromBits(0x7FF0000100000000u);

constexpr double kLn2 = FromBits(0x3FE62E42FEFA39EFu);  // 0.6931471805599453

}  // namespace numrt::math
