// The methods of numrt.Runtime, one file per family: each Define function
// adds its family's methods to the class.
#pragma once

#include <pybind11/pybind11.h>

#include <type_traits>

#include "runtime.h"

namespace numrt::python {

using RuntimeClass = py::class_<Runtime>;

// A call of one value: the slot calls of `body` between Begin and Check, its
// result as a Python object.
template <typename F>
py::object Scalar(Runtime& rt, F&& body) {
  const auto call = rt.Begin();
  auto result = body();
  rt.Check();
  if constexpr (std::is_base_of_v<py::handle, decltype(result)>) {
    return result;
  } else {
    return py::cast(result);
  }
}

// Construction, close, the locale settings and pickling.
void DefineLifecycle(RuntimeClass& c);
// Operators, comparisons and the sign functions (abs, negate, floor,
// truncate, sign).
void DefineArithmetic(RuntimeClass& c);
// convert, round and the truth values.
void DefineConversions(RuntimeClass& c);
// Texts: to_text, the renderers, parse, text_is_number, is_digit_of_base.
void DefineText(RuntimeClass& c);
// Dates: to and from numbers, adding and subtracting.
void DefineDates(RuntimeClass& c);
// The elementary functions and the random generator.
void DefineMath(RuntimeClass& c);
// The financial functions.
void DefineFinance(RuntimeClass& c);
// eval and the reference host's switches for replaying recorded calls.
void DefineExpressionAndHost(RuntimeClass& c);

}  // namespace numrt::python
