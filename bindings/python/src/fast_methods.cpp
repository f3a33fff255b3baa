// The most used Runtime methods as METH_FASTCALL functions: the operators,
// the comparisons, convert, round, parse and to_text on one value.  A call
// through pybind11's dispatch costs several times the slot call; these take
// their arguments straight from the call's vector.  An array (or list)
// argument goes on to the method pybind11 defined, which they replace.
#include <pybind11/pybind11.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "runtime.h"

namespace numrt::python {

namespace {

// The Runtime of a Runtime object: pybind11's value pointer, null before
// __init__ has run.
Runtime* RuntimeOf(PyObject* self) {
  // The cast needs self to be an instance of the Runtime class. The descriptors made in
  // InstallFastMethods check that before they call in.
  auto* instance = reinterpret_cast<py::detail::instance*>(self);
  Runtime* rt = instance->get_value_and_holder().value_ptr<Runtime>();
  if (rt == nullptr) PyErr_SetString(PyExc_TypeError, "this numrt.Runtime is not initialized");
  return rt;
}

// Arguments by position or keyword into out[0..names.size()), the absent
// ones null; false with TypeError on a surplus, unknown or repeated one.
template <size_t N>
bool TakeArguments(const char* method, const std::array<const char*, N>& names, size_t required,
                   PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
  for (size_t i = 0; i < N; ++i) out[i] = nullptr;
  // Checked before the copy below, since out has room for N entries only. The entries are borrowed
  // references, which the caller keeps alive during the call.
  if (static_cast<size_t>(nargs) > N) {
    PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments", method, static_cast<int>(N));
    return false;
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
  // Keyword values follow the positional ones in args, in the order of kwnames. For add(x, b=y,
  // result=t), nargs is 1, so args[1] goes to out[1] and args[2] to out[2].
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    size_t i = 0;
    while (i < N && PyUnicode_CompareWithASCIIString(key, names[i]) != 0) ++i;
    // The test of i comes first, so out is not read past its end. A filled entry means the
    // argument was already given, by position or by an earlier keyword.
    if (i == N || out[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected or repeated argument %R", method, key);
      return false;
    }
    out[i] = args[nargs + k];
  }
  for (size_t i = 0; i < required; ++i) {
    if (out[i] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() missing argument '%s'", method, names[i]);
      return false;
    }
  }
  return true;
}

// Gives up ownership: the caller gets a new reference, as a C method must return.
PyObject* NewNumber(const Number& n) { return FromNumber(n).release().ptr(); }

// bool passes as a subclass of int, and a NumPy float64 as a subclass of float. A str passes too,
// so methods that want a number test for it separately.
bool IsOne(PyObject* o) {
  // A scalar: not an array, list or tuple (those go elementwise).
  return PyFloat_Check(o) || PyLong_Check(o) || IsCurrency(o) || IsSingle(o) || PyUnicode_Check(o);
}

// The methods pybind11 defined, for the arguments the fast path leaves.
enum General { kConvert, kRound, kParse, kToText, kGeneralCount };
// Indexed by General and filled by InstallFastMethods, which leaves a strong reference in each
// entry.
PyObject* general[kGeneralCount] = {};

// The stored methods were read from the class and are unbound, so self is put in front as the
// first positional argument. For round(x, digits=2) the block holds self, x, 2 with a positional
// count of 2, and kwnames still names the last value.
PyObject* CallGeneral(General which, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  std::array<PyObject*, 8> all{};
  if (1 + nargs + nkw > static_cast<Py_ssize_t>(all.size())) {
    PyErr_SetString(PyExc_TypeError, "too many arguments");
    return nullptr;
  }
  all[0] = self;
  for (Py_ssize_t i = 0; i < nargs + nkw; ++i) all[1 + i] = args[i];
  return PyObject_Vectorcall(general[which], all.data(), 1 + nargs, kwnames);
}

// An absent argument and an explicit None both choose the default.
uint32_t TypeOrDefault(PyObject* type, uint32_t otherwise) {
  return type == nullptr || type == Py_None ? otherwise : ResultType(type);
}

// Index selects the entry of kOperators, whose method name appears in the argument errors. It must
// agree with the name that kFastMethods pairs it with.
template <int Index>
PyObject* OperatorMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  constexpr const OperatorSlot& op = kOperators[Index];
  PyObject* a[3];
  if (!TakeArguments(op.method, std::array{"a", "b", "result"}, 2, args, nargs, kwnames, a)) {
    return nullptr;
  }
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  // The interpreter calls this function directly, with no pybind11 dispatcher between to catch C++
  // exceptions, so the steps that can throw run inside Guarded.
  return Guarded([&] {
    const Number l = ToNumber(a[0]), r = ToNumber(a[1]);
    // The table entry by its index, not through the reference: the
    // analyzer loses a constexpr reference captured by the lambda.
    const OperatorSlot& entry = kOperators[Index];
    // The default depends on the types of both operands, so they are converted first.
    const uint32_t type = TypeOrDefault(a[2], DefaultResult(entry.mask, l.type, r.type));
    // Operands and result type are settled before the quick call begins. Check follows the slot
    // call and precedes the building of the result object, so a value is handed out only once
    // Check has returned.
    const auto call = rt->BeginQuick();
    const Number result = rt->Binary(entry.wideSlot, l, r, type);
    rt->Check();
    return NewNumber(result);
  });
}

// Works as OperatorMethod does, but the slot's answer is a truth value, so there is no result type
// to choose.
template <int Index>
PyObject* ComparisonMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  constexpr const ComparisonSlot& cmp = kComparisons[Index];
  PyObject* a[2];
  if (!TakeArguments(cmp.method, std::array{"a", "b"}, 2, args, nargs, kwnames, a)) return nullptr;
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  return Guarded([&] {
    const Number l = ToNumber(a[0]), r = ToNumber(a[1]);
    const auto call = rt->BeginQuick();
    const bool result = rt->Compare(kComparisons[Index].slot, l, r);  // see OperatorMethod
    rt->Check();
    return PyBool_FromLong(result);
  });
}

PyObject* ConvertMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  PyObject* a[2];
  if (!TakeArguments("convert", std::array{"x", "to"}, 2, args, nargs, kwnames, a)) return nullptr;
  // A str counts as one value in IsOne, yet its conversion is left to the general method, as are
  // arrays and lists.
  if (!IsOne(a[0]) || PyUnicode_Check(a[0]))
    return CallGeneral(kConvert, self, args, nargs, kwnames);
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  return Guarded([&] {
    const Number x = ToNumber(a[0]);
    // The target is required and has no default: None goes to ResultType here, where the other
    // methods take it as absent.
    const uint32_t type = ResultType(a[1]);
    const auto call = rt->BeginQuick();
    const Number result = rt->Convert(x, type);
    rt->Check();
    return NewNumber(result);
  });
}

