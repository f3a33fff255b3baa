// numrt.Runtime: the operators (slots 1-14), the comparisons (15-20) and the
// sign functions (31-36, 54-57).
#include <optional>
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

namespace {

// A Long operand of the functions that compute in their operand's own type
// becomes a Double first: the library takes no Long there.
Number OwnType(Runtime& rt, const Number& x) {
  // Only a Long is converted; a Single, Double or Currency passes through unchanged. Callers must
  // therefore read the type from the returned number and not from x.
  return x.type == kLong ? rt.Convert(x, kDouble) : x;
}

}  // namespace

// Registers from tables: each loop turns one row into one Python method. Operators and comparisons
// take two single values through ToNumber and run inside Scalar, while the sign functions go
// through Elementwise and so also accept arrays.
void DefineArithmetic(RuntimeClass& c) {
  // Operators (slots 1-14) and comparisons (15-20).
  for (const OperatorSlot& op : kOperators) {
    // Slot and mask are copied into locals so that the lambda can capture them by value; it is
    // called long after this loop has ended.
    const int slot = op.wideSlot;
    const PromotionMask mask = op.mask;
    const std::string doc =
        SlotDoc(op.doc, slot) +
        " result: the wanted type (int, numrt.Single, float, numrt.Currency); by default "
        "the working type of the operator's promotion.";
    c.def(
        op.method,
        [slot, mask](Runtime& rt, py::object a, py::object b, py::object result) {
          const Number l = ToNumber(a), r = ToNumber(b);
          // Without a result argument the type depends on both operand types, so it can only be
          // chosen after both have been converted.
          const uint32_t type =
              result.is_none() ? DefaultResult(mask, l.type, r.type) : ResultType(result);
          return Scalar(rt, [&] { return FromNumber(rt.Binary(slot, l, r, type)); });
        },
        py::arg("a"), py::arg("b"), py::arg("result") = py::none(), doc.c_str());
  }
  for (const ComparisonSlot& cmp : kComparisons) {
    const int slot = cmp.slot;
    // substr(2, 2) cuts the two letters out of the dunder name: "__lt__" gives "lt", and the text
    // reads "Whether a lt b".
    const std::string doc = SlotDoc("Whether a " + std::string(cmp.dunder).substr(2, 2) +
                                        " b ({slots}), compared in the working type of the "
                                        "comparison.",
                                    slot);
    c.def(
        cmp.method,
        [slot](Runtime& rt, py::object a, py::object b) {
          const Number l = ToNumber(a), r = ToNumber(b);
          return Scalar(rt, [&] { return rt.Compare(slot, l, r); });
        },
        py::arg("a"), py::arg("b"), doc.c_str());
  }

  struct Math {
    const char* name;
    int wideSlot;
    const char* doc;
  };
  static const Math signs[] = {
      {"abs", NUMRT_SLOT_ABSOLUTE_WIDE, "Absolute value ({slots})."},
      {"negate", NUMRT_SLOT_NEGATE_WIDE, "-x ({slots})."},
      {"floor", NUMRT_SLOT_FLOOR_WIDE, "The greatest whole number not above x ({slots})."},
      {"truncate", NUMRT_SLOT_TRUNCATE_WIDE, "x without its fraction ({slots})."},
  };
  for (const Math& f : signs) {
    const int slot = f.wideSlot;
    const std::string doc =
        SlotDoc(f.doc, slot) +
        " Computed in x's own type (an int through its float); result: the type, by default that.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, py::object result) {
          // Parsed once, before any element is computed. It stays empty when no result is given,
          // because the default then depends on each element.
          const std::optional<uint32_t> wanted = OptionalResultType(result);
          return Elementwise(rt, x, [slot, wanted](Runtime& r, const Cell& in) {
            // The default type is taken after OwnType has run, so abs(-3) without a result is
            // computed and returned as a Double, 3.0.
            const Number n = OwnType(r, NumberOf(in, "this function"));
            return NumberCell(r.Unary(slot, n, wanted.value_or(n.type)));
          });
        },
        py::arg("x"), py::arg("result") = py::none(), doc.c_str());
  }
  c.def(
      "sign",
      [](Runtime& rt, py::object x, py::object result) {
        // Unlike the functions above, the default is fixed at Long whatever x is, so sign(-2.5) is
        // the int -1. The operand skips OwnType and reaches the slot in its own type, Long
        // included.
        const uint32_t type = OptionalResultType(result).value_or(kLong);
        return Elementwise(rt, x, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.Unary(NUMRT_SLOT_SIGN_WIDE, NumberOf(in, "sign"), type));
        });
      },
      py::arg("x"), py::arg("result") = py::none(),
      SlotDoc("-1, 0 or 1 ({slots}); result by default int.", NUMRT_SLOT_SIGN_WIDE).c_str());
}

}  // namespace numrt::python
