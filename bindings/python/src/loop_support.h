// What every inner loop of the engine shares: an element's bytes in and
// out, the slot calls a scalar call of the same types makes, the frame that
// settles each element's errors, and the kinds the short loops are
// instantiated for.  Private to the engine's loop files.
#pragma once

#include <Python.h>

#include <cstring>
#include <limits>
#include <string>

#include "array_engine.h"

namespace numrt::python::arrays {

// T may be a pointer: an object array's element is the object's address.
template <typename T>
inline T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // NOLINT(bugprone-sizeof-expression): the pointer itself
  return v;
}

template <typename T>
inline void Store(char* p, T v) {
  std::memcpy(p, &v, sizeof v);  // NOLINT(bugprone-sizeof-expression): the pointer itself
}

template <Kind K>
constexpr bool kWideKind = K == Kind::kDouble || K == Kind::kCurrency;

// The one reader of each numeric layout: an element's value and its
// TypeWord type together; false when it has none (an int64 beyond a Long:
// a scalar call of it raises overflow).  bool is the host's -1/0 as a Long.
template <Kind K>
inline bool ElementOf(const char* p, Number& n) {
  if constexpr (K == Kind::kBool) {
    n = Number::OfLong(*p != 0 ? -1 : 0);
  } else if constexpr (K == Kind::kLong) {
    n = Number::OfLong(Load<int32_t>(p));
  } else if constexpr (K == Kind::kLong64) {
    const int64_t v = Load<int64_t>(p);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    n = Number::OfLong(static_cast<int32_t>(v));
  } else if constexpr (K == Kind::kSingle) {
    n = {kSingle, Load<uint32_t>(p)};
  } else if constexpr (K == Kind::kCurrency) {
    n = {kCurrency, Load<uint64_t>(p)};
  } else {
    static_assert(K == Kind::kDouble, "a numeric layout");
    n = {kDouble, Load<uint64_t>(p)};
  }
  return true;
}

// One element of a layout known at run time as a library operand; none is
// noted on the host as the overflow a scalar call of it would raise.
inline bool Read(Kind k, const char* p, Number& n, refhost::ReferenceHost& host) {
  bool ok = true;
  switch (k) {
    case Kind::kBool: ok = ElementOf<Kind::kBool>(p, n); break;
    case Kind::kLong: ok = ElementOf<Kind::kLong>(p, n); break;
    case Kind::kLong64: ok = ElementOf<Kind::kLong64>(p, n); break;
    case Kind::kSingle: ok = ElementOf<Kind::kSingle>(p, n); break;
    case Kind::kCurrency: ok = ElementOf<Kind::kCurrency>(p, n); break;
    default: ok = ElementOf<Kind::kDouble>(p, n); break;
  }
  if (!ok) host.errors.push_back(NUMRT_ERROR_OVERFLOW);
  return ok;
}

// The operand word of an element of a layout known here: an 8-byte value
// by the element's own address, a 4-byte one by value from its reader.
template <Kind In>
inline bool WordOf(const char* p, NumrtOperandWord& w) {
  if constexpr (kWideKind<In>) {
    w = reinterpret_cast<NumrtOperandWord>(p);
    return true;
  } else {
    Number n;
    if (!ElementOf<In>(p, n)) return false;
    w = static_cast<NumrtOperandWord>(static_cast<uint32_t>(n.bits));  // a 4-byte value
    return true;
  }
}

inline void Write(Kind k, char* p, const Number& n) {
  switch (k) {
    case Kind::kBool: *p = static_cast<uint32_t>(n.bits) != 0 ? 1 : 0; break;
    case Kind::kLong: Store<uint32_t>(p, static_cast<uint32_t>(n.bits)); break;
    case Kind::kSingle: Store<uint32_t>(p, static_cast<uint32_t>(n.bits)); break;
    case Kind::kDate: Store<int64_t>(p, static_cast<int64_t>(n.bits)); break;
    case Kind::kText: break;
    default: Store<uint64_t>(p, n.bits); break;
  }
}

constexpr int64_t kNaT = std::numeric_limits<int64_t>::min();

// The missing value of a stored kind (coerce), or the placeholder 0 of the
// types that have none.
inline void WriteMissing(Kind k, char* p) {
  switch (k) {
    case Kind::kSingle: Store<uint32_t>(p, 0x7FC00000u); break;
    case Kind::kDouble: Store<uint64_t>(p, 0x7FF8000000000000ull); break;
    case Kind::kDate: Store<int64_t>(p, kNaT); break;
    case Kind::kText: {
      PyObject* old = Load<PyObject*>(p);
      Py_INCREF(Py_None);
      Store<PyObject*>(p, Py_None);
      Py_XDECREF(old);
      break;
    }
    default: break;
  }
}