PyObject* RoundMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject* a[3];
  if (!TakeArguments("round", std::array{"x", "digits", "result"}, 1, args, nargs, kwnames, a)) {
    return nullptr;
  }
  // Digits that are given but are no int, None included, also go to the general method.
  if (!IsOne(a[0]) || PyUnicode_Check(a[0]) || (a[1] != nullptr && !PyLong_Check(a[1]))) {
    return CallGeneral(kRound, self, args, nargs, kwnames);
  }
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  return Guarded([&] {
    int32_t digits = 0;
    // The cast throws for an int beyond 32 bits, such as 2**40, so it stands inside Guarded.
    if (a[1] != nullptr) digits = py::handle(a[1]).cast<int32_t>();
    Number n = ToNumber(a[0]);
    // Taken from the operand's own type, before the step below can turn n into a Double.
    const uint32_t type = TypeOrDefault(a[2], n.type);
    const auto call = rt->BeginQuick();
    // A Long asked for in another type is rounded as a Double: 7 with a Currency result becomes
    // 7.0 and then goes to RoundTo. A Long that stays a Long is passed as it is. The conversion
    // comes after BeginQuick, so the one Check follows both library calls.
    if (n.type == kLong && type != kLong) n = rt->Convert(n, kDouble);
    const Number result = rt->RoundTo(n, digits, type);
    rt->Check();
    return NewNumber(result);
  });
}

PyObject* ParseMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject* a[2];
  if (!TakeArguments("parse", std::array{"text", "result"}, 1, args, nargs, kwnames, a)) {
    return nullptr;
  }
  // Anything but a str, a single number included, is left to the general method.
  if (!PyUnicode_Check(a[0])) return CallGeneral(kParse, self, args, nargs, kwnames);
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  return Guarded([&] {
    const uint32_t type = TypeOrDefault(a[1], kDouble);
    // A named local, so that what view() refers to lasts through TextToNumber.
    const TextUnits text(a[0]);
    const auto call = rt->BeginQuick();
    const Number result = rt->TextToNumber(text.view(), type);
    rt->Check();
    return NewNumber(result);
  });
}

