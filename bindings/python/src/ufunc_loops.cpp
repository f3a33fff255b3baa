// The engine's inner loops: one slot call per element, straight from and
// into the arrays' memory, on the instance of the current loop.  The loop
// shape (which slot, which TypeWord, which layouts) comes from the Plan the
// Runtime method built; the numeric loops touch no Python object, so NumPy
// runs them without the interpreter lock.
#include <Python.h>

#include <cstring>
#include <limits>

#include "array_engine.h"

namespace numrt::python::arrays {

using refhost::DateParts;

// Hands out the thread's context slot by reference, so whoever starts a loop can set and clear it
// through the same call. UnaryLoop and BinaryLoop ignore their data argument and find their plan,
// instance and host here; a null pointer makes them return without touching the arrays.
LoopContext*& CurrentLoop() {
  static thread_local LoopContext* current = nullptr;
  return current;
}

namespace {

// T may be a pointer: an object array's element is the object's address.
template <typename T>
T Load(const char* p) {
  // The bytes are copied because an array element may lie at an address that is not aligned for T;
  // a direct dereference would need the alignment and the right type.
  T v;
  std::memcpy(&v, p, sizeof v);  // NOLINT(bugprone-sizeof-expression): the pointer itself
  return v;
}

template <typename T>
void Store(char* p, T v) {
  std::memcpy(p, &v, sizeof v);  // NOLINT(bugprone-sizeof-expression): the pointer itself
}

// One element as a library operand; false when it is none (an int64 beyond
// a Long: overflow, noted on the host as a scalar call of it would raise).
bool Read(Kind k, const char* p, Number& n, refhost::ReferenceHost& host) {
  switch (k) {
    // True is read as -1, all bits set, and any non-zero byte counts as True.
    case Kind::kBool: n = Number::OfLong(*p != 0 ? -1 : 0); return true;
    case Kind::kLong: n = Number::OfLong(Load<int32_t>(p)); return true;
    case Kind::kLong64: {
      const int64_t v = Load<int64_t>(p);
      // The largest value let through is 2147483647; 2147483648 notes an overflow and leaves n as
      // it was, so the caller must skip its slot call and store a zero instead.
      if (v < INT32_MIN || v > INT32_MAX) {
        host.errors.push_back(NUMRT_ERROR_OVERFLOW);
        return false;
      }
      n = Number::OfLong(static_cast<int32_t>(v));
      return true;
    }
    case Kind::kSingle: n = {kSingle, Load<uint32_t>(p)}; return true;
    case Kind::kCurrency: n = {kCurrency, Load<uint64_t>(p)}; return true;
    // Floating values travel as raw bits, so a NaN payload or a negative zero reaches the slot
    // unchanged.
    default: n = {kDouble, Load<uint64_t>(p)}; return true;
  }
}

// Stores the bits of n in the element's own width without converting between number types, so n
// must already have the type that belongs to k.
void Write(Kind k, char* p, const Number& n) {
  switch (k) {
    // The library's -1 for True becomes the byte 1 that a NumPy bool holds.
    case Kind::kBool: *p = static_cast<uint32_t>(n.bits) != 0 ? 1 : 0; break;
    case Kind::kLong: Store<uint32_t>(p, static_cast<uint32_t>(n.bits)); break;
    case Kind::kSingle: Store<uint32_t>(p, static_cast<uint32_t>(n.bits)); break;
    case Kind::kDate: Store<int64_t>(p, static_cast<int64_t>(n.bits)); break;
    // A text element owns a reference to an object; StoreObject replaces it, not this function.
    case Kind::kText: break;
    default: Store<uint64_t>(p, n.bits); break;
  }
}

// NumPy marks a missing datetime64 (NaT) with the smallest int64.
constexpr int64_t kNaT = std::numeric_limits<int64_t>::min();

// The missing value of a stored kind (coerce), or the placeholder 0 of the
// types that have none.
void WriteMissing(Kind k, char* p) {
  switch (k) {
    // This and the Double pattern below are quiet NaNs, written as bits so that no floating-point
    // conversion is involved.
    case Kind::kSingle: Store<uint32_t>(p, 0x7FC00000u); break;
    case Kind::kDouble: Store<uint64_t>(p, 0x7FF8000000000000ull); break;
    case Kind::kDate: Store<int64_t>(p, kNaT); break;
    case Kind::kText: {
      // The cell owns its object. None gets its own reference and is stored before the old one is
      // dropped, since dropping it can run Python code that looks at the cell; the old pointer may
      // be null.
      PyObject* old = Load<PyObject*>(p);
      Py_INCREF(Py_None);
      Store<PyObject*>(p, Py_None);
      Py_XDECREF(old);
      break;
    }
    // Bool, Long and Currency elements keep what the element step stored before Settle was called.
    default: break;
  }
}

// Must list the same kinds that WriteMissing gives a value to: parsing None relies on it to choose
// between storing a missing value and raising TypeError.
bool HasMissing(Kind k) {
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
  // Wide and narrow forms of an operation sit in neighbouring slots, the wide one first. The
  // result type in the type word picks the form: a wide slot writes 8 bytes through a pointer, a
  // narrow one returns 32 bits.
  Number Unary(int wideSlot, const Number& x, uint32_t tw) const {
    const uint32_t result = NUMRT_TYPEWORD_RESULT(tw);
    Number out{result, 0};
    if (IsWide(result)) {
      Get<NumrtUnaryWideFn>(wideSlot)(self, x.Word(), tw, &out.bits);
    } else {
      // The cast to unsigned keeps the upper half of bits zero: a Long of -1 is held as
      // 0x00000000FFFFFFFF, not sign-extended.
      out.bits = static_cast<uint32_t>(Get<NumrtUnaryNarrowFn>(wideSlot + 1)(self, x.Word(), tw));
    }
    return out;
  }
  // Converts through the library's own slot instead of a C++ cast, so the conversion follows the
  // library and its errors land on the host like those of other slot calls.
  Number ToDouble(const Number& x) const {
    return Unary(NUMRT_SLOT_CONVERT_WIDE, x, NUMRT_TYPEWORD(x.type, 0, kDouble));
  }
};

// A fault of an input that is no error of the library (a str where a number
// belongs, a datetime64 with a fraction of a second): the call raises it.
void Fault(LoopContext& c, PyObject* type, std::string message) {
  // The exception is only recorded here, with the position of the element; the element function
  // must then return false so that Run leaves the loop.
  c.faultType = type;
  c.faultMessage = std::move(message);
  c.failedSeen = c.seen;
  c.stopped = true;
}

// The frame of every loop: element(inputs, out) computes and stores one
// element; errors are settled after each.
template <int kIn, typename Element>
void Run(LoopContext& c, char** args, Index n, const Index* steps, Element&& element) {
  char* in[2] = {args[0], kIn > 1 ? args[1] : nullptr};
  char* out = args[kIn];
  // Under the mask policy the loop has one more output after the result, an int32 error code for
  // each element.
  char* mask = c.policy == ErrorPolicy::kMask ? args[kIn + 1] : nullptr;
  const Index outStep = steps[kIn];
  const Index maskStep = mask != nullptr ? steps[kIn + 1] : 0;
  for (Index i = 0; i < n; ++i) {
    // On false nothing is settled and seen is not advanced, so it still gives the position of the
    // failing element.
    if (!element(in, out)) return;  // a fault
    // With a mask even a clean element has to be settled, because its code 0 must be written.
    if (!c.host->errors.empty() || mask != nullptr) [[unlikely]] {
      if (!Settle(c, out, mask)) return;
    }
    // seen is not reset here: it counts on over several calls of the loop, since NumPy may hand
    // over one array operation in chunks.
    ++c.seen;
    in[0] += steps[0];
    if constexpr (kIn > 1) in[1] += steps[1];
    out += outStep;
    mask += maskStep;
  }
}

// --- The short loops ---------------------------------------------------------
// The common shapes (a plain slot over one layout into another, raise or
// coerce) in loops of their own: the operand word straight from the input
// element, an 8-byte result straight into the output element.

template <Kind K>
constexpr bool kWideKind = K == Kind::kDouble || K == Kind::kCurrency;

// The operand word of an element; false for an int64 beyond a Long.
template <Kind In>
inline bool WordOf(const char* p, NumrtOperandWord& w) {
  if constexpr (kWideKind<In>) {
    // A wide operand is passed by address, so the slot gets a pointer into the array itself and
    // the element is not copied.
    w = reinterpret_cast<NumrtOperandWord>(p);
  } else if constexpr (In == Kind::kBool) {
    // The 32-bit pattern of -1, the same value that Read gives for True.
    w = *p != 0 ? 0xFFFFFFFFu : 0u;
  } else if constexpr (In == Kind::kLong64) {
    const int64_t v = Load<int64_t>(p);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    // Going through uint32_t prevents sign extension into a wider operand word: -1 becomes
    // 0xFFFFFFFF with nothing set above it.
    w = static_cast<uint32_t>(static_cast<int32_t>(v));
  } else {
    w = Load<uint32_t>(p);
  }
  return true;
}

// Gives a refused element a defined value in its own width. Where coerce has a missing value for
// the kind, Settle overwrites this zero afterwards.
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
  // WordOf has no access to the host, so the overflow that Read would have noted itself is added
  // here.
  if (!ok) c.host->errors.push_back(NUMRT_ERROR_OVERFLOW);
  // The short loops do not count element by element; the position is worked out only when needed.
  // With 1000 elements done by earlier chunks, a failure at i = 7 gives 1007.
  c.seen = base + i;
  return Settle(c, out, nullptr);
}

// Runs a plain unary slot or the rounding slot with both layouts fixed at compile time. What the
// loop needs is fetched once in front of it, so an element costs little more than its slot call.
template <Kind In, Kind Out>
void UnaryShort(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  NumrtLibInstance* self = c.instance;
  // The reference stays good through the whole loop because Settle clears this vector in place and
  // does not replace it.
  const std::vector<int32_t>& errors = c.host->errors;
  const auto wide = NUMRT_SLOT(self, p.slot, NumrtUnaryWideFn);
  const auto narrow = NUMRT_SLOT(self, p.slot + 1, NumrtUnaryNarrowFn);
  const auto roundWide = NUMRT_SLOT(self, NUMRT_SLOT_ROUND_WIDE, NumrtRoundWideFn);
  const auto roundNarrow = NUMRT_SLOT(self, NUMRT_SLOT_ROUND_NARROW, NumrtRoundNarrowFn);
  const bool round = p.op == Op::kRound;
  const uint32_t tw = p.typeWord;
  const int32_t digits = p.digits;
  const char* in = args[0];
  char* out = args[1];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, in += steps[0], out += steps[1]) {
    NumrtOperandWord w;
    const bool ok = WordOf<In>(in, w);
    if (ok) [[likely]] {
      if constexpr (kWideKind<Out>) {
        if (round) {
          // The slot writes its 8 bytes directly into the output array, so no temporary and no
          // Write is needed.
          roundWide(self, w, digits, tw, out);
        } else {
          wide(self, w, tw, out);
        }
      } else {
        Store<int32_t>(out, round ? roundNarrow(self, w, digits, tw) : narrow(self, w, tw));
      }
    } else {
      StoreZero<Out>(out);
    }
    // The result is stored before this test: under coerce Settle then replaces it with the missing
    // value, which the reverse order would overwrite.
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  // Reached only when the whole chunk is done; after an early return seen keeps the failing
  // position that SettleAt set.
  c.seen = base + n;
}

// The two-operand counterpart of UnaryShort. Out decides which of the three slot signatures is
// called: kBool means a comparison, a wide kind a result through a pointer, the rest a returned
// 32-bit value.
template <Kind A, Kind B, Kind Out>
void BinaryShort(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  NumrtLibInstance* self = c.instance;
  const std::vector<int32_t>& errors = c.host->errors;
  const auto wide = NUMRT_SLOT(self, p.slot, NumrtBinaryWideFn);
  const auto narrow = NUMRT_SLOT(self, p.slot + 1, NumrtBinaryNarrowFn);
  // Taken from the same slot number as the wide form; the plan's operation decides which of the
  // two signatures is the right one, and only that one is called.
  const auto compare = NUMRT_SLOT(self, p.slot, NumrtCompareFn);
  const uint32_t tw = p.typeWord;
  const char* a = args[0];
  const char* b = args[1];
  char* out = args[2];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, a += steps[0], b += steps[1], out += steps[2]) {
    NumrtOperandWord l, r;
    // If the left operand is refused, r stays unset; this is harmless because neither word is used
    // unless ok is true.
    const bool ok = WordOf<A>(a, l) && WordOf<B>(b, r);
    if (ok) [[likely]] {
      if constexpr (Out == Kind::kBool) {
        *out = compare(self, l, r, tw) != 0 ? 1 : 0;
      } else if constexpr (kWideKind<Out>) {
        wide(self, l, r, tw, out);
      } else {
        Store<int32_t>(out, narrow(self, l, r, tw));
      }
    } else {
      StoreZero<Out>(out);
    }
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  c.seen = base + n;
}

// Turns a kind known at run time into a template argument, so each combination gets its own
// compiled loop. Returns false without calling f for a kind it does not list, such as text or
// dates.
template <typename F>
bool WithKind(Kind k, F&& f) {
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

// The narrower choice for results and for operands of two-operand loops: bool and int64 are left
// out, which keeps the number of generated loops down.
template <typename F>
bool WithNumberKind(Kind k, F&& f) {
  switch (k) {
    case Kind::kLong: f.template operator()<Kind::kLong>(); return true;
    case Kind::kSingle: f.template operator()<Kind::kSingle>(); return true;
    case Kind::kDouble: f.template operator()<Kind::kDouble>(); return true;
    case Kind::kCurrency: f.template operator()<Kind::kCurrency>(); return true;
    default: return false;
  }
}

// Whether the plan has a short loop; runs it if so.
bool UnaryShortPath(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  // A Long that must first become a Double needs an extra slot call per element, and a mask needs
  // a second output; the short loop has neither, so such plans go through Run.
  if ((p.op != Op::kUnary && p.op != Op::kRound) || p.longViaDouble ||
      c.policy == ErrorPolicy::kMask) {
    return false;
  }
  return WithKind(p.in[0], [&]<Kind In>() {
    WithNumberKind(p.out, [&]<Kind Out>() { UnaryShort<In, Out>(c, args, n, steps); });
  });
}

bool BinaryShortPath(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  if (c.policy == ErrorPolicy::kMask) return false;
  bool ran = false;
  // A bool or int64 operand matches no case here, so ran stays false and BinaryLoop handles the
  // arrays in its general form.
  WithNumberKind(p.in[0], [&]<Kind A>() {
    WithNumberKind(p.in[1], [&]<Kind B>() {
      if (p.op == Op::kCompare) {
        BinaryShort<A, B, Kind::kBool>(c, args, n, steps);
        ran = true;
      } else {
        // Takes over the inner answer, so an output kind without a short loop also sends the
        // caller to the general form.
        ran = WithNumberKind(p.out, [&]<Kind Out>() { BinaryShort<A, B, Out>(c, args, n, steps); });
      }
    });
  });
  return ran;
}

// --- Text ------------------------------------------------------------------

// A str's characters as UTF-16 code units (what the host's texts hold),
// into a buffer that keeps its capacity from element to element.
void Utf16Of(PyObject* s, std::u16string& out) {
  const Py_ssize_t n = PyUnicode_GET_LENGTH(s);
  const int kind = PyUnicode_KIND(s);
  const void* data = PyUnicode_DATA(s);
  // CPython stores a str in the narrowest width that fits. One-byte characters are Latin-1, whose
  // code points equal their UTF-16 units, so widening them is enough.
  if (kind == PyUnicode_1BYTE_KIND) {
    out.resize(static_cast<size_t>(n));
    const auto* src = static_cast<const Py_UCS1*>(data);
    char16_t* dst = out.data();
    for (Py_ssize_t i = 0; i < n; ++i) dst[i] = src[i];
    return;
  }
  if (kind == PyUnicode_2BYTE_KIND) {
    out.resize(static_cast<size_t>(n));
    // A two-byte str holds only code points below 0x10000, each of them one UTF-16 unit, so the
    // memory can be copied as it is.
    std::memcpy(out.data(), data, static_cast<size_t>(n) * 2);
    return;
  }
  const auto* src = static_cast<const Py_UCS4*>(data);
  size_t units = 0;
  // Counts first so that the buffer is sized exactly once; a code point from 0x10000 up takes two
  // units.
  for (Py_ssize_t i = 0; i < n; ++i) units += src[i] < 0x10000 ? 1 : 2;
  out.resize(units);
  char16_t* dst = out.data();
  for (Py_ssize_t i = 0; i < n; ++i) {
    // For example, U+1F600 leaves 0xF600 after subtracting 0x10000; its upper bits 0x3D give
    // 0xD83D and its lower ten bits 0x200 give 0xDE00.
    const Py_UCS4 ch = src[i];
    if (ch < 0x10000) {
      *dst++ = static_cast<char16_t>(ch);
    } else {
      *dst++ = static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
}

// A new str of a host text the slot handed over, which is released.
PyObject* TakeStr(NumrtHostString* s) {
  // A null host text stands for the empty string, which is also what an element gets when its
  // number could not be read and no slot was called.
  if (s == nullptr) return PyUnicode_New(0, 127);
  const uint16_t* chars = nullptr;
  const int32_t length = s->methods->Length(s);
  // chars points into the host text's memory, so the text may be released only after the last use
  // of it below.
  s->methods->GetChars(s, &chars, -1);
  // Rendered numbers are ASCII: copied in one pass, checked as they go.
  PyObject* str = PyUnicode_New(length, 127);
  if (str != nullptr) {
    auto* dst = static_cast<Py_UCS1*>(PyUnicode_DATA(str));
    uint16_t seen = 0;
    for (int32_t i = 0; i < length; ++i) {
      // Collects the bits of all units so that one test after the loop tells whether any was
      // outside ASCII; the narrowed copy is thrown away in that case.
      seen |= chars[i];
      dst[i] = static_cast<Py_UCS1>(chars[i]);
    }
    // Clearing str sets no Python error. That separates this case, which goes on to the full
    // decoder, from a failed allocation, which must be reported.
    if (seen >= 0x80) Py_CLEAR(str);
  }
  if (str == nullptr && !PyErr_Occurred()) {
    // A byte order of -1 tells the decoder to read little-endian and to keep a leading U+FEFF as a
    // character; surrogatepass lets unpaired surrogates through.
    int littleEndian = -1;
    str = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(chars), Py_ssize_t{length} * 2,
                                "surrogatepass", &littleEndian);
  }
  s->methods->Release(s);
  return str;
}

// Takes over the caller's reference to o. As in WriteMissing, the new object is in place before
// the old one is dropped.
void StoreObject(char* p, PyObject* o) {
  PyObject* old = Load<PyObject*>(p);
  Store<PyObject*>(p, o);
  Py_XDECREF(old);
}

// --- Dates -------------------------------------------------------------------

// Days since 1970-01-01 of a date of the years 1 to 9999 (the host's dates
// lie in 100 to 9999): unsigned 32-bit steps, the divisions by constants.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
  // Years are counted from March, so the leap day falls at the end of a year; January and February
  // belong to the year before. 1970-01-01 is computed with y = 1969.
  const uint32_t y = static_cast<uint32_t>(year) - (month <= 2 ? 1u : 0u);
  const uint32_t m = static_cast<uint32_t>(month);
  const uint32_t era = y / 400;
  const uint32_t yoe = y - era * 400;
  // Day of the March-based year: (153 * months + 2) / 5 yields the days before a month, 0 for
  // March, 31 for April, 306 for January.
  const uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<uint32_t>(day) - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years. For 1970-01-01, era is 4 and doe 135080, together
  // 719468, so the result is 0. The sum is signed 64-bit because days before 1970 are negative.
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // C++ division rounds toward zero; one is subtracted when the signs differ and there is a
  // remainder, so -1 / 86400 gives -1, not 0.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The seconds of a datetime64 element of a unit (ticks per second, or
// negated, seconds per tick); false when it has a fraction of a second or
// lies beyond the dates of the library.
bool SecondsOfTicks(int64_t perSecond, int64_t ticks, int64_t& seconds) {
  if (perSecond > 0) {
    // With 1000 ticks per second, 2000 ticks are 2 seconds, while 1500 and -1500 are refused:
    // fractions are not rounded away.
    if (ticks % perSecond != 0) return false;
    seconds = ticks / perSecond;
    return true;
  }
  const int64_t perTick = -perSecond;  // a unit of whole seconds
  // A bound of 40000 years of 366 days, there only to keep the multiplication below from
  // overflowing; ReadDate applies the exact range of years. For a unit of days (86400 seconds per
  // tick) it allows 14640000 ticks either way.
  const int64_t limit = int64_t{400} * 366 * 86400 * 100;
  if (ticks > limit / perTick || ticks < -limit / perTick) return false;
  seconds = ticks * perTick;
  return true;
}

}  // namespace

// Ends element handling: the element's errors by the policy.  False stops
// the loop (raise).
bool Settle(LoopContext& c, char* out, char* mask) {
  std::vector<int32_t>& errors = c.host->errors;
  // Only the first error of an element counts for the policy and the mask; 0 means that there was
  // none.
  const int32_t first = errors.empty() ? 0 : errors.front();
  if (first != 0) {
    switch (c.policy) {
      case ErrorPolicy::kRaise:
        // The whole list is kept for the exception, and the host's own list is then emptied so
        // that these errors are not found again by a later call.
        c.failedErrors = errors;
        c.failedSeen = c.seen;
        c.failedOut = out;
        c.stopped = true;
        errors.clear();
        return false;
      case ErrorPolicy::kCoerce: WriteMissing(c.plan.out, out); break;
      // The computed value stays in the output; the error is visible only through the code written
      // below.
      case ErrorPolicy::kMask: break;
    }
    errors.clear();
  }
  // Also runs with first equal to 0, which marks the element as clean.
  if (mask != nullptr) Store<int32_t>(mask, first);
  return true;
}

int64_t SecondsOfParts(const DateParts& p) {
  return DaysFromCivil(p.year, p.month, p.day) * 86400 + int64_t{p.hour} * 3600 +
         int64_t{p.minute} * 60 + p.second;
}

DateParts PartsOfSeconds(int64_t seconds) {
  // Rounding down keeps the time of day in 0 to 86399 for moments before 1970: -1 second gives day
  // -1 and rest 86399, which is 1969-12-31 23:59:59.
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t rest = seconds - days * 86400;
  // Undoes DaysFromCivil: the shift moves day 0 to 1 March of year 0, so the same March-based
  // 400-year blocks can be taken apart again.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Removes the leap days passed so far within the block, so that dividing by 365 gives the year.
  // For day -1, doe is 135079 and yoe comes out as 369.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March = 0, so 10 and 11 are January and February; these belong to the next
  // calendar year, which the year below makes up for by adding 1.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  DateParts p;
  p.year = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
  p.month = static_cast<int32_t>(m);
  p.day = static_cast<int32_t>(d);
  p.hour = static_cast<int32_t>(rest / 3600);
  p.minute = static_cast<int32_t>(rest / 60 % 60);
  p.second = static_cast<int32_t>(rest % 60);
  return p;
}

namespace {

// Tries the short loops first and otherwise runs the operation through Run. Each branch starts
// from a zero of the result type, so an element that could not be read still stores a defined
// value before it is settled.
void NumericUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  if (UnaryShortPath(c, args, n, steps)) return;
  const Plan& p = c.plan;
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  const auto read = [&](char* in, Number& x) {
    if (!Read(p.in[0], in, x, host)) return false;
    // Read delivers bool and int64 elements as Longs too, so they take the same way through
    // Double; Single, Double and Currency stay as they are.
    if (p.longViaDouble && x.type == kLong) x = s.ToDouble(x);
    return true;
  };
  switch (p.op) {
    // No slot is called: the bits move from one layout to the other, for instance from an int64 to
    // a Long, with the range check in Read as the only possible error.
    case Op::kCopy:
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        Write(p.out, out, read(in[0], x) ? x : Number{p.result, 0});
        return true;
      });
      break;
    case Op::kUnary:
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        Write(p.out, out, read(in[0], x) ? s.Unary(p.slot, x, p.typeWord) : Number{p.result, 0});
        return true;
      });
      break;
    case Op::kRound: {
      const auto wide = s.Get<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE);
      const auto narrow = s.Get<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW);
      const bool isWide = IsWide(p.result);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x, y{p.result, 0};
        if (read(in[0], x)) {
          if (isWide) {
            wide(c.instance, x.Word(), p.digits, p.typeWord, &y.bits);
          } else {
            y.bits = static_cast<uint32_t>(narrow(c.instance, x.Word(), p.digits, p.typeWord));
          }
        }
        Write(p.out, out, y);
        return true;
      });
      break;
    }
    case Op::kToBoolean: {
      const auto f = s.Get<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        // An element that could not be read is stored as False, and its overflow is settled by Run
        // afterwards.
        Number x;
        *out = read(in[0], x) && f(c.instance, x.Word(), p.typeWord) != 0 ? 1 : 0;
        return true;
      });
      break;
    }
    case Op::kFromBoolean: {
      const auto wide = s.Get<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE);
      const auto narrow = s.Get<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x, y{p.result, 0};
        if (read(in[0], x)) {
          // The narrow slot has no type word and serves Single alone; other results use the wide
          // slot, where the type word names the result. Both receive True as -1.
          if (p.result == kSingle) {
            y.bits = static_cast<uint32_t>(narrow(c.instance, x.Long()));
          } else {
            wide(c.instance, x.Long(), p.typeWord, &y.bits);
          }
        }
        Write(p.out, out, y);
        return true;
      });
      break;
    }
    default: break;
  }
}

