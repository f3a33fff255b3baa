// The array forms of the Runtime methods: each method's plan (the slot, the
// TypeWord and the result type a scalar call of the same operand types
// uses), the private entries numrt.arrays calls, and the methods themselves,
// which take arrays to numrt.arrays and everything else to the scalar method
// unchanged.
#define PY_ARRAY_UNIQUE_SYMBOL numrt_python_ARRAY_API
#define NO_IMPORT_ARRAY
// The macros must come before the NumPy headers. NO_IMPORT_ARRAY with the shared unique symbol
// makes this file use the NumPy function table that another source file of the module loads,
// instead of defining its own, so no PyArray_ call here may run before that load.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <Python.h>
#include <numpy/arrayobject.h>
#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "array_engine.h"
#include "expression/value.h"

namespace numrt::python::arrays {

namespace {

// Pairs the engine's result with the name of its stored layout, because the array alone does not
// tell: Currency counts, dates and wide integers are all int64. Under the mask policy the first
// item is itself the pair (result, errors).
py::tuple Call(Runtime& rt, const Plan& plan, const std::string& errors, py::handle a, py::handle b,
               py::handle out) {
  py::object result = RunPlan(rt, plan, ParsePolicy(errors), a, b, out);
  return py::make_tuple(result, KindName(plan.out));
}

// The exact sum of raw Currency counts: overflow (error 6) when the sum
// leaves the Currency range, whatever the order of the elements.
int64_t CurrencySum(const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& raw) {
  const int64_t* v = raw.data();
  const py::ssize_t n = raw.size();
  // With 128 bits no partial sum can overflow: fewer than 2^63 elements of magnitude at most 2^63
  // stay below 2^126. So INT64_MAX, 1, -1 adds up to INT64_MAX in any order, although a 64-bit sum
  // would overflow after the second element.
  __int128 sum = 0;
  {
    // The loop reads only the raw buffer, which the argument's reference keeps alive, so other
    // threads may run. The range check stays outside this block because raising needs the
    // interpreter lock.
    py::gil_scoped_release unlocked;
    for (py::ssize_t i = 0; i < n; ++i) sum += v[i];
  }
  // Only the final sum is tested, so partial sums outside the range are no error. An empty array
  // gives 0.
  if (sum < INT64_MIN || sum > INT64_MAX) RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW});
  return static_cast<int64_t>(sum);
}

// Each raw count as the amount's text with four decimals ("-1.5000").
py::array CurrencyTexts(
    const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& raw) {
  // The new array takes the input's shape, and because the input is forced to C order, one flat
  // index walks both. If a text fails below, destroying this array also releases the texts already
  // stored in it.
  py::array out(py::dtype("O"), std::vector<py::ssize_t>(raw.shape(), raw.shape() + raw.ndim()));
  PyObject** items = static_cast<PyObject**>(out.mutable_data());
  const int64_t* v = raw.data();
  for (py::ssize_t i = 0; i < raw.size(); ++i) {
    const std::string text = expression::CurrencyDecimal(v[i]);
    PyObject* s = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (s == nullptr) throw py::error_already_set();
    // A fresh object array may hold null or None in its slots, so the old entry is released in the
    // form that accepts null. The slot then takes over the new text's only reference.
    Py_XDECREF(items[i]);
    items[i] = s;
  }
  return out;
}

// --- The Runtime methods -------------------------------------------------------

// Whether a method's argument asks for the array form: an ndarray, a list
// or tuple, or any other object with __array__ (a pandas Series, a
// numrt.CurrencyArray), but no NumPy scalar.
bool IsArrayArgument(PyObject* o) {
  // The usual scalars leave first, to keep scalar calls cheap. The checks accept subclasses, so
  // bool (an int) and numpy.float64 (a float) also count as scalars here.
  if (PyFloat_Check(o) || PyLong_Check(o) || PyUnicode_Check(o) || o == Py_None) return false;
  if (PyArray_Check(o) || PyList_Check(o) || PyTuple_Check(o)) return true;
  // NumPy scalars have an __array__ method too, so without this test the lookup below would send
  // them to the array form.
  if (PyArray_IsAnyScalar(o)) return false;
  static PyObject* name = PyUnicode_InternFromString("__array__");
  // Looks on the type and its bases only, not on the instance, so no attribute code of the object
  // runs. The lookup sets no exception on a miss and returns a borrowed reference, so there is
  // nothing to release.
  return _PyType_Lookup(Py_TYPE(o), name) != nullptr;
}

