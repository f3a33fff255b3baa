// The Python package's host: one library instance created through
// _libConstructor with the reference host, every operation a slot call
// through the instance's table, and the runtime errors of each call turned
// into one Python exception.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "expression/session.h"
#include "frame/slot_names.h"
#include "frame/type_word.h"
#include "numrt/host_kit.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "record/recording.h"

namespace numrt::python {

namespace py = pybind11;

// A docstring with "{slots}" replaced by where the operation lives in the
// table, "slots 37, 38" or "slot 25" (from the one table of slots).
inline std::string SlotDoc(std::string text, int slot) {
  const int first = FirstSlotOf(slot);
  const std::string where =
      IsSlotPair(slot) ? "slots " + std::to_string(first) + ", " + std::to_string(first + 1)
                       : "slot " + std::to_string(first);
  const size_t at = text.find("{slots}");
  if (at != std::string::npos) text.replace(at, 7, where);
  return text;
}

// The operand type codes (kLong ... kDateObject) are the library's own.
inline bool IsWide(uint32_t type) { return type == kDouble || type == kCurrency; }

// The result an operator gives by default: its working type.
inline uint32_t DefaultResult(PromotionMask mask, uint32_t left, uint32_t right) {
  return numrt::WorkingType(mask, left, right);
}

// One number as the library sees it: a Long or Boolean word, Single bits,
// Double bits or the raw Currency count.
struct Number {
  uint32_t type = kDouble;
  uint64_t bits = 0;
  int32_t Long() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
  // The operand word: a 32-bit value by value, an 8-byte one by address.
  NumrtOperandWord Word() const {
    return IsWide(type) ? reinterpret_cast<NumrtOperandWord>(&bits)
                        : static_cast<NumrtOperandWord>(static_cast<uint32_t>(bits));
  }
  static Number OfLong(int32_t v) { return {kLong, static_cast<uint32_t>(v)}; }
  static Number OfDouble(double v);
};

// The operators: the Runtime method, the Python operator methods of Single
// and Currency, the wide slot, and the promotion table whose working type is
// the result a host asks for by default.
struct OperatorSlot {
  const char* method;
  const char* dunder;
  const char* reflected;
  int wideSlot;
  PromotionMask mask;
  const char* doc;
};
inline constexpr OperatorSlot kOperators[] = {
    {"add", "__add__", "__radd__", NUMRT_SLOT_ADD_WIDE, kAddSubtractMask, "a + b ({slots})."},
    {"subtract", "__sub__", "__rsub__", NUMRT_SLOT_SUBTRACT_WIDE, kAddSubtractMask,
     "a - b ({slots})."},
    {"multiply", "__mul__", "__rmul__", NUMRT_SLOT_MULTIPLY_WIDE, kMultiplyMask,
     "a * b ({slots})."},
    {"divide", "__truediv__", "__rtruediv__", NUMRT_SLOT_DIVIDE_WIDE, kDivideMask,
     "a / b ({slots})."},
    {"int_divide", "__floordiv__", "__rfloordiv__", NUMRT_SLOT_INT_DIVIDE_WIDE, kIntegerDivideMask,
     "The host's integer division a \\ b ({slots}): operands rounded half to even, then "
     "truncated."},
    {"modulo", "__mod__", "__rmod__", NUMRT_SLOT_MODULO_WIDE, kIntegerDivideMask,
     "The host's a mod b ({slots}): the remainder with the sign of a."},
    {"power", "__pow__", "__rpow__", NUMRT_SLOT_POWER_WIDE, kPowerMask, "a ^ b ({slots})."},
};

// The comparisons: the Runtime method, the Python operator method, the slot.
struct ComparisonSlot {
  const char* method;
  const char* dunder;
  int slot;
};
inline constexpr ComparisonSlot kComparisons[] = {
    {"equal", "__eq__", NUMRT_SLOT_EQUAL},
    {"not_equal", "__ne__", NUMRT_SLOT_NOT_EQUAL},
    {"less_than", "__lt__", NUMRT_SLOT_LESS_THAN},
    {"less_or_equal", "__le__", NUMRT_SLOT_LESS_OR_EQUAL},
    {"greater_than", "__gt__", NUMRT_SLOT_GREATER_THAN},
    {"greater_or_equal", "__ge__", NUMRT_SLOT_GREATER_OR_EQUAL},
};

// The Python values numrt.Single and numrt.Currency: CPython types of their
// own (a pybind11 class costs ten times their operators' work per call).
struct SingleObject {
  PyObject_HEAD uint32_t bits;
};
struct CurrencyObject {
  PyObject_HEAD int64_t raw;
};
PyTypeObject* SingleType();
PyTypeObject* CurrencyType();
inline bool IsSingle(PyObject* o) { return Py_TYPE(o) == SingleType(); }
inline bool IsCurrency(PyObject* o) { return Py_TYPE(o) == CurrencyType(); }
inline uint32_t SingleBits(PyObject* o) { return reinterpret_cast<SingleObject*>(o)->bits; }
inline int64_t CurrencyRaw(PyObject* o) { return reinterpret_cast<CurrencyObject*>(o)->raw; }
// New references (null with the exception set when memory runs out).
PyObject* NewSingle(uint32_t bits);
PyObject* NewCurrency(int64_t raw);
// The same as objects (raising error_already_set).
py::object MakeSingle(uint32_t bits);
py::object MakeCurrency(int64_t raw);

// One element of an elementwise operation: a number, a truth value, a text
// or a date (absent: the null date).
struct Cell {
  enum class Kind { kNumber, kBoolean, kText, kDate, kNone } kind = Kind::kNone;
  Number number;
  bool boolean = false;
  std::u16string text;
  std::optional<refhost::DateParts> date;
};

// What the host knows of its instance's generator (the instance itself is
// opaque): the seed it gave, or the tick it seeded from, and the draws since.
// Seeding with the seed and drawing as often brings another instance's
// generator to the same state.
struct GeneratorRecord {
  bool seeded = false;
  int32_t seed = 0;
  uint64_t draws = 0;
};

// The lock of a runtime's calls: one thread at a time, which may take it
// again inside its own call.  The word holds the owner (its pthread_t, which
// is even) and a low bit that a waiter sets before it sleeps on the word, so
// an uncontended call costs one compare-and-swap and one exchange.
class CallMutex {
 public:
  bool try_lock() {
    const uintptr_t me = Me();
    uintptr_t seen = 0;
    if (word_.compare_exchange_strong(seen, me, std::memory_order_acquire)) {
      depth_ = 1;
      return true;
    }
    if ((seen & ~kWaiting) != me) return false;
    ++depth_;
    return true;
  }
  void lock() {
    if (try_lock()) return;
    const uintptr_t me = Me();
    uintptr_t seen = word_.load(std::memory_order_relaxed);
    for (;;) {
      if (seen == 0) {
        // Taken with the bit set: other waiters may sleep on the word.
        if (word_.compare_exchange_weak(seen, me | kWaiting, std::memory_order_acquire)) break;
      } else if ((seen & kWaiting) != 0 ||
                 word_.compare_exchange_weak(seen, seen | kWaiting, std::memory_order_relaxed)) {
        word_.wait(seen | kWaiting, std::memory_order_relaxed);
        seen = word_.load(std::memory_order_relaxed);
      }
    }
    depth_ = 1;
  }
  bool idle() const { return word_.load(std::memory_order_acquire) == 0; }
  void unlock() {
    if (--depth_ != 0) return;
    if ((word_.exchange(0, std::memory_order_release) & kWaiting) != 0) word_.notify_all();
  }

