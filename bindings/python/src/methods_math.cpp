// numrt.Runtime: the elementary functions (slots 37-50) and the random
// generator (51-53).
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

void DefineMath(RuntimeClass& c) {
  struct Math {
    const char* name;
    int wideSlot;
    const char* doc;
  };
  static const Math maths[] = {
      {"sin", NUMRT_SLOT_SINE_WIDE, "Sine (slots 37, 38)."},
      {"cos", NUMRT_SLOT_COSINE_WIDE, "Cosine (slots 39, 40)."},
      {"tan", NUMRT_SLOT_TANGENT_WIDE, "Tangent (slots 41, 42)."},
      {"atan", NUMRT_SLOT_ARC_TANGENT_WIDE, "Arctangent (slots 43, 44)."},
      {"log", NUMRT_SLOT_NATURAL_LOG_WIDE, "Natural logarithm (slots 45, 46)."},
      {"exp", NUMRT_SLOT_EXPONENTIAL_WIDE, "Exponential (slots 47, 48)."},
      {"sqrt", NUMRT_SLOT_SQUARE_ROOT_WIDE, "Square root (slots 49, 50)."},
  };
  for (const Math& f : maths) {
    const int slot = f.wideSlot;
    const std::string doc = std::string(f.doc) + " result: the type, by default float.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, py::object result) {
          const uint32_t type = OptionalResultType(result).value_or(kDouble);
          return Elementwise(rt, x, [slot, type](Runtime& r, const Cell& in) {
            return NumberCell(r.Unary(slot, NumberOf(in, "the math functions"), type));
          });
        },
        py::arg("x"), py::arg("result") = py::none(), doc.c_str());
  }
  // The random generator (slots 51-53).
  c.def(
      "next_random",
      [](Runtime& rt) { return Scalar(rt, [&] { return MakeSingle(rt.NextRandom()); }); },
      "The next number of the instance's generator, a Single in (0, 1] (slot 51).");
  c.def(
      "seed_random_from_clock",
      [](Runtime& rt) { return Scalar(rt, [&] { return rt.SeedRandomFromClock(); }); },
      "Seeds the generator from the tick count and returns the tick (slot 52).");
  c.def(
      "seed_random",
      [](Runtime& rt, py::object seed) {
        const int32_t s = ToNumber(seed).type == kLong ? ToNumber(seed).Long()
                                                       : rt.Convert(ToNumber(seed), kLong).Long();
        rt.Begin();
        rt.SeedRandom(s);
        rt.Check();
      },
      py::arg("seed"), "Seeds the generator (slot 53).");
}

}  // namespace numrt::python
