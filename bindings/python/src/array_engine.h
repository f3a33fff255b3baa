// The array engine: NumPy ufunc loops that run one slot per element on the
// calling runtime's instance.  A Runtime method builds a Plan (the slot, the
// operand and result types, the TypeWord a scalar call of those types
// sends), makes it the calling thread's current loop, and calls one of the
// engine's ufuncs with the loop's dtypes forced; NumPy then broadcasts,
// casts, honours out= and releases the interpreter lock around loops that
// touch no Python object.  Each element's errors are read off the host after
// its call and handled by the call's error policy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numrt/host_array.h"
#include "runtime.h"

namespace numrt::python::arrays {

// How an array's elements reach the library, and how results are stored.
enum class Kind : uint8_t {
  kBool,        // bool: the host's -1/0 as a Long (or a Boolean for to_text)
  kLong,        // int32
  kLong64,      // int64 read as a Long: beyond its range, overflow (error 6)
  kSingle,      // float32
  kDouble,      // float64
  kCurrency,    // int64 raw counts
  kText,        // object array of str (None: no value)
  kDate,        // int64 seconds since 1970 (datetime64[s] viewed as int64); NaT the null date
  kObjectDate,  // object array of datetime (None: the null date)
};

inline bool IsObjectKind(Kind k) { return k == Kind::kText || k == Kind::kObjectDate; }
inline bool IsDateKind(Kind k) { return k == Kind::kDate || k == Kind::kObjectDate; }

// The library type an element of a kind is, as a numeric operand.
inline uint32_t LibraryType(Kind k) {
  switch (k) {
    case Kind::kSingle: return kSingle;
    case Kind::kDouble: return kDouble;
    case Kind::kCurrency: return kCurrency;
    default: return kLong;
  }
}

// The kind a result of a library type is stored as.
inline Kind StoredKind(uint32_t type) {
  switch (type) {
    case kSingle: return Kind::kSingle;
    case kDouble: return Kind::kDouble;
    case kCurrency: return Kind::kCurrency;
    case kBoolean: return Kind::kBool;
    default: return Kind::kLong;
  }
}

enum class ErrorPolicy : uint8_t { kRaise, kCoerce, kMask };

// What one element goes through.
enum class Op : uint8_t {
  kCopy,              // convert to its own type: the value as it is
  kUnary,             // a one-operand wide/narrow pair (21/22, 31-50, 54-57)
  kRound,             // 58/59 with digits
  kToBoolean,         // 62
  kFromBoolean,       // 26/27 on the operand's low word
  kBinary,            // 1-14
  kCompare,           // 15-20
  kNumberToText,      // 25
  kRender,            // 60, 61, 63
  kParse,             // 23/24
  kTextIsNumber,      // 64
  kDateToNumber,      // 28/29
  kNumberToDate,      // 30
  kAddToDate,         // 65: a date and a number, either way round
  kSubtractFromDate,  // 66: a date minus a number (a date) or minus a date (days)
};

struct Plan {
  Op op = Op::kCopy;
  int slot = 0;  // the wide slot (narrow: slot + 1), or the slot itself
  Kind in[2] = {Kind::kDouble, Kind::kDouble};
  Kind out = Kind::kDouble;
  bool longViaDouble = false;                    // a Long operand is converted to a Double first
  uint32_t operandType[2] = {kDouble, kDouble};  // after longViaDouble
  uint32_t result = kDouble;
  uint32_t typeWord = 0;
  int32_t digits = 0;
  int32_t flags[4] = {0, 0, 0, 0};
  int64_t dateTicksPerSecond = 1;   // kDate operands: the unit's ticks per second
  int64_t dateTicksPerSecondB = 1;  // and the second operand's (its unit may differ)
  int finance = 0;                  // the financial functions: their argument shape
};

// The loop of one call on one thread: the plan, the instance, and what the
// elements raised.
struct LoopContext {
  Runtime* runtime = nullptr;
  NumrtLibInstance* instance = nullptr;
  refhost::ReferenceHost* host = nullptr;
  Plan plan;
  ErrorPolicy policy = ErrorPolicy::kRaise;
  bool stopped = false;             // raise: the first failing element ends the loop
  bool pythonError = false;         // an object loop set a Python exception
  int64_t seen = 0;                 // elements handled so far, in iteration order
  int64_t failedSeen = -1;          // raise: the failing element's place in that order
  const char* failedOut = nullptr;  // and its output element
  std::vector<int32_t> failedErrors;
  // An input the library cannot take (no runtime error): raised by the call.
  PyObject* faultType = nullptr;
  std::string faultMessage;
  std::optional<py::error_already_set> pending;  // a Python error of an object loop
  std::u16string scratch;                        // text of the current element (reused)
  refhost::HostArray flows;  // the cash flows of one row as a host array (reused)
};

// The calling thread's current loop (null outside a call of the engine).
LoopContext*& CurrentLoop();

// Ends one element: its errors (noted on the host) by the call's policy,
// its error number into mask (kMask).  False: the loop stops (kRaise).
bool Settle(LoopContext& c, char* out, char* mask);

// The inner loops, in NumPy's generic-loop shape.
using Index = intptr_t;
void UnaryLoop(char** args, const Index* dims, const Index* steps, void* data);
void BinaryLoop(char** args, const Index* dims, const Index* steps, void* data);

// Seconds since 1970-01-01 of date parts, and back (proleptic Gregorian).
int64_t SecondsOfParts(const refhost::DateParts& p);
refhost::DateParts PartsOfSeconds(int64_t seconds);

// The plans of the methods (array_plans.cpp): a layout by its name in
// numrt.arrays ("date:<ticks per second>" sets ticksPerSecond), a stored
// layout's name, an error policy by its name, and the plan of a one- or
// two-operand method over operands of the given layouts.
Kind ParseKind(std::string_view s, int64_t& ticksPerSecond);
const char* KindName(Kind k);
ErrorPolicy ParsePolicy(const std::string& s);
Plan UnaryPlan(const std::string& name, Kind in, const py::dict& o);
Plan BinaryPlan(const std::string& name, Kind a, Kind b, const py::dict& o);
// The annuity slot of a function's name (fv, pv, pmt, nper), or -1.
int AnnuitySlot(std::string_view name);

// Creates the engine's ufuncs (once, at import).
void ImportNumpy();
// Runs a plan over a (and b) into out (None: a new array) on rt's instance;
// returns the ufunc's result (result, or (result, errors) for kMask), and
// raises the first failing element's errors for kRaise.
py::object RunPlan(Runtime& rt, const Plan& plan, ErrorPolicy policy, py::handle a, py::handle b,
                   py::handle out);

// Calls a ufunc of the engine with c as the thread's current loop (c's
// plan and policy set; the runtime's fields are filled here), and raises
// what the elements raised.
py::object RunUfunc(Runtime& rt, LoopContext& c, PyObject* ufunc, const py::tuple& args,
                    const py::dict& kwargs, py::handle out);
// A ufunc of one loop: types 'd' float64, 'i' int32, the last one the
// result; signature: a generalized ufunc's, or null.
PyObject* MakeFinanceUfunc(const char* name, const char* types, bool masked, const char* signature,
                           void (*loop)(char**, const Index*, const Index*, void*));

void DefineArrays(py::module_& m);
void DefineFinanceArrays(py::module_& m);

}  // namespace numrt::python::arrays
