// 10^e for the exponents of number texts, as the power entry gives them.
#pragma once

#include <cstdint>

namespace numrt {

inline constexpr int32_t kSmallestDecimalExponent = -324;
inline constexpr int32_t kLargestDecimalExponent = 308;

// Power(10, exponent) through the wide power entry's steps, for
// kSmallestDecimalExponent <= exponent <= kLargestDecimalExponent.
double PowerOfTen(int32_t exponent);

}  // namespace numrt