PyObject* ToTextMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject* a[2];
  if (!TakeArguments("to_text", std::array{"x", "padded"}, 1, args, nargs, kwnames, a)) {
    return nullptr;
  }
  // padded must be a real bool here; 1 or None goes to the general method.
  if (!IsOne(a[0]) || PyUnicode_Check(a[0]) || (a[1] != nullptr && !PyBool_Check(a[1]))) {
    return CallGeneral(kToText, self, args, nargs, kwnames);
  }
  Runtime* rt = RuntimeOf(self);
  if (rt == nullptr) return nullptr;
  return Guarded([&] {
    Number n = ToNumber(a[0]);
    // Python's bool is an int, so the type is set to Boolean by hand, keeping the bits, and the
    // value is written as a Boolean and not as a number.
    if (PyBool_Check(a[0])) n = {kBoolean, n.bits};
    const auto call = rt->BeginQuick();
    // An absent padded is null, which differs from Py_True and so means false.
    const std::u16string text = rt->NumberToText(n, a[1] == Py_True);
    rt->Check();
    return FromText(text).release().ptr();
  });
}

// The functions take more parameters than PyCFunction declares. The method flags tell the
// interpreter the real signature, and the step through void (*)() keeps compilers from warning
// about the cast.
#define NUMRT_FAST(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

struct FastMethod {
  const char* name;
  PyCFunction function;
  int general;  // the General it falls back to, or -1
};

// Each name must already be a method of the class, since InstallFastMethods looks it up there. The
// template indexes must follow the order of kOperators and kComparisons.
const FastMethod kFastMethods[] = {
    {"add", NUMRT_FAST(OperatorMethod<0>), -1},
    {"subtract", NUMRT_FAST(OperatorMethod<1>), -1},
    {"multiply", NUMRT_FAST(OperatorMethod<2>), -1},
    {"divide", NUMRT_FAST(OperatorMethod<3>), -1},
    {"int_divide", NUMRT_FAST(OperatorMethod<4>), -1},
    {"modulo", NUMRT_FAST(OperatorMethod<5>), -1},
    {"power", NUMRT_FAST(OperatorMethod<6>), -1},
    {"equal", NUMRT_FAST(ComparisonMethod<0>), -1},
    {"not_equal", NUMRT_FAST(ComparisonMethod<1>), -1},
    {"less_than", NUMRT_FAST(ComparisonMethod<2>), -1},
    {"less_or_equal", NUMRT_FAST(ComparisonMethod<3>), -1},
    {"greater_than", NUMRT_FAST(ComparisonMethod<4>), -1},
    {"greater_or_equal", NUMRT_FAST(ComparisonMethod<5>), -1},
    {"convert", NUMRT_FAST(ConvertMethod), kConvert},
    {"round", NUMRT_FAST(RoundMethod), kRound},
    {"parse", NUMRT_FAST(ParseMethod), kParse},
    {"to_text", NUMRT_FAST(ToTextMethod), kToText},
};
#undef NUMRT_FAST

}  // namespace

// Run this once, after pybind11 has defined the methods. A second run would store the fast methods
// as their own fallbacks, and an array argument would then make them call themselves without end.
void InstallFastMethods(py::handle runtimeClass) {
  constexpr size_t n = std::size(kFastMethods);
  // Method tables and docs live as long as the module (the interpreter).
  static std::array<PyMethodDef, n> defs{};
  // Each PyMethodDef keeps a bare pointer into its string, so the strings sit in a fixed array and
  // are not moved or changed after that.
  static std::array<std::string, n> docs;
  auto* type = reinterpret_cast<PyTypeObject*>(runtimeClass.ptr());
  for (size_t i = 0; i < n; ++i) {
    const FastMethod& f = kFastMethods[i];
    py::object replaced = runtimeClass.attr(f.name);
    // pybind11's docstring keeps its signature line, which help() shows.
    docs[i] = py::str(replaced.attr("__doc__")).cast<std::string>();
    // The released reference keeps the pybind11 method alive once the class attribute is replaced
    // below. It leaves replaced empty, so the docstring is read first.
    if (f.general >= 0) general[f.general] = replaced.release().ptr();
    defs[i] = {f.name, f.function, METH_FASTCALL | METH_KEYWORDS, docs[i].c_str()};
    // The descriptor points at defs[i] and does not copy it, which is why the table is static.
    PyObject* descriptor = PyDescr_NewMethod(type, &defs[i]);
    if (descriptor == nullptr) throw py::error_already_set();
    runtimeClass.attr(f.name) = py::reinterpret_steal<py::object>(descriptor);
  }
}

}  // namespace numrt::python
