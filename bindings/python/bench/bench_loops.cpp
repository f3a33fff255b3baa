// The array benchmark's reference loops (bench_arrays.py), in a module of
// their own that no user imports: the slot of a method's plan, or an
// annuity slot, over contiguous arrays in a plain C++ loop through the
// function table of a numrt.Runtime's instance.  Built from the extension's
// sources beside numrt._numrt (the CMake target _numrt_bench); its functions
// take the Runtime objects numrt._numrt makes, whose type that module
// registers (import it first).  Its own copies of the package's value types
// (numrt.Single, numrt.Currency) are not the package's: the benchmark names
// result types ("Currency") rather than passing the classes.
#include <pybind11/numpy.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "array_engine.h"

namespace numrt::python::arrays {

namespace {

// The calling thread's processor time in seconds (a shared machine's other
// processes do not count against a loop).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the plan's slot over contiguous arrays of the plan's layouts in a
// loop through the function table, with the interpreter lock released, and
// returns the seconds it took.  Texts are made host texts inside the loop,
// results released inside it, as a host calling the table would.
double BenchSlotLoop(Runtime& rt, const Plan& p, py::array a, py::object bObject, py::array out) {
  NumrtLibInstance* self = rt.instance();
  refhost::ReferenceHost& host = rt.host();
  const py::ssize_t n = a.size();
  const char* x = static_cast<const char*>(a.data());
  const char* y =
      bObject.is_none() ? nullptr : static_cast<const char*>(bObject.cast<py::array>().data());
  char* o = static_cast<char*>(out.mutable_data());
  const py::ssize_t xs = a.itemsize(),
                    ys = bObject.is_none() ? 0 : bObject.cast<py::array>().itemsize();
  const py::ssize_t os = out.itemsize();
  std::vector<std::u16string> texts;
  if (p.op == Op::kParse) {
    for (py::ssize_t i = 0; i < n; ++i) texts.push_back(ToText(a[py::int_(i)]));
  }
  const auto word = [](uint32_t type, const char* at) {
    uint32_t w32;
    if (IsWide(type)) return reinterpret_cast<NumrtOperandWord>(at);
    std::memcpy(&w32, at, 4);
    return static_cast<NumrtOperandWord>(w32);
  };
  const uint32_t lt = p.operandType[0], rtype = p.operandType[1];
  const bool wide = IsWide(p.result);
  const double start = ThreadSeconds();
  {
    py::gil_scoped_release unlocked;
    switch (p.op) {
      case Op::kUnary: {
        const auto fw = NUMRT_SLOT(self, p.slot, NumrtUnaryWideFn);
        const auto fn = NUMRT_SLOT(self, p.slot + 1, NumrtUnaryNarrowFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          if (wide) {
            fw(self, word(lt, x + i * xs), p.typeWord, o + i * os);
          } else {
            const int32_t r = fn(self, word(lt, x + i * xs), p.typeWord);
            std::memcpy(o + i * os, &r, 4);
          }
        }
        break;
      }
      case Op::kRound: {
        const auto fw = NUMRT_SLOT(self, NUMRT_SLOT_ROUND_WIDE, NumrtRoundWideFn);
        const auto fn = NUMRT_SLOT(self, NUMRT_SLOT_ROUND_NARROW, NumrtRoundNarrowFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          if (wide) {
            fw(self, word(lt, x + i * xs), p.digits, p.typeWord, o + i * os);
          } else {
            const int32_t r = fn(self, word(lt, x + i * xs), p.digits, p.typeWord);
            std::memcpy(o + i * os, &r, 4);
          }
        }
        break;
      }
      case Op::kBinary: {
        const auto fw = NUMRT_SLOT(self, p.slot, NumrtBinaryWideFn);
        const auto fn = NUMRT_SLOT(self, p.slot + 1, NumrtBinaryNarrowFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          if (wide) {
            fw(self, word(lt, x + i * xs), word(rtype, y + i * ys), p.typeWord, o + i * os);
          } else {
            const int32_t r = fn(self, word(lt, x + i * xs), word(rtype, y + i * ys), p.typeWord);
            std::memcpy(o + i * os, &r, 4);
          }
        }
        break;
      }
      case Op::kCompare: {
        const auto f = NUMRT_SLOT(self, p.slot, NumrtCompareFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          o[i * os] =
              f(self, word(lt, x + i * xs), word(rtype, y + i * ys), p.typeWord) != 0 ? 1 : 0;
        }
        break;
      }
      case Op::kParse: {
        const auto fw = NUMRT_SLOT(self, NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, NumrtTextToNumberWideFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          NumrtHostString* s = host.NewString(std::u16string_view(texts[static_cast<size_t>(i)]));
          fw(self, s, p.typeWord, o + i * os);
          s->methods->Release(s);
        }
        break;
      }
      case Op::kNumberToText:
      case Op::kRender: {
        const auto ft = NUMRT_SLOT(self, NUMRT_SLOT_NUMBER_TO_TEXT, NumrtNumberToTextFn);
        const auto fr = NUMRT_SLOT(self, p.slot, NumrtRenderFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          NumrtHostString* s = nullptr;
          if (p.op == Op::kRender) {
            fr(self, word(lt, x + i * xs), p.flags[0], p.flags[1], p.flags[2], p.flags[3],
               NUMRT_TYPEWORD(lt, 0, 0), &s);
          } else {
            ft(self, word(lt, x + i * xs), NUMRT_TYPEWORD(lt, 0, p.result), &s);
          }
          if (s != nullptr) s->methods->Release(s);
        }
        break;
      }
      case Op::kNumberToDate: {
        const auto f = NUMRT_SLOT(self, NUMRT_SLOT_NUMBER_TO_DATE, NumrtNumberToDateFn);
        for (py::ssize_t i = 0; i < n; ++i) {
          NumrtHostDate* d = nullptr;
          f(self, word(lt, x + i * xs), NUMRT_TYPEWORD(lt, 0, kDateObject), &d);
          if (d != nullptr) d->methods->Release(d);
        }
        break;
      }
      default: break;
    }
  }
  const double took = ThreadSeconds() - start;
  host.ClearErrors();
  return took;
}

// The benchmark's reference: an annuity slot over contiguous float64
// operands (and int32 flags) in a plain loop, the interpreter lock released;
// the seconds it took.
double BenchAnnuityLoop(Runtime& rt, const std::string& name, const py::tuple& operands,
                        py::array out) {
  const int slot = AnnuitySlot(name);
  if (slot < 0 || operands.size() != 5) ThrowValueError("an annuity function takes five operands");
  const double* a[4];
  for (size_t k = 0; k < 4; ++k)
    a[k] = static_cast<const double*>(operands[k].cast<py::array>().data());
  const auto* type = static_cast<const int32_t*>(operands[4].cast<py::array>().data());
  auto* o = static_cast<double*>(out.mutable_data());
  const py::ssize_t n = out.size();
  NumrtLibInstance* self = rt.instance();
  const auto f = NUMRT_SLOT(self, slot, NumrtAnnuityFn);
  const double start = ThreadSeconds();
  {
    py::gil_scoped_release unlocked;
    for (py::ssize_t i = 0; i < n; ++i)
      f(self, a[0] + i, a[1] + i, a[2] + i, a[3] + i, type[i], o + i);
  }
  const double took = ThreadSeconds() - start;
  rt.host().ClearErrors();
  return took;
}

}  // namespace

}  // namespace numrt::python::arrays

PYBIND11_MODULE(_numrt_bench, m) {
  namespace py = pybind11;
  using namespace numrt::python;
  using namespace numrt::python::arrays;
  m.doc() = "The array benchmark's reference loops (not part of the numrt package).";
  py::module_::import("numrt._numrt");  // registers numrt.Runtime
  m.def(
      "slot_loop",
      [](Runtime& rt, const std::string& name, py::array a, const std::string& aKind, py::object b,
         const std::string& bKind, py::dict options, py::array out) {
        int64_t ticks = 1;
        const Plan plan = b.is_none() ? UnaryPlan(name, ParseKind(aKind, ticks), options)
                                      : BinaryPlan(name, ParseKind(aKind, ticks),
                                                   ParseKind(bKind, ticks), options);
        return BenchSlotLoop(rt, plan, a, b, out);
      },
      py::arg("rt"), py::arg("name"), py::arg("a"), py::arg("a_kind"), py::arg("b"),
      py::arg("b_kind"), py::arg("options"), py::arg("out"));
  m.def("annuity_loop", &BenchAnnuityLoop, py::arg("rt"), py::arg("name"), py::arg("operands"),
        py::arg("out"));
}
