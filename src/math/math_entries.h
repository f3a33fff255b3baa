// The cores behind the one-argument math entries.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

using MathCore = double (*)(double);

// The entries (math_entries.cpp) wrap each core in one frame: the operand
// converted to Double, the core applied, an infinite or NaN result turned
// into runtime error 5 and +0, and the result written in the TypeWord's
// result type (through out, or returned as a Long or Single word).

}  // namespace numrt