// Imports numrt.arrays at the first array call that needs it, not when the module loads. A failed
// import throws out of the initializer, which leaves the static unset, so the next call tries
// again. The reference is kept for the life of the process, and callers borrow it.
PyObject* Dispatcher() {
  static PyObject* dispatch = [] {
    py::object f = py::module_::import("numrt.arrays").attr("_dispatch");
    return f.release().ptr();
  }();
  return dispatch;
}

// A name's position here is its identity: the same index selects its entry in scalarMethods and
// signatures, its method definition and its ArrayAwareMethod instantiation. Each name must be
// defined on Runtime itself, since WrapMethods looks it up in the class's own __dict__ and throws
// if it is missing.
constexpr const char* kArrayMethods[] = {"convert",
                                         "round",
                                         "sin",
                                         "cos",
                                         "tan",
                                         "atan",
                                         "log",
                                         "exp",
                                         "sqrt",
                                         "abs",
                                         "negate",
                                         "floor",
                                         "truncate",
                                         "sign",
                                         "to_text",
                                         "render_number",
                                         "render_currency",
                                         "render_percent",
                                         "parse",
                                         "text_is_number",
                                         "to_bool",
                                         "from_bool",
                                         "date_to_number",
                                         "number_to_date",
                                         "add_to_date",
                                         "subtract_from_date",
                                         "add",
                                         "subtract",
                                         "multiply",
                                         "divide",
                                         "int_divide",
                                         "modulo",
                                         "power",
                                         "equal",
                                         "not_equal",
                                         "less_than",
                                         "less_or_equal",
                                         "greater_than",
                                         "greater_or_equal",
                                         "fv",
                                         "pv",
                                         "pmt",
                                         "nper",
                                         "ipmt",
                                         "ppmt",
                                         "rate",
                                         "npv",
                                         "irr",
                                         "mirr",
                                         "ddb",
                                         "sln",
                                         "syd"};
constexpr size_t kArrayMethodCount = std::size(kArrayMethods);

// The method each array-aware method stands in front of: its C function when
// it is a METH_FASTCALL method (called as it is, with no extra frame), else
// the callable, called with the runtime first.
struct ScalarMethod {
  // Holds a reference that is never released, as the wrappers may call it until the process ends.
  PyObject* callable = nullptr;
  PyObject* (*fast)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) = nullptr;
};
// WrapMethods fills an entry before it installs the wrapper of the same index, so a wrapper never
// meets an empty one.
ScalarMethod scalarMethods[kArrayMethodCount];

// Decides between the scalar and the array form. It runs on every call, scalar ones included, so
// it only inspects types and keyword names and allocates nothing itself.
bool WantsArrays(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  // In the fastcall layout the keyword values follow the positional ones in args, so this one loop
  // sees both. With 2 positional arguments and 1 keyword, args[2] is the keyword's value.
  for (Py_ssize_t i = 0; i < nargs + nkw; ++i) {
    if (IsArrayArgument(args[i])) return true;
  }
  for (Py_ssize_t i = 0; i < nkw; ++i) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, i);
    // These keywords belong to the array form alone, so they select it even when every operand is
    // a scalar.
    if (PyUnicode_CompareWithASCIIString(key, "errors") == 0 ||
        PyUnicode_CompareWithASCIIString(key, "out") == 0) {
      return true;
    }
  }
  return false;
}