inline bool HasMissing(Kind k) {
  return k == Kind::kSingle || k == Kind::kDouble || k == Kind::kDate || k == Kind::kText;
}

// The slot calls, as a scalar call of the same types makes them.
struct Slots {
  NumrtLibInstance* self;
  explicit Slots(NumrtLibInstance* i) : self(i) {}
  template <typename Fn>
  Fn Get(int slot) const {
    return NUMRT_SLOT(self, slot, Fn);
  }
  Number Unary(int wideSlot, const Number& x, uint32_t tw) const {
    return {NUMRT_TYPEWORD_RESULT(tw), SlotCall<PairShape::kUnary>(self, wideSlot, tw, x.Word())};
  }
  Number ToDouble(const Number& x) const {
    return Unary(NUMRT_SLOT_CONVERT_WIDE, x, NUMRT_TYPEWORD(x.type, 0, kDouble));
  }
};

// A fault of an input that is no error of the library (a str where a number

// belongs, a datetime64 with a fraction of a second): the call raises it.
inline void Fault(LoopContext& c, PyObject* type, std::string message) {
  c.faultType = type;
  c.faultMessage = std::move(message);
  c.failedSeen = c.seen;
  c.stopped = true;
}

// The frame of every loop: element(inputs, out) computes and stores one
// element; errors are settled after each.
template <int kIn, typename Element>
inline void Run(LoopContext& c, char** args, Index n, const Index* steps, Element&& element) {
  char* in[2] = {args[0], kIn > 1 ? args[1] : nullptr};
  char* out = args[kIn];
  char* mask = c.policy == ErrorPolicy::kMask ? args[kIn + 1] : nullptr;
  const Index outStep = steps[kIn];
  const Index maskStep = mask != nullptr ? steps[kIn + 1] : 0;
  for (Index i = 0; i < n; ++i) {
    if (!element(in, out)) return;  // a fault
    if (!c.host->errors.empty() || mask != nullptr) [[unlikely]] {
      if (!Settle(c, out, mask)) return;
    }
    ++c.seen;
    in[0] += steps[0];
    if constexpr (kIn > 1) in[1] += steps[1];
    out += outStep;
    mask += maskStep;
  }
}

// --- The short loops' pieces ------------------------------------------------
// The common shapes (a plain slot over one layout into another, raise or
// coerce) run in loops of their own (short_loops.cpp): the operand word
// straight from the input element, an 8-byte result straight into the
// output element.

template <Kind Out>
inline void StoreZero(char* p) {
  if constexpr (kWideKind<Out>) {
    Store<uint64_t>(p, 0);
  } else if constexpr (Out == Kind::kBool) {
    *p = 0;
  } else {
    Store<uint32_t>(p, 0);
  }
}

// Element i raised errors (or its operand was beyond a Long): settle them.
inline bool SettleAt(LoopContext& c, int64_t base, Index i, char* out, bool ok) {
  if (!ok) c.host->errors.push_back(NUMRT_ERROR_OVERFLOW);
  c.seen = base + i;
  return Settle(c, out, nullptr);
}

template <typename F>
inline bool WithKind(Kind k, F&& f) {
  switch (k) {
    case Kind::kBool: f.template operator()<Kind::kBool>(); return true;
    case Kind::kLong: f.template operator()<Kind::kLong>(); return true;
    case Kind::kLong64: f.template operator()<Kind::kLong64>(); return true;
    case Kind::kSingle: f.template operator()<Kind::kSingle>(); return true;
    case Kind::kDouble: f.template operator()<Kind::kDouble>(); return true;
    case Kind::kCurrency: f.template operator()<Kind::kCurrency>(); return true;
    default: return false;
  }
}

template <typename F>
inline bool WithNumberKind(Kind k, F&& f) {
  switch (k) {
    case Kind::kLong: f.template operator()<Kind::kLong>(); return true;
    case Kind::kSingle: f.template operator()<Kind::kSingle>(); return true;
    case Kind::kDouble: f.template operator()<Kind::kDouble>(); return true;
    case Kind::kCurrency: f.template operator()<Kind::kCurrency>(); return true;
    default: return false;
  }
}

// Whether the plan has a short loop; runs it if so (short_loops.cpp).
bool UnaryShortPath(LoopContext& c, char** args, Index n, const Index* steps);
bool BinaryShortPath(LoopContext& c, char** args, Index n, const Index* steps);

// The loops of texts (text_loops.cpp) and of dates (date_loops.cpp).
void TextUnary(LoopContext& c, char** args, Index n, const Index* steps);
void DateUnary(LoopContext& c, char** args, Index n, const Index* steps);
void DateArithmetic(LoopContext& c, char** args, Index n, const Index* steps);

}  // namespace numrt::python::arrays
