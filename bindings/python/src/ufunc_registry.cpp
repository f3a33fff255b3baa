// The engine's ufunc objects and the call through them: the loops of every
// layout (bool, int32, int64, float32, float64, object) registered once, a
// call that makes a Plan the thread's current loop and forces the loop's
// dtypes, and the call's errors raised afterwards with the element's index.
#define PY_ARRAY_UNIQUE_SYMBOL numrt_python_ARRAY_API
#define PY_UFUNC_UNIQUE_SYMBOL numrt_python_UFUNC_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <Python.h>
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <numeric>

#include "array_engine.h"

namespace numrt::python::arrays {

namespace {

// The layouts the loops read and write, as NumPy type numbers.
constexpr char kLayouts[] = {NPY_BOOL, NPY_INT32, NPY_INT64, NPY_FLOAT32, NPY_FLOAT64, NPY_OBJECT};

struct Ufuncs {
  PyObject* unary = nullptr;
  PyObject* unaryMasked = nullptr;
  PyObject* binary = nullptr;
  PyObject* binaryMasked = nullptr;
};
Ufuncs ufuncs;  // created once at import, alive with the module

// Every combination of the layouts, each with the same loop (the loop reads
// its layouts from the plan; two operands take objects for the dates beside
// numbers).  The arrays live as long as the process.
PyObject* MakeUfunc(const char* name, int nin, bool masked, PyUFuncGenericFunction loop) {
  const int layouts = static_cast<int>(sizeof kLayouts);
  const int nout = masked ? 2 : 1;
  int count = 1;
  for (int i = 0; i < nin + 1; ++i) count *= layouts;
  auto* funcs = new PyUFuncGenericFunction[count];
  auto* data = new void*[count];
  auto* types = new char[static_cast<size_t>(count * (nin + nout))];
  for (int k = 0; k < count; ++k) {
    funcs[k] = loop;
    data[k] = nullptr;
    int rest = k;
    char* t = types + static_cast<ptrdiff_t>(k) * (nin + nout);
    for (int i = nin; i >= 0; --i) {
      t[i] = kLayouts[rest % layouts];
      rest /= layouts;
    }
    if (masked) t[nin + 1] = NPY_INT32;
  }
  PyObject* u =
      PyUFunc_FromFuncAndData(funcs, data, types, count, nin, nout, PyUFunc_None, name,
                              "numrt's elementwise engine (called by Runtime methods)", 0);
  if (u == nullptr) throw py::error_already_set();
  return u;
}

// The loops clear the floating-point flags they leave: the library's steps
// may pass through infinities that are no error of the call.
void UnaryEntry(char** args, const npy_intp* dims, const npy_intp* steps, void* data) {
  UnaryLoop(args, dims, steps, data);
  std::feclearexcept(FE_ALL_EXCEPT);
}
void BinaryEntry(char** args, const npy_intp* dims, const npy_intp* steps, void* data) {
  BinaryLoop(args, dims, steps, data);
  std::feclearexcept(FE_ALL_EXCEPT);
}

PyObject* Descr(Kind k) {
  int type = NPY_FLOAT64;
  switch (k) {
    case Kind::kBool: type = NPY_BOOL; break;
    case Kind::kLong: type = NPY_INT32; break;
    case Kind::kLong64:
    case Kind::kCurrency:
    case Kind::kDate: type = NPY_INT64; break;
    case Kind::kSingle: type = NPY_FLOAT32; break;
    case Kind::kText:
    case Kind::kObjectDate: type = NPY_OBJECT; break;
    default: break;
  }
  return reinterpret_cast<PyObject*>(PyArray_DescrFromType(type));
}

// Makes a loop the thread's current one for the length of a call.
class CurrentLoopScope {
 public:
  explicit CurrentLoopScope(LoopContext* c) : previous_(CurrentLoop()) { CurrentLoop() = c; }
  ~CurrentLoopScope() { CurrentLoop() = previous_; }
  CurrentLoopScope(const CurrentLoopScope&) = delete;
  CurrentLoopScope& operator=(const CurrentLoopScope&) = delete;