// numrt.arrays._dispatch(name, (self, *args), kwargs)
PyObject* DispatchArrays(const char* name, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  PyObject* dispatch = nullptr;
  try {
    dispatch = Dispatcher();
  } catch (py::error_already_set& e) {
    // A C++ exception must not pass through the interpreter's C frames, so it is put back as the
    // current Python error and null is returned.
    e.restore();
    return nullptr;
  }
  PyObject* positional = PyTuple_New(nargs + 1);
  if (positional == nullptr) return nullptr;
  // PyTuple_SET_ITEM takes over a reference, while self and args are only borrowed from the
  // caller, hence the increment before each store.
  Py_INCREF(self);
  PyTuple_SET_ITEM(positional, 0, self);
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    Py_INCREF(args[i]);
    PyTuple_SET_ITEM(positional, i + 1, args[i]);
  }
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  PyObject* keywords = PyDict_New();
  for (Py_ssize_t i = 0; keywords != nullptr && i < nkw; ++i) {
    if (PyDict_SetItem(keywords, PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0) {
      // Clearing the dict sets the pointer to null, which ends the loop and skips the call below.
      // The exception stays set and the function returns null.
      Py_CLEAR(keywords);
    }
  }
  PyObject* result = nullptr;
  if (keywords != nullptr) {
    PyObject* label = PyUnicode_FromString(name);
    if (label != nullptr) {
      result = PyObject_CallFunctionObjArgs(dispatch, label, positional, keywords, nullptr);
      Py_DECREF(label);
    }
  }
  Py_DECREF(positional);
  Py_XDECREF(keywords);
  return result;
}

// Calls the method that the wrapper replaced. The direct path passes the caller's argument array
// on untouched; the other one has to build a new array with the runtime in front.
PyObject* CallScalar(const ScalarMethod& m, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames) {
  if (m.fast != nullptr) return m.fast(self, args, nargs, kwnames);
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  std::array<PyObject*, 16> all{};
  // The array on the stack has room for the runtime and 15 arguments, positional and keyword
  // together. A sixteenth gives a TypeError instead of a write past the end.
  if (1 + nargs + nkw > static_cast<Py_ssize_t>(all.size())) {
    PyErr_SetString(PyExc_TypeError, "too many arguments");
    return nullptr;
  }
  all[0] = self;
  for (Py_ssize_t i = 0; i < nargs + nkw; ++i) all[1 + i] = args[i];
  // The count covers the runtime and the positional arguments only; the callee finds the keyword
  // values behind them through kwnames. The entries are borrowed references, which the caller
  // keeps alive during the call.
  return PyObject_Vectorcall(m.callable, all.data(), static_cast<size_t>(1 + nargs), kwnames);
}

// --- The short road: plain arrays straight to the engine ---------------------
// An array call whose operands are plain ndarrays (of the numeric layouts),
// CurrencyArrays or scalars beside them, with no out=, runs from here; any
// other (Series, lists, objects, texts, dates, out=) takes numrt.arrays.
// The signatures come from numrt.arrays (its table is the one definition).

struct Signature {
  // The number of leading arguments that are operands. The names in params are the options that
  // may follow them by position, so their order matters.
  int operands = 0;
  std::vector<std::string> params;
};
// Indexed like kArrayMethods. It is empty until numrt.arrays hands over its table, and until then
// every array call goes through _dispatch, as do later those methods the table lacks.
std::vector<std::optional<Signature>> signatures;

// Null until SetSignatures runs, so ShortOperand tests it before comparing types.
PyObject* currencyArrayType = nullptr;  // numrt.arrays.CurrencyArray
PyObject* currencyFromRaw = nullptr;    // its from_raw

// Takes a dict from method name to (operand count, option names). Names that are not in
// kArrayMethods are ignored, and methods without an entry stay nullopt, which keeps them off the
// short road.
void SetSignatures(py::dict table, py::object currencyArray) {
  signatures.assign(std::size(kArrayMethods), std::nullopt);
  for (size_t i = 0; i < std::size(kArrayMethods); ++i) {
    if (!table.contains(kArrayMethods[i])) continue;
    const py::tuple entry = table[kArrayMethods[i]];
    Signature s;
    s.operands = entry[0].cast<int>();
    for (py::handle name : entry[1]) s.params.push_back(name.cast<std::string>());
    signatures[i] = s;
  }
  // Both objects are kept as raw pointers, each owning a reference, so that no destructor touches
  // Python objects after the interpreter has shut down.
  currencyArrayType = currencyArray.inc_ref().ptr();
  currencyFromRaw = py::object(currencyArray.attr("from_raw")).release().ptr();
}