 private:
  static constexpr uintptr_t kWaiting = 1;
  static uintptr_t Me() { return static_cast<uintptr_t>(pthread_self()) & ~kWaiting; }
  std::atomic<uintptr_t> word_{0};
  uint32_t depth_ = 0;  // the owner's alone
};

class Runtime {
 public:
  // record: a recording of every slot call (docs/porting.md), or none.
  explicit Runtime(std::shared_ptr<record::Sink> record = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void Close();
  bool closed() const { return session_ == nullptr; }

  NumrtLibInstance* instance();  // raises when closed
  refhost::ReferenceHost& host() { return host_; }
  expression::Session& session();

  template <typename Fn>
  Fn Slot(int slot) {
    return NUMRT_SLOT(instance(), slot, Fn);
  }

  // A call holds the runtime's lock for its whole length (the library's
  // instance serves one call at a time, and a Runtime may be shared by
  // threads whose array loops run without the interpreter lock), and starts
  // with no errors noted, so the errors the host notes during it are its
  // own.  Check raises the first error the call raised, carrying every one
  // (index: the array element, or -1).  Hold takes the lock alone, for a
  // slot call or a setting outside a call; a thread may take it again
  // inside its own call.
  using CallLock = std::unique_lock<CallMutex>;
  [[nodiscard]] CallLock Hold();
  [[nodiscard]] CallLock Begin() {
    CallLock held = Hold();
    host_.ClearErrors();
    return held;
  }
  // A call that keeps the interpreter lock from here until its slot calls
  // are done and runs no Python code in between: no other call can start
  // meanwhile (every call starts under the interpreter lock), so it takes
  // the runtime's lock only when a call running without the interpreter
  // lock holds it, and waits for that call.
  [[nodiscard]] CallLock BeginQuick() {
    CallLock held = calls_.idle() ? CallLock() : Hold();
    host_.ClearErrors();
    return held;
  }
  void Check(py::ssize_t index = -1);

  // The slot families.
  Number Binary(int wideSlot, const Number& l, const Number& r, uint32_t result);
  bool Compare(int slot, const Number& l, const Number& r);
  Number Unary(int wideSlot, const Number& x, uint32_t result);
  Number Convert(const Number& x, uint32_t result) {
    return x.type == result ? x : Unary(NUMRT_SLOT_CONVERT_WIDE, x, result);
  }
  Number RoundTo(const Number& x, int32_t digits, uint32_t result);
  std::u16string NumberToText(const Number& x, bool padded);
  std::u16string Render(int slot, const Number& x, const int32_t flags[4]);
  Number TextToNumber(std::u16string_view text, uint32_t result);
  bool TextIsNumber(const std::u16string& text);
  bool NumberToBoolean(const Number& x);
  Number BooleanToNumber(int32_t word, uint32_t result);
  Number DateToNumber(const std::optional<refhost::DateParts>& date, uint32_t result);
  std::optional<refhost::DateParts> NumberToDate(const Number& x);
  double ToDouble(const Number& x);

  // The generator (slots 51-53), keeping the record.  A first draw from an
  // unseeded generator seeds it from the clock first, as the library would,
  // so that the record knows the seed.
  uint32_t NextRandom();
  uint32_t SeedRandomFromClock();
  void SeedRandom(int32_t seed);
  void EnsureSeeded();
  // The generator calls in a trace of the expression engine's slot calls.
  void NoteTrace(const std::string& trace);
  const GeneratorRecord& generator() const { return generator_; }

 private:
  refhost::ReferenceHost host_;
  std::unique_ptr<expression::Session> session_;
  GeneratorRecord generator_;
  CallMutex calls_;
};

// The texts and dates lent to one call, and the wide/narrow slot calls:
// the host kit's.
using refhost::LentDate;
using refhost::LentText;
using refhost::PairShape;
using refhost::SlotCall;
using refhost::SlotPair;

// Raises the exception class of the first number, with the whole list.
[[noreturn]] void RaiseRuntimeErrors(const std::vector<int32_t>& errors, py::ssize_t index = -1);

// Python values to numbers and back.  Python bool is the host's -1/0 as a
// Long (or as a Boolean where a Boolean operand is taken); int is a Long
// (out of range: overflow, error 6).
Number ToNumber(py::handle value, bool boolAsBoolean = false);
py::object FromNumber(const Number& n);
// A result type given as int, float, numrt.Single, numrt.Currency or a name.
uint32_t ResultType(py::handle type);
std::optional<uint32_t> OptionalResultType(py::handle type);
// A datetime (or date) to date parts: years 100-9999, whole seconds; None is
// the null date.
std::optional<refhost::DateParts> ToDateParts(py::handle value);
py::object FromDateParts(const std::optional<refhost::DateParts>& parts);
std::u16string ToText(py::handle value);
// The UTF-16 code units of a str, borrowed for one call: a short text of
// one-byte characters is widened into the object itself, any other copied.
class TextUnits {
 public:
  explicit TextUnits(PyObject* text);  // TypeError unless a str
  std::u16string_view view() const { return view_; }