// Works on str objects in the array cells, so unlike the numeric loops it needs the interpreter
// lock held.
void TextUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  switch (p.op) {
    case Op::kNumberToText: {
      const auto f = s.Get<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        NumrtHostString* text = nullptr;
        if (Read(p.in[0], in[0], x, host)) {
          // Read has turned the bool into a Long; the type is set back so that the slot sees a
          // Boolean. This must come before the next line, which would otherwise turn it into a
          // Double.
          if (p.in[0] == Kind::kBool) x.type = kBoolean;
          if (x.type == kLong) x = s.ToDouble(x);
          f(c.instance, x.Word(), NUMRT_TYPEWORD(x.type, 0, p.result), &text);
        }
        // Called even if the number could not be read: text is then null and gives an empty str,
        // which coerce replaces with None.
        PyObject* str = TakeStr(text);
        if (str == nullptr) return false;
        StoreObject(out, str);
        return true;
      });
      break;
    }
    case Op::kRender: {
      const auto f = s.Get<NumrtRenderFn>(p.slot);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        NumrtHostString* text = nullptr;
        if (Read(p.in[0], in[0], x, host)) {
          // The four flags are passed in the plan's order, and the type word comes from the number
          // as read, so a bool or int64 element is rendered as a Long.
          f(c.instance, x.Word(), p.flags[0], p.flags[1], p.flags[2], p.flags[3],
            NUMRT_TYPEWORD(x.type, 0, 0), &text);
        }
        PyObject* str = TakeStr(text);
        if (str == nullptr) return false;
        StoreObject(out, str);
        return true;
      });
      break;
    }
    case Op::kParse:
    case Op::kTextIsNumber: {
      const auto wide = s.Get<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE);
      const auto narrow = s.Get<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW);
      const auto is = s.Get<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER);
      const bool isWide = IsWide(p.result);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        PyObject* o = Load<PyObject*>(in[0]);
        if (o == nullptr || o == Py_None) {
          // A missing input is not an error of the library, so it gives a missing result under
          // every policy: NaN for a Double, while a Long result has no such value and raises
          // TypeError.
          if (HasMissing(p.out)) {
            WriteMissing(p.out, out);
            return true;
          }
          Fault(c, PyExc_TypeError, "None has no value of this result type");
          return false;
        }
        if (!PyUnicode_Check(o)) {
          Fault(c, PyExc_TypeError,
                std::string("this function takes str, not ") + Py_TYPE(o)->tp_name);
          return false;
        }
        Utf16Of(o, c.scratch);
        // Lends the scratch buffer to the library for this element only; the buffer must not be
        // refilled while t exists, and t ends before the next element is converted.
        const LentText t(host, c.scratch);
        if (p.op == Op::kTextIsNumber) {
          *out = is(c.instance, t.get()) != 0 ? 1 : 0;
          return true;
        }
        Number y{p.result, 0};
        if (isWide) {
          wide(c.instance, t.get(), p.typeWord, &y.bits);
        } else {
          y.bits = static_cast<uint32_t>(narrow(c.instance, t.get(), p.typeWord));
        }
        Write(p.out, out, y);
        return true;
      });
      break;
    }
    default: break;
  }
}