// The kind of a plain ndarray's layout, or nullopt when numrt.arrays must
// see it (objects, texts, dates, uint64, odd floats).
std::optional<Kind> PlainKind(PyArrayObject* a) {
  const PyArray_Descr* d = PyArray_DESCR(a);
  const int size = static_cast<int>(d->elsize);
  switch (d->kind) {
    case 'b': return Kind::kBool;
    // Widths up to 32 bits always fit a Long. An int64 element may not, so its kind has the range
    // checked per element and reports overflow.
    case 'i': return size <= 4 ? Kind::kLong : Kind::kLong64;
    case 'u':
      // An unsigned type needs the next wider signed one: uint16 ends at 65535 and fits a Long,
      // uint32 ends at 4294967295 and is read as int64. uint64 can exceed int64 as well, so it is
      // left to numrt.arrays.
      return size <= 2   ? std::optional(Kind::kLong)
             : size == 4 ? std::optional(Kind::kLong64)
                         : std::nullopt;
    case 'f':
      // float16 widens to float32 without loss. A long double would lose precision as float64, so
      // it is not taken here.
      return size <= 4   ? std::optional(Kind::kSingle)
             : size == 8 ? std::optional(Kind::kDouble)
                         : std::nullopt;
    default: return std::nullopt;
  }
}

