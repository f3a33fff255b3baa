// The shared bodies of the one-argument math entries.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

using MathCore = double (*)(double);

// Converts the operand to Double, applies core, turns an infinite or NaN
// result into runtime error 5 and +0, and writes the result through out in
// the TypeWord's result type.
int32_t ApplyMathWide(LibInstance* self, OperandWord operand, uint32_t typeWord, MathCore core,
                      void* out);

// The same, returning a Long or Single result word.
int32_t ApplyMathNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord,
                        MathCore core);

}  // namespace numrt