// Serials to datetime64[s]: the serial's word straight from the element.
template <Kind In>
void NumberToDateShort(LoopContext& c, char** args, Index n, const Index* steps) {
  // The loop for the raise and coerce policies; DateUnary keeps mask plans away from it, because
  // SettleAt passes no mask on.
  NumrtLibInstance* self = c.instance;
  const std::vector<int32_t>& errors = c.host->errors;
  const auto f = NUMRT_SLOT(self, NUMRT_SLOT_NUMBER_TO_DATE, NumrtNumberToDateFn);
  const uint32_t tw = NUMRT_TYPEWORD(LibraryType(In), 0, kDateObject);
  const char* in = args[0];
  char* out = args[1];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, in += steps[0], out += steps[1]) {
    NumrtOperandWord w;
    const bool ok = WordOf<In>(in, w);
    NumrtHostDate* d = nullptr;
    if (ok) [[likely]]
      f(self, w, tw, &d);
    // NaT is the result whenever no date came back, whether the slot returned the null date or was
    // not called at all.
    int64_t seconds = kNaT;
    if (d != nullptr) {
      // The parts are copied out before the date is released; d must not be used after that.
      seconds = SecondsOfParts(refhost::ReferenceHost::Parts(d));
      d->methods->Release(d);
    }
    Store<int64_t>(out, seconds);
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  c.seen = base + n;
}