// One operand of the short road: the array and its kind, or false.
bool ShortOperand(PyObject* o, bool scalarAllowed, py::object& array, Kind& kind) {
  if (PyArray_Check(o)) {
    const std::optional<Kind> k = PlainKind(reinterpret_cast<PyArrayObject*>(o));
    if (!k) return false;
    array = py::reinterpret_borrow<py::object>(o);
    kind = *k;
    return true;
  }
  // The type must match exactly. An instance of a subclass falls through to the end and is
  // refused, which leaves it to numrt.arrays.
  if (currencyArrayType != nullptr &&
      Py_TYPE(o) == reinterpret_cast<PyTypeObject*>(currencyArrayType)) {
    array = py::reinterpret_steal<py::object>(PyObject_GetAttrString(o, "_raw"));
    if (!array || !PyArray_Check(array.ptr())) throw py::error_already_set();
    kind = Kind::kCurrency;
    return true;
  }
  // Scalars are accepted only beside a second operand. A one-operand method has nothing else that
  // could make the call an array call.
  if (!scalarAllowed) return false;
  // bool has to be tested before int, of which it is a subclass. As kBool, True reaches the
  // library as -1; taken as an int it would be 1.
  if (PyBool_Check(o)) {
    // An empty shape makes an array of no dimensions with one element, which NumPy broadcasts
    // against the other operand. The other scalar cases below do the same.
    array = py::array_t<bool>(std::vector<py::ssize_t>{}, std::vector<py::ssize_t>{});
    *static_cast<bool*>(py::array(array).mutable_data()) = o == Py_True;
    kind = Kind::kBool;
  } else if (PyFloat_Check(o)) {
    array = py::array_t<double>(std::vector<py::ssize_t>{});
    *static_cast<double*>(py::array(array).mutable_data()) = PyFloat_AS_DOUBLE(o);
    kind = Kind::kDouble;
  } else if (PyLong_Check(o)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    // An int outside the Long range, such as 2147483648, is not converted but left to
    // numrt.arrays. The overflow flag is tested as well because v is just -1 when the value
    // exceeds 64 bits.
    if (overflow != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    array = py::array_t<int32_t>(std::vector<py::ssize_t>{});
    *static_cast<int32_t*>(py::array(array).mutable_data()) = static_cast<int32_t>(v);
    kind = Kind::kLong;
  } else if (IsSingle(o)) {
    array = py::array_t<float>(std::vector<py::ssize_t>{});
    // The bits are copied as they are, with no floating-point conversion in between that could
    // alter a NaN.
    const uint32_t bits = SingleBits(o);
    std::memcpy(py::array(array).mutable_data(), &bits, 4);
    kind = Kind::kSingle;
  } else if (IsCurrency(o)) {
    array = py::array_t<int64_t>(std::vector<py::ssize_t>{});
    *static_cast<int64_t*>(py::array(array).mutable_data()) = CurrencyRaw(o);
    kind = Kind::kCurrency;
  } else {
    return false;
  }
  return true;
}

// Gives the engine's raw result the form the caller sees: a CurrencyArray for counts,
// datetime64[s] for dates, otherwise the ndarray itself.
py::object ShortResult(py::object value, Kind out) {
  // A ufunc returns a scalar instead of an array when its result has no dimensions, as for a
  // zero-dimensional operand. It is made an array again, so that the steps below and the caller
  // get one kind of object.
  if (!PyArray_Check(value.ptr())) {
    value =
        py::reinterpret_steal<py::object>(PyArray_FromAny(value.ptr(), nullptr, 0, 0, 0, nullptr));
    if (!value) throw py::error_already_set();
  }
  if (out == Kind::kCurrency) {
    return py::reinterpret_steal<py::object>(PyObject_CallOneArg(currencyFromRaw, value.ptr()));
  }
  // The view reinterprets the same 8 bytes per element and converts nothing: a stored count of
  // 86400 reads as 1970-01-02.
  if (out == Kind::kDate) return value.attr("view")("datetime64[s]");
  return value;
}

// The result of the short road, or null with no exception set when the call
// is not one for it.
PyObject* ShortRoad(size_t index, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames) {
  // Null has two meanings here, told apart by whether an exception is set. Each early return that
  // declines the call must therefore leave none set, or the caller takes it for a failure.
  if (index >= signatures.size() || !signatures[index]) return nullptr;
  const Signature& sig = *signatures[index];
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  // A Plan describes two operands at most, and operands are taken by position only. With 2
  // operands and 1 option, nargs must be 2 or 3; an operand passed by keyword makes it smaller and
  // declines the call.
  if (sig.operands > 2 || nargs < sig.operands ||
      nargs > sig.operands + static_cast<Py_ssize_t>(sig.params.size())) {
    return nullptr;
  }
  try {
    py::object operand[2];
    Kind kinds[2] = {Kind::kDouble, Kind::kDouble};
    bool anyArray = false;
    for (int k = 0; k < sig.operands; ++k) {
      if (!ShortOperand(args[k], sig.operands == 2, operand[k], kinds[k])) return nullptr;
      anyArray = anyArray || PyArray_Check(args[k]) ||
                 Py_TYPE(args[k]) == reinterpret_cast<PyTypeObject*>(currencyArrayType);
    }
    // Reached with scalars alone when errors= or an option's value led to the array form. Such
    // calls belong to numrt.arrays.
    if (!anyArray) return nullptr;
    py::dict options;
    for (Py_ssize_t i = sig.operands; i < nargs; ++i) {
      // Positional options get their names from the table: with 2 operands, args[2] is params[0].
      // From here on they are treated like keyword options, which is how the loop below notices
      // one given both ways.
      options[py::str(sig.params[static_cast<size_t>(i - sig.operands)])] = args[i];
    }
    std::string errors = "raise";
    for (Py_ssize_t i = 0; i < nkw; ++i) {
      PyObject* key = PyTuple_GET_ITEM(kwnames, i);
      const std::string name = py::reinterpret_borrow<py::str>(key).cast<std::string>();
      if (name == "errors") {
        if (!PyUnicode_Check(args[nargs + i])) return nullptr;
        errors = py::reinterpret_borrow<py::str>(args[nargs + i]).cast<std::string>();
        continue;
      }
      // Declines any keyword the table does not list for this method, so that numrt.arrays decides
      // what to do with it.
      if (std::find(sig.params.begin(), sig.params.end(), name) == sig.params.end()) return nullptr;
      if (options.contains(key)) return nullptr;  // given twice: numrt.arrays says so
      options[key] = args[nargs + i];
    }
    const std::string name = kArrayMethods[index];
    if (name == "convert" && !options.contains("to")) return nullptr;  // numrt.arrays says so
    Runtime& rt = py::reinterpret_borrow<py::object>(self).cast<Runtime&>();
    // The plan keeps its default of one date tick per second, since no operand with a date layout
    // gets this far.
    Plan plan = sig.operands == 1 ? UnaryPlan(name, kinds[0], options)
                                  : BinaryPlan(name, kinds[0], kinds[1], options);
    py::object value =
        RunPlan(rt, plan, ParsePolicy(errors), operand[0],
                sig.operands == 2 ? py::handle(operand[1]) : py::handle(py::none()), py::none());
    // Under the mask policy RunPlan returns (result, errors). Only the result is converted; the
    // error numbers go back as they are.
    if (errors == "mask") {
      const py::tuple pair = value;
      return py::make_tuple(ShortResult(pair[0], plan.out), pair[1]).release().ptr();
    }
    return ShortResult(value, plan.out).release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
    return nullptr;
  } catch (const std::exception& e) {
    // error_already_set is itself a std::exception, so its handler has to stand first; here it
    // would lose its Python type and become a RuntimeError.
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return nullptr;
  }
}

// The interpreter does not tell a C function which name it was called by, so each method gets its
// own instantiation, with its index in kArrayMethods fixed at compile time.
template <size_t I>
PyObject* ArrayAwareMethod(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  if (!WantsArrays(args, nargs, kwnames)) {
    return CallScalar(scalarMethods[I], self, args, nargs, kwnames);
  }
  if (PyObject* result = ShortRoad(I, self, args, nargs, kwnames)) return result;
  // Separates a call that failed from one that was declined. Without this check a failed call
  // would run a second time through numrt.arrays, with an exception already pending.
  if (PyErr_Occurred()) return nullptr;
  return DispatchArrays(kArrayMethods[I], self, args, nargs, kwnames);
}

template <size_t... I>
constexpr std::array<PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*),
                     sizeof...(I)>
