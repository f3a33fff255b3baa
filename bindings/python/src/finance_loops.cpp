// The array forms of the financial functions: the annuity, payment-part,
// rate and depreciation slots elementwise over broadcast float64 operands,
// and NPV, IRR and MIRR over the last axis of their cash flows, each row
// handed to the slot as a host array.
#define PY_ARRAY_UNIQUE_SYMBOL numrt_python_ARRAY_API
#define PY_UFUNC_UNIQUE_SYMBOL numrt_python_UFUNC_API
#define NO_IMPORT_ARRAY
#define NO_IMPORT_UFUNC
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <Python.h>
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>
#include <pybind11/numpy.h>

#include <cfenv>
#include <cstring>
#include <ctime>
#include <string_view>

#include "array_engine.h"

namespace numrt::python::arrays {

namespace {

// The argument shapes: float64 operands ('d') and the timing flag ('i').
enum Shape : int { kAnnuity, kPeriod, kRate, kDdb, kSln, kSyd, kNpv, kIrr, kMirr, kShapes };
struct ShapeInfo {
  const char* types;      // operands, then the result
  const char* signature;  // a generalized ufunc's, or null
};
constexpr ShapeInfo kShapeInfo[kShapes] = {
    {"ddddid", nullptr},   {"dddddid", nullptr},  {"ddddidd", nullptr},
    {"dddddd", nullptr},   {"dddd", nullptr},     {"ddddd", nullptr},
    {"ddd", "(),(n)->()"}, {"ddd", "(n),()->()"}, {"dddd", "(n),(),()->()"},
};

struct FinanceSlot {
  const char* name;
  int slot;
  Shape shape;
};
constexpr FinanceSlot kFinanceSlots[] = {
    {"fv", NUMRT_SLOT_FUTURE_VALUE, kAnnuity},
    {"pv", NUMRT_SLOT_PRESENT_VALUE, kAnnuity},
    {"pmt", NUMRT_SLOT_PAYMENT, kAnnuity},
    {"nper", NUMRT_SLOT_PERIOD_COUNT, kAnnuity},
    {"ipmt", NUMRT_SLOT_INTEREST_PAYMENT, kPeriod},
    {"ppmt", NUMRT_SLOT_PRINCIPAL_PAYMENT, kPeriod},
    {"rate", NUMRT_SLOT_RATE_PER_PERIOD, kRate},
    {"ddb", NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, kDdb},
    {"sln", NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, kSln},
    {"syd", NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, kSyd},
    {"npv", NUMRT_SLOT_NET_PRESENT_VALUE, kNpv},
    {"irr", NUMRT_SLOT_INTERNAL_RATE_OF_RETURN, kIrr},
    {"mirr", NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN, kMirr},
};

PyObject* ufuncs[kShapes][2] = {};  // plain and masked, created at import

const double* D(char* p) { return reinterpret_cast<const double*>(p); }

void ElementwiseLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  if (c == nullptr || c->stopped) return;
  const Plan& p = c->plan;
  const int nin = static_cast<int>(std::strlen(kShapeInfo[p.finance].types)) - 1;
  const int count = nin + 1 + (c->policy == ErrorPolicy::kMask ? 1 : 0);
  char* at[8] = {};
  for (int k = 0; k < count; ++k) at[k] = args[k];
  NumrtLibInstance* self = c->instance;
  const std::vector<int32_t>& errors = c->host->errors;
  for (Index i = 0; i < dims[0]; ++i) {
    auto* out = reinterpret_cast<double*>(at[nin]);
    switch (p.finance) {
      case kAnnuity: {
        int32_t type;
        // at[4] is set: count covers every argument of the signature.
        std::memcpy(&type, at[4], 4);  // NOLINT(clang-analyzer-core.NonNullParamChecker)
        NUMRT_SLOT(self, p.slot, NumrtAnnuityFn)
        (self, D(at[0]), D(at[1]), D(at[2]), D(at[3]), type, out);
        break;
      }
      case kPeriod: {
        int32_t type;
        // at[5] is set: count covers every argument of the signature.
        std::memcpy(&type, at[5], 4);  // NOLINT(clang-analyzer-core.NonNullParamChecker)
        NUMRT_SLOT(self, p.slot, NumrtAnnuityPeriodFn)
        (self, D(at[0]), D(at[1]), D(at[2]), D(at[3]), D(at[4]), type, out);
        break;
      }
      case kRate: {
        int32_t type;
        // at[4] is set: count covers every argument of the signature.
        std::memcpy(&type, at[4], 4);  // NOLINT(clang-analyzer-core.NonNullParamChecker)
        NUMRT_SLOT(self, p.slot, NumrtRatePerPeriodFn)
        (self, D(at[0]), D(at[1]), D(at[2]), D(at[3]), type, D(at[5]), out);
        break;
      }
      case kDdb:
        NUMRT_SLOT(self, p.slot, NumrtDoubleDecliningBalanceFn)
        (self, D(at[0]), D(at[1]), D(at[2]), D(at[3]), D(at[4]), out);
        break;
      case kSln:
        NUMRT_SLOT(self, p.slot, NumrtStraightLineDepreciationFn)
        (self, D(at[0]), D(at[1]), D(at[2]), out);
        break;
      default:
        NUMRT_SLOT(self, p.slot, NumrtSumOfYearsDepreciationFn)
        (self, D(at[0]), D(at[1]), D(at[2]), D(at[3]), out);
        break;
    }
    if (!errors.empty() || count > nin + 1) {
      if (!Settle(*c, at[nin], count > nin + 1 ? at[nin + 1] : nullptr)) break;
    }
    ++c->seen;
    for (int k = 0; k < count; ++k) at[k] += steps[k];
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// The cash flows of one row as a host array (upper bound n - 1, lower bound
// 0, one dimension), in the loop's block, which the next row reuses.
const double* HostArrayOf(LoopContext& c, const char* first, Index n, Index step) {
  double* values = c.flows.Reset(static_cast<size_t>(n));
  for (Index j = 0; j < n; ++j) std::memcpy(values + j, first + j * step, 8);
  return values;
}

void FlowsLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  if (c == nullptr || c->stopped) return;
  const Plan& p = c->plan;
  const int nin = p.finance == kMirr ? 3 : 2;
  const int count = nin + 1 + (c->policy == ErrorPolicy::kMask ? 1 : 0);
  const Index n = dims[1];
  const Index flowStep = steps[count];  // the core dimension's step
  char* at[6] = {};
  for (int k = 0; k < count; ++k) at[k] = args[k];
  NumrtLibInstance* self = c->instance;
  for (Index i = 0; i < dims[0]; ++i) {
    auto* out = reinterpret_cast<double*>(at[nin]);
    if (p.finance == kNpv) {
      const double* flows = HostArrayOf(*c, at[1], n, flowStep);
      NUMRT_SLOT(self, p.slot, NumrtNetPresentValueFn)(self, D(at[0]), flows, out);
    } else if (p.finance == kIrr) {
      const double* flows = HostArrayOf(*c, at[0], n, flowStep);
      NUMRT_SLOT(self, p.slot, NumrtInternalRateOfReturnFn)(self, flows, D(at[1]), out);
    } else {
      const double* flows = HostArrayOf(*c, at[0], n, flowStep);
      NUMRT_SLOT(self, p.slot, NumrtModifiedInternalRateOfReturnFn)
      (self, flows, D(at[1]), D(at[2]), out);
    }
    if (!c->host->errors.empty() || count > nin + 1) {
      if (!Settle(*c, at[nin], count > nin + 1 ? at[nin + 1] : nullptr)) break;
    }
    ++c->seen;
    for (int k = 0; k < count; ++k) at[k] += steps[k];
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

ErrorPolicy PolicyOf(const std::string& s) {
  if (s == "coerce") return ErrorPolicy::kCoerce;
  if (s == "mask") return ErrorPolicy::kMask;
  return ErrorPolicy::kRaise;
}

// Runtime.<name> over float64 operands (the timing flag int32), in the
// slot's argument order.
py::object FinanceCall(Runtime& rt, const std::string& name, const py::tuple& operands,
                       const std::string& errors, py::object out) {
  for (const FinanceSlot& f : kFinanceSlots) {
    if (name != f.name) continue;
    LoopContext c;
    c.plan.slot = f.slot;
    c.plan.finance = f.shape;
    c.plan.out = Kind::kDouble;
    c.policy = PolicyOf(errors);
    PyObject* ufunc = ufuncs[f.shape][c.policy == ErrorPolicy::kMask ? 1 : 0];
    return RunUfunc(rt, c, ufunc, operands, py::dict(), out);
  }
  ThrowValueError("no array form of " + name);
}

}  // namespace

int AnnuitySlot(std::string_view name) {
  for (const FinanceSlot& f : kFinanceSlots) {
    if (name == f.name && f.shape == kAnnuity) return f.slot;
  }
  return -1;
}

void DefineFinanceArrays(py::module_& m) {
  for (int s = 0; s < kShapes; ++s) {
    const bool flows = kShapeInfo[s].signature != nullptr;
    for (int masked = 0; masked < 2; ++masked) {
      ufuncs[s][masked] =
          MakeFinanceUfunc("numrt_finance", kShapeInfo[s].types, masked != 0,
                           kShapeInfo[s].signature, flows ? &FlowsLoop : &ElementwiseLoop);
    }
  }
  m.def("_array_finance", &FinanceCall, py::arg("rt"), py::arg("name"), py::arg("operands"),
        py::arg("errors"), py::arg("out"));
}

}  // namespace numrt::python::arrays
