// numrt.Runtime: the elementary functions (slots 37-50) and the random
// generator (51-53).
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

void DefineMath(RuntimeClass& c) {
  struct Math {
    const char* name;
    // The slot handed to Runtime::Unary, and the one SlotDoc names in the docstring.
    int wideSlot;
    const char* doc;
  };
  static const Math maths[] = {
      {"sin", NUMRT_SLOT_SINE_WIDE, "Sine ({slots})."},
      {"cos", NUMRT_SLOT_COSINE_WIDE, "Cosine ({slots})."},
      {"tan", NUMRT_SLOT_TANGENT_WIDE, "Tangent ({slots})."},
      {"atan", NUMRT_SLOT_ARC_TANGENT_WIDE, "Arctangent ({slots})."},
      {"log", NUMRT_SLOT_NATURAL_LOG_WIDE, "Natural logarithm ({slots})."},
      {"exp", NUMRT_SLOT_EXPONENTIAL_WIDE, "Exponential ({slots})."},
      {"sqrt", NUMRT_SLOT_SQUARE_ROOT_WIDE, "Square root ({slots})."},
  };
  for (const Math& f : maths) {
    // A copy for the lambda, which is called long after this loop has ended.
    const int slot = f.wideSlot;
    // May be a local string: pybind11 copies the docstring when the method is defined.
    const std::string doc = SlotDoc(f.doc, slot) + " result: the type, by default float.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, py::object result) {
          const uint32_t type = OptionalResultType(result).value_or(kDouble);
          return Elementwise(rt, x, [slot, type](Runtime& r, const Cell& in) {
            // The operand keeps its own type; only the result is of the wanted type, since Unary
            // puts both in the type word.
            return NumberCell(r.Unary(slot, NumberOf(in, "the math functions"), type));
          });
        },
        py::arg("x"), py::arg("result") = py::none(), doc.c_str());
  }
  // The random generator (slots 51-53).
  c.def(
      "next_random",
      [](Runtime& rt) { return Scalar(rt, [&] { return MakeSingle(rt.NextRandom()); }); },
      SlotDoc("The next number of the instance's generator, a Single in (0, 1] ({slots}).",
              NUMRT_SLOT_NEXT_RANDOM)
          .c_str());
  // Goes through the Runtime method rather than straight to the slot, so that the tick is also
  // noted as the seed that pickling replays.
  c.def(
      "seed_random_from_clock",
      [](Runtime& rt) { return Scalar(rt, [&] { return rt.SeedRandomFromClock(); }); },
      SlotDoc("Seeds the generator from the tick count and returns the tick ({slots}).",
              NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)
          .c_str());
  c.def(
      "seed_random",
      [](Runtime& rt, py::object seed) {
        const auto call = rt.Begin();
        // A Long is used as it is; another type goes through the library's conversion, so a Double
        // 7.0 seeds with 7.
        const int32_t s = ToNumber(seed).type == kLong ? ToNumber(seed).Long()
                                                       : rt.Convert(ToNumber(seed), kLong).Long();
        // A failed conversion must raise here, before the generator is reseeded with a meaningless
        // value and its record overwritten. The second Check reports errors of the seeding itself.
        rt.Check();
        rt.SeedRandom(s);
        rt.Check();
      },
      py::arg("seed"), SlotDoc("Seeds the generator ({slots}).", NUMRT_SLOT_SEED_RANDOM).c_str());
}

}  // namespace numrt::python
