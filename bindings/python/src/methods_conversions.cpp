// numrt.Runtime: conversions between the numeric types (slots 21, 22),
// rounding (58, 59) and the truth values (26, 27, 62).
#include <optional>
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

// Each method settles its arguments first and then hands Elementwise a lambda that converts one
// Cell to a Number, calls the Runtime and wraps the result in a Cell again. The lambdas capture
// the chosen types by value.
void DefineConversions(RuntimeClass& c) {
  // Elementwise operations: a scalar, or an array or list of them.
  c.def(
      "convert",
      [](Runtime& rt, py::object x, py::object to) {
        const uint32_t type = ResultType(to);
        return Elementwise(rt, x, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.Convert(NumberOf(in, "convert"), type));
        });
      },
      py::arg("x"), py::arg("to"),
      SlotDoc("x as the type `to` ({slots}).", NUMRT_SLOT_CONVERT_WIDE).c_str());

  c.def(
      "round",
      [](Runtime& rt, py::object x, int32_t digits, py::object result) {
        const std::optional<uint32_t> wanted = OptionalResultType(result);
        return Elementwise(rt, x, [digits, wanted](Runtime& r, const Cell& in) {
          Number n = NumberOf(in, "round");
          // Must be settled before n may be converted below: the default is the type x came in
          // with, not the Double it may become.
          const uint32_t type = wanted.value_or(n.type);
          // A Long goes to RoundTo as it is only when the result is a Long too. With x = 7 and
          // result float, n becomes the Double 7.0 first; with no result given, type is Long and n
          // stays untouched.
          if (n.type == kLong && type != kLong) n = r.Convert(n, kDouble);
          return NumberCell(r.RoundTo(n, digits, type));
        });
      },
      py::arg("x"), py::arg("digits") = 0, py::arg("result") = py::none(),
      SlotDoc("x rounded half to even at `digits` decimals ({slots}); result: the type, by "
              "default x's.",
              NUMRT_SLOT_ROUND_WIDE)
          .c_str());

  c.def(
      "to_bool",
      [](Runtime& rt, py::object x) {
        return Elementwise(rt, x, [](Runtime& r, const Cell& in) {
          return BooleanCell(r.NumberToBoolean(NumberOf(in, "to_bool")));
        });
      },
      py::arg("x"),
      SlotDoc("The truth value of a number ({slots}).", NUMRT_SLOT_NUMBER_TO_BOOLEAN).c_str());
  c.def(
      "from_bool",
      [](Runtime& rt, py::object b, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kDouble);
        // Refused before Elementwise starts, so the error does not depend on the contents of b. A
        // missing result has already become Double and passes.
        if (type == kLong) ThrowTypeError("from_bool gives numrt.Single, float or numrt.Currency");
        return Elementwise(rt, b, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.BooleanToNumber(NumberOf(in, "from_bool").Long(), type));
        });
      },
      py::arg("b"), py::arg("result") = py::none(),
      SlotDoc("The number of a truth value, -1 or 0 ({slots}); result by default float.",
              NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)
          .c_str());
}

}  // namespace numrt::python