 private:
  char16_t small_[48];
  std::u16string long_;
  std::u16string_view view_;
};
py::str FromText(const std::u16string& text);
bool IsDate(py::handle value);  // datetime.date or datetime.datetime

Cell ToCell(py::handle value);
py::object FromCell(const Cell& cell);

// The package numrt (its helpers written in Python) and a value's type name.
py::module_& Package();
std::string TypeName(py::handle value);

[[noreturn]] void ThrowTypeError(const std::string& message);
[[noreturn]] void ThrowValueError(const std::string& message);

// Elementwise operations on a scalar: one function from a cell to a cell.
// (Arrays take the array engine: arrays::DefineArrays wraps the methods.)
using CellOp = std::function<Cell(Runtime&, const Cell&)>;
py::object Elementwise(Runtime& rt, py::handle x, const CellOp& op);
const Number& NumberOf(const Cell& c, const char* what);  // TypeError for other cells
const std::u16string& TextOf(const Cell& c, const char* what);
Cell NumberCell(const Number& n);
Cell BooleanCell(bool b);
Cell TextCell(std::u16string t);
Cell DateCell(std::optional<refhost::DateParts> d);

// numrt.default_runtime(): the runtime of the operators of Single and Currency,
// the calling thread's own (made at its first use).
Runtime& DefaultRuntime();
py::object DefaultRuntimeObject();

// A C++ exception of a call made from a CPython slot becomes its Python
// exception: the slot returns null (or -1) with it set.
void SetPythonError();
// The body of a CPython slot or METH_FASTCALL function, its exceptions set.
template <typename F>
PyObject* Guarded(F&& body) {
  try {
    return body();
  } catch (...) {
    SetPythonError();
    return nullptr;
  }
}

void ImportDateTime();  // before the first date conversion
void DefineRuntime(py::module_& m);
// Replaces the most used methods of the Runtime class by METH_FASTCALL ones
// (after every method is defined).
void InstallFastMethods(py::handle runtimeClass);
void DefineValues(py::module_& m);

// --- The array engine (array_engine.h) -------------------------------------
namespace arrays {
// The engine's ufuncs and the array forms of the Runtime methods; called
// after DefineRuntime (it wraps the methods DefineRuntime made).
void DefineArrays(py::module_& m);
}  // namespace arrays

}  // namespace numrt::python
