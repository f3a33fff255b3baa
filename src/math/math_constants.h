// Constants shared by the elementary functions.
#pragma once

#include "frame/double_bits.h"

namespace numrt::math {

constexpr double kPlusInfinity = FromBits(0x7FF0000000000000u);

// The NaN that NaturalLog and Power return outside their domain: exponent
// field all ones and the lowest fraction bit of the high word set.
constexpr double kDomainNaN = FromBits(0x7FF0000100000000u);

constexpr double kLn2 = FromBits(0x3FE62E42FEFA39EFu);  // 0.6931471805599453

// pi / 2 rounded to nearest: the cosine's shift and the arctangent's
// reflection above 1.
constexpr double kHalfPi = FromBits(0x3FF921FB54442D18u);  // 1.5707963267948966

}  // namespace numrt::math