ArrayAwareMethods(std::index_sequence<I...>) {
  // Expands to the instantiations for 0, 1, 2 and so on, so the function at position i serves
  // kArrayMethods[i].
  return {&ArrayAwareMethod<I>...};
}

// Puts an array-aware method in front of each method of Runtime (a method
// descriptor, as a METH_FASTCALL method of the type is); the methods as they
// were stay reachable as _numrt._scalar_methods.
void WrapMethods(py::module_& m) {
  static constexpr auto functions =
      ArrayAwareMethods(std::make_index_sequence<kArrayMethodCount>{});
  // Method tables and docs live as long as the module (the interpreter).
  static std::array<PyMethodDef, kArrayMethodCount> defs{};
  // The method definitions point into these strings. A fixed array never moves its elements, so
  // the pointers stay valid as long as each string is left unchanged after its definition is
  // built.
  static std::array<std::string, kArrayMethodCount> docs;
  py::object cls = m.attr("Runtime");
  auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
  py::dict scalars;
  // This may run only once per process. A second pass would find the wrappers in the class and
  // record them as the scalar methods, and CallScalar would then call its own wrapper without end.
  for (size_t i = 0; i < kArrayMethodCount; ++i) {
    const char* name = kArrayMethods[i];
    // Reads the class's __dict__ instead of using getattr, to get the stored object itself without
    // any binding.
    py::object original = py::reinterpret_borrow<py::dict>(cls.attr("__dict__"))[name];
    PyObject* callable = original.ptr();
    // pybind11 stores its methods inside an instancemethod object. The function within is taken
    // out, to be called with the runtime as its first argument.
    if (PyInstanceMethod_Check(callable)) callable = PyInstanceMethod_Function(callable);
    ScalarMethod& s = scalarMethods[i];
    s.callable = py::reinterpret_borrow<py::object>(callable).release().ptr();
    if (Py_IS_TYPE(callable, &PyMethodDescr_Type)) {
      PyMethodDef* def = reinterpret_cast<PyMethodDescrObject*>(callable)->d_method;
      // Both flags must be present, hence the comparison with the full mask. A function with
      // METH_FASTCALL alone has no kwnames parameter and must not be called through this pointer
      // type.
      if ((def->ml_flags & (METH_FASTCALL | METH_KEYWORDS)) == (METH_FASTCALL | METH_KEYWORDS)) {
        s.fast =
            reinterpret_cast<PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)>(
                reinterpret_cast<void (*)()>(def->ml_meth));
      }
    }
    scalars[name] = py::reinterpret_borrow<py::object>(callable);
    docs[i] = py::str(original.attr("__doc__")).cast<std::string>() +
              "\n\nArrays (ndarray, list, pandas Series, numrt.CurrencyArray) run elementwise; "
              "errors='raise' | 'coerce' | 'mask' and out= as in numrt.arrays.";
    defs[i] = {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(functions[i])),
               METH_FASTCALL | METH_KEYWORDS, docs[i].c_str()};
    // The descriptor keeps a pointer to the definition and does not copy it, which is why defs is
    // static.
    PyObject* descriptor = PyDescr_NewMethod(type, &defs[i]);
    if (descriptor == nullptr) throw py::error_already_set();
    py::setattr(cls, name, py::reinterpret_steal<py::object>(descriptor));
  }
  m.attr("_scalar_methods") = scalars;
}

}  // namespace

