// The comparisons, slots 15-20, and the TypeWord operand swap they use.
#pragma once

#include <cstdint>

namespace numrt {

// Exchanges the left and right operand fields of a TypeWord whose bits
// 24-31 are clear; the result field stays.
constexpr uint32_t SwapOperandTypes(uint32_t w) {
  return ((w >> 8) & 0xFFFF00u) | ((w & 0xFF00u) << 8) | (w & 0xFFu);
}

}  // namespace numrt
