// The range check of the host language's conversions Long(x), Single(x)
// and Currency(x): the library's conversion slots make none (out of range
// they saturate or give infinity), the host raises an overflow (error 6)
// before it calls them.  One rule for every host built here: the command's
// engine and the npm package's wasm glue both ask it.
#pragma once

#include "expression/value.h"

namespace numrt::expression {

// Whether converting the number n to the numeric kind `to` holds its
// value.  A NaN fits nowhere but Double; every number fits Double.
bool ConversionFits(const Value& n, Kind to);

}  // namespace numrt::expression