// Runtime must already be registered on the module, because WrapMethods reads it from there.
// ImportNumpy goes first, since the engine's ufuncs have to exist before any array call can run.
void DefineArrays(py::module_& m) {
  ImportNumpy();
  m.def(
      "_array_unary",
      [](Runtime& rt, const std::string& name, py::object x, const std::string& kind,
         py::dict options, const std::string& errors, py::object out) {
        int64_t ticks = 1;
        Plan plan = UnaryPlan(name, ParseKind(kind, ticks), options);
        // ParseKind reports a date layout's unit through ticks, and UnaryPlan is not given it, so
        // it is added to the plan here. For "date:1000" the value is 1000; other layouts leave it
        // at 1.
        plan.dateTicksPerSecond = ticks;
        return Call(rt, plan, errors, x, py::none(), out);
      },
      py::arg("rt"), py::arg("name"), py::arg("x"), py::arg("kind"), py::arg("options"),
      py::arg("errors"), py::arg("out"));
  m.def(
      "_array_binary",
      [](Runtime& rt, const std::string& name, py::object a, const std::string& aKind, py::object b,
         const std::string& bKind, py::dict options, const std::string& errors, py::object out) {
        // Each operand has its own count, as two date arrays may differ in unit: "date:1" beside
        // "date:1000" gives 1 and 1000.
        int64_t aTicks = 1, bTicks = 1;
        Plan plan = BinaryPlan(name, ParseKind(aKind, aTicks), ParseKind(bKind, bTicks), options);
        plan.dateTicksPerSecond = aTicks;
        plan.dateTicksPerSecondB = bTicks;
        return Call(rt, plan, errors, a, b, out);
      },
      py::arg("rt"), py::arg("name"), py::arg("a"), py::arg("a_kind"), py::arg("b"),
      py::arg("b_kind"), py::arg("options"), py::arg("errors"), py::arg("out"));
  m.def("_currency_sum", &CurrencySum, py::arg("raw"));
  m.def("_set_array_signatures", &SetSignatures, py::arg("table"), py::arg("currency_array"));
  m.def("_currency_texts", &CurrencyTexts, py::arg("raw"));
  DefineFinanceArrays(m);
  WrapMethods(m);
}

}  // namespace numrt::python::arrays
