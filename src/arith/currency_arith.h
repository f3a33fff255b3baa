// Exact Currency addition, subtraction and multiplication: the Currency
// routines of Add, Subtract and Multiply.  Each takes and returns raw values
// (the amount times 10000); a result outside the Currency range raises
// runtime error 6 and gives 0.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

int64_t CurrencyAdd(LibInstance* self, int64_t a, int64_t b);
int64_t CurrencySubtract(LibInstance* self, int64_t a, int64_t b);
int64_t CurrencyMultiply(LibInstance* self, int64_t a, int64_t b);

}  // namespace numrt
