// numrt.Runtime: eval, an expression of the numrt command's grammar on the
// instance, and the reference host's switches for replaying recorded calls.
#include <pybind11/stl.h>

#include <bit>
#include <optional>
#include <sstream>
#include <string>

#include "expression/evaluator.h"
#include "expression/syntax.h"
#include "expression/value.h"

#include "runtime_methods.h"

namespace numrt::python {

using refhost::DateParts;
using refhost::ReferenceHost;

namespace {

py::object Evaluate(Runtime& rt, const std::string& text) {
  const auto call = rt.Begin();
  expression::Session& s = rt.session();
  s.stopAtErrors = true;
  // The generator's calls are read from the trace, to keep its record.
  rt.EnsureSeeded();
  std::ostringstream trace;
  s.explain = &trace;
  struct Untrace {
    expression::Session& s;
    Runtime& rt;
    std::ostringstream& trace;
    ~Untrace() {
      s.explain = nullptr;
      rt.NoteTrace(trace.str());
    }
  } untrace{s, rt, trace};
  expression::Evaluator evaluator(s);
  expression::Value v;
  try {
    const expression::NodePtr tree = expression::ParseExpression(text);
    v = evaluator.Evaluate(*tree);
  } catch (const expression::ExpressionError& e) {
    rt.host().ClearErrors();
    py::object error =
        py::module_::import("numrt").attr("ExpressionError")(e.message, text, e.column);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
  } catch (const expression::RuntimeError&) {
    rt.Check();
  }
  rt.Check();
  switch (v.kind) {
    case expression::Kind::kLong: return py::int_(v.i32);
    case expression::Kind::kSingle: return MakeSingle(v.bits32);
    case expression::Kind::kDouble: return py::float_(std::bit_cast<double>(v.bits64));
    case expression::Kind::kCurrency: return MakeCurrency(static_cast<int64_t>(v.bits64));
    case expression::Kind::kBoolean: return py::bool_(v.i32 != 0);
    case expression::Kind::kText: return FromText(v.text);
    case expression::Kind::kDate:
      return FromDateParts(v.date ? std::optional<DateParts>(ReferenceHost::Parts(v.date))
                                  : std::nullopt);
    case expression::Kind::kArray: return py::cast(v.array);
    default: return py::none();
  }
}

}  // namespace

void DefineExpressionAndHost(RuntimeClass& c) {
  using A = py::arg;
  c.def("eval", &Evaluate, A("expression"),
        "Evaluates an expression of the numrt command's grammar on this instance: eval('3 + 0.5') "
        "is 3.5.");

  // For replaying recorded calls: switches of the reference host that make
  // its calls fail (createObject, getLocaleInfo, createDate, allocate).
  c.def("_host_failure", [](Runtime& rt, const std::string& name, bool on) {
    refhost::FailureSwitches& f = rt.host().fail;
    if (name == "createObject")
      f.createObject = on;
    else if (name == "getLocaleInfo")
      f.getLocaleInfo = on;
    else if (name == "createDate")
      f.createDate = on;
    else
      throw py::value_error("no such host failure: " + name);
  });
  // The reference host's failure schedule: the fail_at-th host call with a
  // failure path fails (and every later one, from_then_on) in a style (0: a
  // failure status and null out, 1: a failure status and the out kept, 2: a
  // success status and null out).  Returns nothing; _injected_host_failures
  // says how many calls it made fail since.
  c.def(
      "_arm_host_failure",
      [](Runtime& rt, int64_t failAt, bool fromThenOn, int32_t style) {
        if (style < 0 || style > 2) throw py::value_error("a failure style is 0, 1 or 2");
        rt.host().Arm({failAt, fromThenOn, static_cast<refhost::FailureStyle>(style),
                       refhost::kEveryHostCall});
      },
      py::arg("fail_at"), py::arg("from_then_on") = false, py::arg("style") = 0);
  c.def("_injected_host_failures", [](Runtime& rt) { return rt.host().injectedFailures; });
  c.def(
      "_live_host_objects", [](Runtime& rt) { return rt.host().LiveObjects(); },
      "Host texts, dates and locale objects alive (the locale's two, once used, until close).");
  c.def("_host_faults", [](Runtime& rt) { return rt.host().faults; });
}

}  // namespace numrt::python
