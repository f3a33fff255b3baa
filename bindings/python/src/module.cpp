// The extension module numrt._numrt: the values (values.cpp) and
// numrt.Runtime, whose methods each family's file defines.
#include "frame/error_numbers.h"
#include "runtime_methods.h"

namespace numrt::python {

// Builds the one Runtime class by handing the same class object to the family functions in turn,
// so a new family needs its call here.
void DefineRuntime(py::module_& m) {
  RuntimeClass c(m, "Runtime",
                 R"(One instance of the library: its random generator and its locale.

Every operation is one call of the instance's function table (obtained through
_libConstructor) with the operand types and the wanted result type in the
TypeWord. A runtime error the call raises becomes an exception of numrt.NumrtError
(one class per error number); `errors` on it lists every error the call raised.
One Runtime serves one call at a time; use one per thread (numrt.local_runtime()).

A Runtime pickles (and copies): the copy is a new instance with the same locale
settings and the same generator state (its seed, or the tick it seeded itself from,
replayed with as many draws), so its generator gives the numbers the original's
would give next; a generator never seeded stays so, and seeds itself from the
clock at its first use. Reseed a copy (seed_random) for a stream of its own.)");
  DefineLifecycle(c);
  DefineArithmetic(c);
  DefineConversions(c);
  DefineText(c);
  DefineDates(c);
  DefineMath(c);
  DefineFinance(c);
  DefineExpressionAndHost(c);
  // Has to stay last: it replaces methods that the calls above have put on the class, so a method
  // defined after it could be missed or undo the replacement.
  InstallFastMethods(c);
}

}  // namespace numrt::python

PYBIND11_MODULE(_numrt, m) {
  m.doc() = "The numrt library through its function table, with the reference host.";
  // The project's version, as the build of this module knew it: numrt's
  // __version__, the wheel's name and the library's file name agree.
  m.attr("__version__") = NUMRT_VERSION;
  numrt::python::DefineValues(m);
  numrt::python::DefineRuntime(m);
  // The one wording of each runtime error number: the exception classes of
  // the package take theirs from here.
  namespace py = pybind11;
  py::dict descriptions;
  for (const numrt::ErrorDescriptionEntry& e : numrt::kErrorDescriptions) {
    descriptions[py::int_(numrt::ToInt(e.number))] = e.description;
  }
  m.attr("ERROR_DESCRIPTIONS") = descriptions;
  m.def("describe_error", &numrt::ErrorDescription, py::arg("number"),
        "The wording of a runtime error number; \"runtime error\" for one the library does not "
        "raise.");
  numrt::python::arrays::DefineArrays(m);
}