// A date element (datetime64 of a unit, or an object array's datetime or
// None) as date parts, NaT and None the null date; false when the call
// faults on it (a Python error of the object, a date the host cannot carry).
bool ReadDate(LoopContext& c, Kind k, const char* at, int64_t perSecond,
              std::optional<DateParts>& parts) {
  if (k == Kind::kObjectDate) {
    PyObject* o = Load<PyObject*>(at);
    try {
      // A C++ exception must not travel through NumPy's C code, so a Python error is caught here
      // and kept in the context until the loop has ended.
      parts = ToDateParts(o == nullptr ? Py_None : o);
    } catch (py::error_already_set& e) {
      c.pending = std::move(e);
      c.failedSeen = c.seen;
      c.stopped = true;
      return false;
    }
  } else {
    const int64_t ticks = Load<int64_t>(at);
    // For NaT, parts is left untouched, so the caller has to pass it in empty for it to mean the
    // null date.
    if (ticks != kNaT) {
      int64_t seconds = 0;
      if (!SecondsOfTicks(perSecond, ticks, seconds)) {
        Fault(c, PyExc_ValueError,
              "the host's dates carry whole seconds from the year 100 to 9999; this datetime64 "
              "has a fraction of a second or lies beyond them");
        return false;
      }
      parts = PartsOfSeconds(seconds);
      // Checked on the finished calendar year, since the bound in SecondsOfTicks is far wider than
      // the dates of the library.
      if (parts->year < 100 || parts->year > 9999) {
        Fault(c, PyExc_ValueError,
              "the library's dates run from the year 100 to 9999, not " +
                  std::to_string(parts->year));
        return false;
      }
    }
  }
  return true;
}

void DateUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  // Only plans without a mask take the short form. WithKind returns true once it has run the loop,
  // and false lets the general version below do the work.
  if (p.op == Op::kNumberToDate && c.policy != ErrorPolicy::kMask &&
      WithKind(p.in[0], [&]<Kind In>() { NumberToDateShort<In>(c, args, n, steps); })) {
    return;
  }
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  if (p.op == Op::kNumberToDate) {
    const auto f = s.Get<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE);
    Run<1>(c, args, n, steps, [&](char** in, char* out) {
      Number x;
      NumrtHostDate* d = nullptr;
      if (Read(p.in[0], in[0], x, host)) {
        f(c.instance, x.Word(), NUMRT_TYPEWORD(x.type, 0, kDateObject), &d);
      }
      const std::optional<DateParts> parts = Runtime::TakeDate(d);
      Store<int64_t>(out, parts ? SecondsOfParts(*parts) : kNaT);
      return true;
    });
    return;
  }
  // Dates to numbers.
  const auto wide = s.Get<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE);
  const auto narrow = s.Get<NumrtDateToNumberNarrowFn>(NUMRT_SLOT_DATE_TO_NUMBER_NARROW);
  const bool isWide = IsWide(p.result);
  Run<1>(c, args, n, steps, [&](char** in, char* out) {
    std::optional<DateParts> parts;
    if (!ReadDate(c, p.in[0], in[0], p.dateTicksPerSecond, parts)) return false;
    // Lends the parts as a host date for the length of the slot call; empty parts become the null
    // date.
    const LentDate d(host, parts);
    Number y{p.result, 0};
    if (isWide) {
      wide(c.instance, d.get(), p.typeWord, &y.bits);
    } else {
      y.bits = static_cast<uint32_t>(narrow(c.instance, d.get(), p.typeWord));
    }
    Write(p.out, out, y);
    return true;
  });
}