 private:
  LoopContext* previous_;
};

// The flat (C-order) index of the output element at `p`, when it lies in the
// result array; else the element's place in the iteration order.
int64_t FlatIndex(PyObject* result, const char* p, int64_t seen) {
  if (result == nullptr || !PyArray_Check(result) || p == nullptr) return seen;
  auto* a = reinterpret_cast<PyArrayObject*>(result);
  const int nd = PyArray_NDIM(a);
  const npy_intp* shape = PyArray_SHAPE(a);
  const npy_intp* strides = PyArray_STRIDES(a);
  npy_intp offset = p - PyArray_BYTES(a);
  std::vector<int> axes(static_cast<size_t>(nd));
  std::iota(axes.begin(), axes.end(), 0);
  std::sort(axes.begin(), axes.end(), [&](int x, int y) { return strides[x] > strides[y]; });
  std::vector<npy_intp> at(static_cast<size_t>(nd), 0);
  for (int axis : axes) {
    if (shape[axis] <= 1) continue;
    if (strides[axis] <= 0) return seen;
    at[axis] = offset / strides[axis];
    if (at[axis] >= shape[axis]) return seen;
    offset -= at[axis] * strides[axis];
  }
  if (offset != 0) return seen;
  int64_t flat = 0;
  for (int i = 0; i < nd; ++i) flat = flat * shape[i] + at[i];
  return flat;
}

}  // namespace

void ImportNumpy() {
  if (_import_array() < 0) throw py::error_already_set();
  if (_import_umath() < 0) throw py::error_already_set();
  ufuncs.unary = MakeUfunc("numrt_unary", 1, false, &UnaryEntry);
  ufuncs.unaryMasked = MakeUfunc("numrt_unary_masked", 1, true, &UnaryEntry);
  ufuncs.binary = MakeUfunc("numrt_binary", 2, false, &BinaryEntry);
  ufuncs.binaryMasked = MakeUfunc("numrt_binary_masked", 2, true, &BinaryEntry);
}

py::object RunUfunc(Runtime& rt, LoopContext& c, PyObject* ufunc, const py::tuple& args,
                    const py::dict& kwargs, py::handle out) {
  const bool masked = c.policy == ErrorPolicy::kMask;
  c.runtime = &rt;
  c.instance = rt.instance();  // raises when closed
  c.host = &rt.host();
  if (!out.is_none()) {
    kwargs["out"] = masked ? py::make_tuple(out, py::none()) : py::make_tuple(out);
  }
  const auto call = rt.Begin();
  PyObject* raw = nullptr;
  {
    CurrentLoopScope scope(&c);
    raw = PyObject_Call(ufunc, args.ptr(), kwargs.ptr());
  }
  rt.host().ClearErrors();
  if (c.pending) {
    Py_XDECREF(raw);
    throw *c.pending;
  }
  if (raw == nullptr) throw py::error_already_set();
  py::object result = py::reinterpret_steal<py::object>(raw);
  PyObject* first = masked ? PyTuple_GET_ITEM(raw, 0) : raw;
  if (c.faultType != nullptr) {
    const std::string message = c.faultMessage + " (at element " +
                                std::to_string(FlatIndex(first, nullptr, c.failedSeen)) + ")";
    PyErr_SetString(c.faultType, message.c_str());
    throw py::error_already_set();
  }
  if (!c.failedErrors.empty()) {
    RaiseRuntimeErrors(c.failedErrors, FlatIndex(first, c.failedOut, c.failedSeen));
  }
  return result;
}

py::object RunPlan(Runtime& rt, const Plan& plan, ErrorPolicy policy, py::handle a, py::handle b,
                   py::handle out) {
  const bool binary = plan.op == Op::kBinary || plan.op == Op::kCompare ||
                      plan.op == Op::kAddToDate || plan.op == Op::kSubtractFromDate;
  const bool masked = policy == ErrorPolicy::kMask;
  PyObject* ufunc = binary ? (masked ? ufuncs.binaryMasked : ufuncs.binary)
                           : (masked ? ufuncs.unaryMasked : ufuncs.unary);
  LoopContext c;
  c.plan = plan;
  c.policy = policy;
  // The loop of the plan's layouts, whatever NumPy would pick for the dtypes.
  py::list signature;
  signature.append(py::reinterpret_steal<py::object>(Descr(plan.in[0])));
  if (binary) signature.append(py::reinterpret_steal<py::object>(Descr(plan.in[1])));
  signature.append(py::reinterpret_steal<py::object>(Descr(plan.out)));
  if (masked) {
    signature.append(py::reinterpret_steal<py::object>(
        reinterpret_cast<PyObject*>(PyArray_DescrFromType(NPY_INT32))));
  }
  py::dict kwargs;
  kwargs["signature"] = py::tuple(signature);
  const py::tuple args = binary ? py::make_tuple(a, b) : py::make_tuple(a);
  return RunUfunc(rt, c, ufunc, args, kwargs, out);
}

PyObject* MakeFinanceUfunc(const char* name, const char* types, bool masked, const char* signature,
                           void (*loop)(char**, const Index*, const Index*, void*)) {
  const int nin = static_cast<int>(std::strlen(types)) - 1;
  const int nout = masked ? 2 : 1;
  auto* funcs = new PyUFuncGenericFunction[1]{reinterpret_cast<PyUFuncGenericFunction>(loop)};
  auto* data = new void* [1] { nullptr };
  auto* t = new char[static_cast<size_t>(nin + nout)];
  for (int i = 0; i < nin + 1; ++i) t[i] = types[i] == 'i' ? NPY_INT32 : NPY_FLOAT64;
  if (masked) t[nin + 1] = NPY_INT32;
  PyObject* u = nullptr;
  if (signature == nullptr) {
    u = PyUFunc_FromFuncAndData(funcs, data, t, 1, nin, nout, PyUFunc_None, name,
                                "numrt's financial functions (called by Runtime methods)", 0);
  } else {
    // The masked form's error numbers: one more scalar output.
    const std::string full = std::string(signature) + (masked ? ",()" : "");
    u = PyUFunc_FromFuncAndDataAndSignature(
        funcs, data, t, 1, nin, nout, PyUFunc_None, name,
        "numrt's cash-flow functions (called by Runtime methods)", 0, full.c_str());
  }
  if (u == nullptr) throw py::error_already_set();
  return u;
}

}  // namespace numrt::python::arrays
