// What the processor offers beyond the build's target, asked once when an
// instance is created and kept in it.
#pragma once

namespace numrt {

// The digit rounding: true when the processor has a truncating rounding
// instruction the digit loops can use (ROUNDSD of SSE4.1 on x86); always
// false elsewhere, where the build's own steps serve.
bool ProcessorHasDigitRounding();

}  // namespace numrt