// A date and a number added either way round, a date minus a number, or a
// date minus a date (the days between, a Double): the operands as a scalar
// call lends them (a date as a host date, NaT the null date), the result a
// datetime64[s] element (the null date NaT) or a float64.
void DateArithmetic(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  refhost::ReferenceHost& host = *c.host;
  NumrtLibInstance* self = c.instance;
  const Slots s(self);
  const auto add = s.Get<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE);
  const auto subtract = s.Get<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE);
  // Each operand has its own unit, so datetime64 arrays of seconds and of days can meet in one
  // subtraction.
  const int64_t perSecond[2] = {p.dateTicksPerSecond, p.dateTicksPerSecondB};
  Run<2>(c, args, n, steps, [&](char** in, char* out) {
    std::optional<DateParts> dates[2];
    Number numbers[2];
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
      if (IsDateKind(p.in[i])) {
        if (!ReadDate(c, p.in[i], in[i], perSecond[i], dates[i])) return false;
      } else if (ok) {
        // After a number was refused, a date that follows it is still read, so an invalid date
        // raises its own fault even when the number has already overflowed.
        ok = Read(p.in[i], in[i], numbers[i], host);
      }
    }
    // Both are made for every element, but the one on a number's side holds an empty date and is
    // not passed to a slot as an operand.
    const LentDate l(host, dates[0]), r(host, dates[1]);
    const LentDate* lent[2] = {&l, &r};
    const auto word = [&](int i) {
      // The slot tells the two meanings of a word apart by the type word alone, so word(i) and
      // type(i) must make the same choice for an operand.
      return IsDateKind(p.in[i]) ? reinterpret_cast<NumrtOperandWord>(lent[i]->get())
                                 : numbers[i].Word();
    };
    const auto type = [&](int i) { return IsDateKind(p.in[i]) ? kDateObject : numbers[i].type; };
    NumrtHostDate* d = nullptr;
    if (p.op == Op::kAddToDate) {
      // The date may be on either side, and the words keep the order of the operands; if the
      // number was refused, d stays null and the element becomes NaT.
      if (ok) add(self, word(0), word(1), NUMRT_TYPEWORD(type(0), type(1), kDateObject), &d);
    } else {
      NumrtDateOrDouble result;
      // Clearing the shared bits gives a skipped call a defined result in both readings: 0.0 as a
      // Double and a null pointer as a date.
      result.bits = 0;
      if (ok)
        subtract(self, l.get(), word(1), NUMRT_TYPEWORD(kDateObject, type(1), p.result), &result);
      // The result holds either a double or a pointer, and only the plan's result type tells
      // which. A Double has to leave here, before its bits could be taken for a date.
      if (p.result == kDouble) {
        Store<double>(out, result.value);
        return true;
      }
      d = result.date;
    }
    const std::optional<DateParts> parts = Runtime::TakeDate(d);
    Store<int64_t>(out, parts ? SecondsOfParts(*parts) : kNaT);
    return true;
  });
}

}  // namespace

void UnaryLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  // NumPy may call the loop again for the remaining chunks after an element has stopped it; these
  // calls return at once, so the first failure stays recorded.
  if (c == nullptr || c->stopped) return;
  switch (c->plan.op) {
    case Op::kNumberToText:
    case Op::kRender:
    case Op::kParse:
    case Op::kTextIsNumber: TextUnary(*c, args, dims[0], steps); break;
    case Op::kDateToNumber:
    case Op::kNumberToDate: DateUnary(*c, args, dims[0], steps); break;
    default: NumericUnary(*c, args, dims[0], steps); break;
  }
}

void BinaryLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  if (c == nullptr || c->stopped) return;
  // Date operations are sent off first: their operands can be objects or datetime64 values, which
  // Read below would take for the bits of a Double.
  if (c->plan.op == Op::kAddToDate || c->plan.op == Op::kSubtractFromDate) {
    DateArithmetic(*c, args, dims[0], steps);
    return;
  }
  if (BinaryShortPath(*c, args, dims[0], steps)) return;
  const Plan& p = c->plan;
  const Slots s(c->instance);
  refhost::ReferenceHost& host = *c->host;
  NumrtLibInstance* self = c->instance;
  if (p.op == Op::kCompare) {
    const auto f = s.Get<NumrtCompareFn>(p.slot);
    Run<2>(*c, args, dims[0], steps, [&](char** in, char* out) {
      Number l, r;
      // The right operand is read only if the left one was valid, so an element with two int64
      // values out of range notes a single overflow and compares as False.
      const bool ok = Read(p.in[0], in[0], l, host) && Read(p.in[1], in[1], r, host);
      *out = ok && f(self, l.Word(), r.Word(), p.typeWord) != 0 ? 1 : 0;
      return true;
    });
    return;
  }
  const auto wide = s.Get<NumrtBinaryWideFn>(p.slot);
  const auto narrow = s.Get<NumrtBinaryNarrowFn>(p.slot + 1);
  const bool isWide = IsWide(p.result);
  Run<2>(*c, args, dims[0], steps, [&](char** in, char* out) {
    // y starts as zero and is stored even when an operand was refused, so the output never keeps
    // old memory before Run settles the error.
    Number l, r, y{p.result, 0};
    if (Read(p.in[0], in[0], l, host) && Read(p.in[1], in[1], r, host)) {
      if (isWide) {
        wide(self, l.Word(), r.Word(), p.typeWord, &y.bits);
      } else {
        y.bits = static_cast<uint32_t>(narrow(self, l.Word(), r.Word(), p.typeWord));
      }
    }
    Write(p.out, out, y);
    return true;
  });
}

}  // namespace numrt::python::arrays
