// numrt.Single and numrt.Currency as CPython types: the number protocol
// through the operator slots of the package's default runtime (the host's
// semantics), comparisons and hashes by exact value (Python's rules, so that
// equal values hash alike), and round(), math.floor(), math.trunc() and
// math.ceil() through the library's rounding and sign slots.
#include <Python.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exact_compare.h"
#include "expression/value.h"
#include "runtime.h"

namespace numrt::python {

namespace {

// Both stay null until DefineValues fills them, and NewSingle and NewCurrency allocate from them,
// so no value can be made earlier. Each keeps the reference its creation returned.
PyTypeObject* singleType = nullptr;
PyTypeObject* currencyType = nullptr;

// Widening binary32 to binary64 is exact, so comparison, hashing and formatting can work on the
// double without changing the value.
double SingleValueOf(PyObject* o) {
  return static_cast<double>(std::bit_cast<float>(SingleBits(o)));
}

// Reads bits according to the type tag: the low 32 bits for a Single, the signed raw count for a
// Currency, and a binary64 pattern for whatever reaches the default. Returns a new reference, or
// null with a Python error set.
PyObject* NewNumber(const Number& n) {
  switch (n.type) {
    case kLong: return PyLong_FromLong(n.Long());
    case kSingle: return NewSingle(static_cast<uint32_t>(n.bits));
    case kCurrency: return NewCurrency(static_cast<int64_t>(n.bits));
    case kBoolean: return PyBool_FromLong(n.Long() != 0);
    default: return PyFloat_FromDouble(std::bit_cast<double>(n.bits));
  }
}

// A Currency or Single passes its stored bits on unconverted, so nothing is rounded on the way in.
// A negative raw survives the unsigned cast: -1 travels as all ones and NewNumber casts it back to
// -1.
Number OperandOf(PyObject* o) {
  if (IsCurrency(o)) return {kCurrency, static_cast<uint64_t>(CurrencyRaw(o))};
  if (IsSingle(o)) return {kSingle, SingleBits(o)};
  return ToNumber(o);
}

// A bool passes too, since Python's bool is a subclass of int. A Decimal does not, so arithmetic
// with one answers NotImplemented and Python goes on to the other operand's method.
bool IsOperand(PyObject* o) {
  return IsCurrency(o) || IsSingle(o) || PyFloat_Check(o) || PyLong_Check(o);
}

// a OP b on the default runtime, in the working type of the operator's
// promotion; NotImplemented for other operand types.
template <int Index>
PyObject* BinaryOperator(PyObject* a, PyObject* b) {
  // Python calls this slot for the reflected form too (2 + x), with the operands still in written
  // order, so either one may be the foreign type and both need the test.
  if (!IsOperand(a) || !IsOperand(b)) Py_RETURN_NOTIMPLEMENTED;
  return Guarded([&] {
    // Index is a position in kOperators, and the slot macro below ties 0 to 6 to +, -, *, /, //, %
    // and **. The order of that table and the macro must change together.
    constexpr const OperatorSlot& op = kOperators[Index];
    const Number l = OperandOf(a), r = OperandOf(b);
    Runtime& rt = DefaultRuntime();
    const auto call = rt.BeginQuick();
    // The result type is settled from the operator's mask and both operand types before the call.
    // NewNumber then picks the Python type from the type of the result.
    const Number result = rt.Binary(op.wideSlot, l, r, DefaultResult(op.mask, l.type, r.type));
    rt.Check();
    return NewNumber(result);
  });
}

// The power slot takes three operands: x ** y arrives with None as the modulus. A three-argument
// pow(x, y, m) gets NotImplemented, which Python turns into a TypeError.
PyObject* Power(PyObject* a, PyObject* b, PyObject* modulus) {
  if (modulus != Py_None) Py_RETURN_NOTIMPLEMENTED;
  return BinaryOperator<6>(a, b);
}

// -x and abs(x) in the operand's own type.
template <int WideSlot>
PyObject* OwnTypeUnary(PyObject* a) {
  // x.type is passed as the result type as well, with no promotion, so the negative of a Currency
  // is asked for as a Currency and not as a float.
  return Guarded([&] {
    const Number x = OperandOf(a);
    Runtime& rt = DefaultRuntime();
    const auto call = rt.BeginQuick();
    const Number result = rt.Unary(WideSlot, x, x.type);
    rt.Check();
    return NewNumber(result);
  });
}

// The value has no setter, so the same object can be handed back; the caller still needs a
// reference of its own.
PyObject* Positive(PyObject* a) { return (Py_INCREF(a), a); }

// ---- Comparisons by exact value ----

// The answer of comparison op for an order (-1, 0, 1), or for a NaN on
// either side (unordered: only != holds).
PyObject* Answer(int op, std::optional<int> order) {
  // An empty order means a NaN took part: ==, <, <=, > and >= all answer False and only != answers
  // True.
  if (!order) return PyBool_FromLong(op == Py_NE);
  const int o = *order;
  bool r = false;
  switch (op) {
    case Py_LT: r = o < 0; break;
    case Py_LE: r = o <= 0; break;
    case Py_EQ: r = o == 0; break;
    case Py_NE: r = o != 0; break;
    case Py_GT: r = o > 0; break;
    // Py_GE is the one operator left for the default.
    default: r = o >= 0; break;
  }
  return PyBool_FromLong(r);
}

// Only a NaN differs from itself, so this test finds one without a library call.
std::optional<int> DoubleOrder(double a, double b) {
  if (a != a || b != b) return std::nullopt;
  return Order(a, b);
}

std::optional<int> CurrencyDoubleOrder(int64_t raw, double d) {
  if (d != d) return std::nullopt;
  return CompareCurrencyDouble(raw, d);
}

// Other types (Decimal, Fraction, numpy scalars) through the package's
// exact comparison; NotImplemented for the rest.
PyObject* SlowCompare(PyObject* self, PyObject* other, int op) {
  // op goes across as Python's own comparison number (Py_LT to Py_GE), so the package function has
  // to read the same numbering. Its result, NotImplemented included, is released to the caller as
  // a new reference.
  return Guarded([&] {
    return Package()
        .attr("_compare_exact")(py::handle(self), py::handle(other), op)
        .release()
        .ptr();
  });
}

// self is the left side here: for a reflected comparison Python swaps the operands and mirrors op
// before it calls the slot.
PyObject* CurrencyCompare(PyObject* self, PyObject* other, int op) {
  const int64_t raw = CurrencyRaw(self);
  // Both counts have the same scale, so comparing the integers compares the values.
  if (IsCurrency(other)) return Answer(op, Order(raw, CurrencyRaw(other)));
  if (PyFloat_Check(other)) return Answer(op, CurrencyDoubleOrder(raw, PyFloat_AS_DOUBLE(other)));
  if (IsSingle(other)) return Answer(op, CurrencyDoubleOrder(raw, SingleValueOf(other)));
  if (PyLong_Check(other)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(other, &overflow);
    // overflow is 1 for an int too large and -1 for one too small, and the Currency lies on the
    // other side. Against 2**70 it is 1, the order becomes -1, and the Currency is less.
    if (overflow != 0) return Answer(op, -overflow);  // beyond every Currency
    return Answer(op, CompareCurrencyInteger(raw, v));
  }
  return SlowCompare(self, other, op);
}

PyObject* SingleCompare(PyObject* self, PyObject* other, int op) {
  const double d = SingleValueOf(self);
  if (IsSingle(other)) return Answer(op, DoubleOrder(d, SingleValueOf(other)));
  if (PyFloat_Check(other)) return Answer(op, DoubleOrder(d, PyFloat_AS_DOUBLE(other)));
  if (IsCurrency(other)) {
    // The helper orders the Currency against the Single, but self is the Single, so the sign is
    // turned. Currency 2 against Single 1.5 gives 1, and -1 says that the Single is less. An empty
    // order stays empty for a NaN.
    const std::optional<int> o = CurrencyDoubleOrder(CurrencyRaw(other), d);
    return Answer(op, o ? std::optional<int>(-*o) : std::nullopt);
  }
  if (PyLong_Check(other)) {
    // Python's float against int is exact.
    PyObject* f = PyFloat_FromDouble(d);
    if (f == nullptr) return nullptr;
    // Narrowing the int to binary32 instead would lose digits: 16777217 would become 16777216 and
    // compare equal to Single(16777216).
    PyObject* r = PyObject_RichCompare(f, other, op);
    Py_DECREF(f);
    return r;
  }
  return SlowCompare(self, other, op);
}

// ---- Hashes: Python's numeric hash of the exact value ----

constexpr uint64_t kModulus = _PyHASH_MODULUS;

// Both factors are below the modulus, 2^61 - 1 on 64-bit builds, so their product can need 122
// bits and must be formed in 128 before it is reduced.
uint64_t MulMod(uint64_t a, uint64_t b) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % kModulus);
}

uint64_t InverseOf10000() {
  // Fermat: 10000^(P-2) mod P, P prime.
  uint64_t result = 1, base = 10000, e = kModulus - 2;
  // Square and multiply: base runs through 10000^1, ^2, ^4 and so on, and the set bits of e choose
  // which powers enter the result. An exponent of 5 (binary 101) would take the first and the
  // third.
  for (; e != 0; e >>= 1, base = MulMod(base, base)) {
    if (e & 1) result = MulMod(result, base);
  }
  return result;
}

Py_hash_t CurrencyHash(PyObject* self) {
  // raw / 10000 as a rational p / q hashes as |p| * q^-1 mod P, with p's
  // sign; -1 is kept for errors, so it becomes -2.  Decimal, Fraction, int
  // and float values equal to it hash the same.
  static const uint64_t inverse = InverseOf10000();
  // The inverse above is a function-local static, so the power is worked out on the first hash
  // only.
  const int64_t raw = CurrencyRaw(self);
  // Negating in unsigned arithmetic also covers the most negative raw, whose magnitude 2^63 has no
  // int64 form; a signed -raw would overflow there.
  const uint64_t magnitude =
      raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  // Currency(1) has raw 10000, and 10000 times its own inverse leaves 1, which is hash(1).
  const Py_hash_t h = static_cast<Py_hash_t>(MulMod(magnitude % kModulus, inverse));
  // h is below the modulus, so -h cannot overflow. Currency(-1) comes to -1 here and leaves as -2,
  // just as hash(-1) does in Python.
  const Py_hash_t signedHash = raw < 0 ? -h : h;
  return signedHash == -1 ? -2 : signedHash;
}

Py_hash_t SingleHash(PyObject* self) {
#if PY_VERSION_HEX >= 0x030A0000
  // From Python 3.10 on the function takes the object too, because a NaN is hashed by identity
  // there; other values hash by the double alone.
  return _Py_HashDouble(self, SingleValueOf(self));
#else
  return _Py_HashDouble(SingleValueOf(self));
#endif
}

// ---- Conversions ----

int CurrencyBool(PyObject* self) { return CurrencyRaw(self) != 0; }
// Both zeros are false, since -0.0 equals 0.0; a NaN is true, as it is for Python's float.
int SingleBool(PyObject* self) { return SingleValueOf(self) != 0.0; }

// The whole units of a raw count, toward zero (exact: no float between).
PyObject* WholeUnits(int64_t raw) { return PyLong_FromLongLong(raw / 10000); }

// C++ division drops the fraction toward zero, as int() must: -1.5 has raw -15000 and gives -1,
// not -2.
PyObject* CurrencyInt(PyObject* self) { return WholeUnits(CurrencyRaw(self)); }
// Truncates toward zero. An infinity raises OverflowError and a NaN ValueError, both from
// PyLong_FromDouble.
PyObject* SingleInt(PyObject* self) { return PyLong_FromDouble(SingleValueOf(self)); }

// Unlike int(), this goes through the default runtime, so the division by 10000 is the library's
// and an error it reports can surface from float(c).
PyObject* CurrencyFloat(PyObject* self) {
  return Guarded([&] {
    Runtime& rt = DefaultRuntime();
    const auto call = rt.BeginQuick();
    const double d = rt.ToDouble({kCurrency, static_cast<uint64_t>(CurrencyRaw(self))});
    rt.Check();
    return PyFloat_FromDouble(d);
  });
}
PyObject* SingleFloat(PyObject* self) { return PyFloat_FromDouble(SingleValueOf(self)); }

// The shortest decimal that reads back as the same binary32.
std::string SingleRepr(uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  // NaN and the infinities leave before the loop. Every NaN prints alike, so its sign and payload
  // show only in the bits attribute.
  if (f != f) return "nan";
  if (f == std::bit_cast<float>(0x7F800000u)) return "inf";
  if (f == std::bit_cast<float>(0xFF800000u)) return "-inf";
  char buf[48];
  // Nine significant digits are enough for any binary32, so the last pass leaves a right text even
  // without a break. 0.1 stops at precision 1; 16777216 needs 8, because 7 digits give
  // 1.677722e+07, a different value.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::bit_cast<uint32_t>(std::strtof(buf, nullptr)) == bits) break;
  }
  std::string s = buf;
  // Bare digits would look like an int, so 3 becomes 3.0. A text with a point or an exponent, such
  // as 1e+10, is left as it is.
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

PyObject* SingleStr(PyObject* self) {
  return PyUnicode_FromString(SingleRepr(SingleBits(self)).c_str());
}
PyObject* SingleReprSlot(PyObject* self) {
  return PyUnicode_FromString(("Single(" + SingleRepr(SingleBits(self)) + ")").c_str());
}
PyObject* CurrencyStr(PyObject* self) {
  return PyUnicode_FromString(expression::CurrencyDecimal(CurrencyRaw(self)).c_str());
}
// The number is quoted because the constructor refuses floats: Currency('1.5') can be evaluated
// again, Currency(1.5) would raise.
PyObject* CurrencyRepr(PyObject* self) {
  return PyUnicode_FromString(
      ("Currency('" + expression::CurrencyDecimal(CurrencyRaw(self)) + "')").c_str());
}

PyObject* CurrencyDecimalOf(PyObject* self) {
  return Guarded([&] {
    return Package()
        .attr("_decimal")(expression::CurrencyDecimal(CurrencyRaw(self)))
        .release()
        .ptr();
  });
}

PyObject* CurrencyFormat(PyObject* self, PyObject* format_spec) {
  // As its Decimal: exact, whatever the format asks for.
  PyObject* d = CurrencyDecimalOf(self);
  if (d == nullptr) return nullptr;
  // The result may be null with an error set, for a bad format text say; the Decimal is released
  // either way.
  PyObject* r = PyObject_Format(d, format_spec);
  Py_DECREF(d);
  return r;
}

PyObject* SingleFormat(PyObject* self, PyObject* format_spec) {
  // As the float it widens to, exactly.
  PyObject* f = PyFloat_FromDouble(SingleValueOf(self));
  if (f == nullptr) return nullptr;
  PyObject* r = PyObject_Format(f, format_spec);
  Py_DECREF(f);
  return r;
}

// Pickled through the package's rebuilders, which take the exact bits.
PyObject* CurrencyReduce(PyObject* self, PyObject*) {
  // The raw count is pickled rather than the text, because reading text back depends on the
  // separators of the loading thread's default runtime.
  return Guarded([&] {
    return py::make_tuple(Package().attr("_currency_from_raw"), py::make_tuple(CurrencyRaw(self)))
        .release()
        .ptr();
  });
}
// Pickling the bits also keeps what a decimal text would lose, such as the payload of a NaN.
PyObject* SingleReduce(PyObject* self, PyObject*) {
  return Guarded([&] {
    return py::make_tuple(Package().attr("_single_from_bits"), py::make_tuple(SingleBits(self)))
        .release()
        .ptr();
  });
}

// ---- round(), math.floor(), math.trunc(), math.ceil() ----

// The whole number of a Currency or Single the rounding gave: the whole
// units of a Currency, the int of a whole Double.
PyObject* WholeNumber(const Number& n) {
  // Anything but a Currency is read as a binary64 pattern, so callers must ask the library for
  // WholeType(x); a result of type Single would be misread here.
  if (n.type == kCurrency) return WholeUnits(static_cast<int64_t>(n.bits));
  return PyLong_FromDouble(std::bit_cast<double>(n.bits));
}

// A Single is floored and rounded through its Double (the library widens
// it), a Currency in its own type.
uint32_t WholeType(const Number& x) { return x.type == kCurrency ? kCurrency : kDouble; }

PyObject* RoundDunder(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  // A METH_FASTCALL method gets a bare array and a count, so the number of arguments has to be
  // checked by hand before args[0] is touched.
  if (nargs > 1) {
    PyErr_SetString(PyExc_TypeError, "__round__ takes at most one argument (ndigits)");
    return nullptr;
  }
  return Guarded([&]() -> PyObject* {
    const Number x = OperandOf(self);
    Runtime& rt = DefaultRuntime();
    // None counts as absent, and both give an int. round(x, 0) takes the path below instead and
    // keeps the type of x.
    if (nargs == 0 || args[0] == Py_None) {
      const auto call = rt.BeginQuick();
      const Number r = rt.RoundTo(x, 0, WholeType(x));
      rt.Check();
      return WholeNumber(r);
    }
    const long digits = PyLong_AsLong(args[0]);
    // -1 is a valid digit count as well as the error mark, so only a pending Python error tells
    // them apart.
    if (digits == -1 && PyErr_Occurred()) return nullptr;
    // Clamping makes the value fit int32 instead of wrapping: 5000000000 becomes 1000 where long
    // has 64 bits. An int beyond a C long has already raised OverflowError above.
    const int32_t d = digits > 1000 ? 1000 : digits < -1000 ? -1000 : static_cast<int32_t>(digits);
    const auto call = rt.BeginQuick();
    const Number r = rt.RoundTo(x, d, x.type);
    rt.Check();
    return NewNumber(r);
  });
}

// Serves math.floor and math.trunc of both types, chosen by the slot. The library's result comes
// back in WholeType and leaves as a Python int, never as a Currency or Single.
template <int WideSlot>
PyObject* WholeDunder(PyObject* self, PyObject*) {
  return Guarded([&] {
    const Number x = OperandOf(self);
    Runtime& rt = DefaultRuntime();
    const auto call = rt.BeginQuick();
    const Number r = rt.Unary(WideSlot, x, WholeType(x));
    rt.Check();
    return WholeNumber(r);
  });
}

PyObject* CeilDunder(PyObject* self, PyObject*) {
  // The floor, and one more when the value has a fraction: no negation, so
  // the most negative Currency has a ceiling too.
  return Guarded([&]() -> PyObject* {
    const Number x = OperandOf(self);
    Runtime& rt = DefaultRuntime();
    const auto call = rt.BeginQuick();
    const Number f = rt.Unary(NUMRT_SLOT_FLOOR_WIDE, x, WholeType(x));
    rt.Check();
    // A Currency compares raw counts, a Single compares as doubles so that the two zeros count as
    // equal. For 1.2 as Currency, 12000 differs from its floor 10000, so the answer is 1 + 1 = 2;
    // for -1.2 the floor -2 becomes -1.
    const bool fraction = x.type == kCurrency
                              ? f.bits != x.bits
                              : std::bit_cast<double>(f.bits) != SingleValueOf(self);
    py::object whole = py::reinterpret_steal<py::object>(WholeNumber(f));
    // A NaN or an infinity has no int, so WholeNumber returns null with the Python error already
    // set, and it must go out before the addition.
    if (!whole) return nullptr;
    // The one is added as a Python int, which cannot overflow. Without a fraction the floor is
    // itself the ceiling and its reference passes to the caller.
    return fraction ? PyNumber_Add(whole.ptr(), py::int_(1).ptr()) : whole.release().ptr();
  });
}

// ---- Construction ----

// Keyword-or-positional `value` (default: absent) of a vectorcall.
bool OneValue(const char* type, PyObject* const* args, size_t nargsf, PyObject* kwnames,
              PyObject** value) {
  // nargsf may carry a flag bit beside the count; the macro strips it.
  const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  *value = nullptr;
  // Past this check a positional and a keyword argument cannot both be present, which the reads of
  // args[0] below depend on.
  if (nargs + nkw > 1) {
    PyErr_Format(PyExc_TypeError, "%s() takes at most one argument (value)", type);
    return false;
  }
  if (nargs == 1) *value = args[0];
  // Keyword values follow the positional ones in args. Here there are no positional ones, so the
  // value of the single name is args[0].
  if (nkw == 1) {
    if (PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(kwnames, 0), "value") != 0) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument", type);
      return false;
    }
    *value = args[0];
  }
  return true;
}

// The target type makes the bits of the result the raw count itself. This throws on failure, so it
// has to be called from inside Guarded, as the constructor does.
int64_t CurrencyFromText(PyObject* text) {
  const TextUnits units(text);
  Runtime& rt = DefaultRuntime();
  const auto call = rt.BeginQuick();
  const Number n = rt.TextToNumber(units.view(), kCurrency);
  rt.Check();
  return static_cast<int64_t>(n.bits);
}

// 922337203685477, the largest count of whole units that still fits int64 once multiplied by
// 10000. Its negative is used as the lower bound.
constexpr int64_t kMaxWholeUnits = INT64_MAX / 10000;

int64_t CurrencyFrom(PyObject* value) {
  if (IsCurrency(value)) return CurrencyRaw(value);
  if (PyUnicode_Check(value)) return CurrencyFromText(value);
  // bool has to be caught before the int branch, because True passes PyLong_Check and would become
  // one whole unit.
  if (PyBool_Check(value) || PyFloat_Check(value)) {
    ThrowTypeError("numrt.Currency takes a str, a decimal.Decimal or an int (whole units), not " +
                   TypeName(value) +
                   "; Runtime.convert(x, numrt.Currency) converts a float the library's way");
  }
  if (PyLong_Check(value)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    // Both tests are needed: on overflow the conversion returns -1, which lies inside the range
    // and would otherwise be taken as the value.
    if (overflow != 0 || v > kMaxWholeUnits || v < -kMaxWholeUnits) {
      RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW});
    }
    return static_cast<int64_t>(v) * 10000;
  }
  // Whatever is left, Decimal included, is the package's to accept or refuse; it answers with the
  // raw count, not with a Currency.
  return Package().attr("_currency_raw")(py::handle(value)).cast<int64_t>();
}

PyObject* CurrencyVectorcall(PyObject*, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  PyObject* value = nullptr;
  if (!OneValue("Currency", args, nargsf, kwnames, &value)) return nullptr;
  if (value == nullptr) return NewCurrency(0);
  // An existing Currency comes back as the same object with one more reference, so Currency(c) is
  // c.
  if (IsCurrency(value)) return (Py_INCREF(value), value);
  return Guarded([&] { return NewCurrency(CurrencyFrom(value)); });
}

uint32_t SingleFrom(PyObject* o) {
  // The bits are copied without a trip through double, so the pattern of a NaN is kept.
  if (IsSingle(o)) return SingleBits(o);
  if (PyUnicode_Check(o)) {
    const std::string text = py::handle(o).cast<std::string>();
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    // The whole text must be used up: for "1.5x" the parse stops after three of four characters
    // and raises. Empty text needs its own test, since its end pointer already equals its end.
    if (text.empty() || end != text.c_str() + text.size()) ThrowValueError("not a number: " + text);
    return std::bit_cast<uint32_t>(f);
  }
  // Tested before the number branch, which a bool would pass as an int.
  if (PyBool_Check(o)) ThrowTypeError("numrt.Single takes a number or a str, not bool");
  if (PyFloat_Check(o) || PyLong_Check(o) || PyNumber_Check(o)) {
    // Rounds to nearest binary32, ties to even, as the host's literals do.
    return std::bit_cast<uint32_t>(static_cast<float>(py::handle(o).cast<double>()));
  }
  ThrowTypeError("numrt.Single takes a number or a str, not " + TypeName(o));
}

PyObject* SingleVectorcall(PyObject*, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  PyObject* value = nullptr;
  if (!OneValue("Single", args, nargsf, kwnames, &value)) return nullptr;
  if (value == nullptr) return NewSingle(0);
  // Unlike Currency, a Single given here is copied into a new object with the same bits.
  return Guarded([&] { return NewSingle(SingleFrom(value)); });
}

// tp_new for calls that do not take the vectorcall path (subclass-free
// types, so only type.__call__ with a tuple).
template <PyObject* (*Vectorcall)(PyObject*, PyObject* const*, size_t, PyObject*)>
PyObject* NewFromTuple(PyTypeObject* type, PyObject* args, PyObject* kwds) {
  // Rebuilds the vectorcall layout: positional values first, then keyword values in dict order,
  // with their names in a parallel tuple. Currency(value="1") becomes one item, a positional count
  // of 0 and the names ("value",).
  py::list all;
  py::list names;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i) all.append(PyTuple_GET_ITEM(args, i));
  if (kwds != nullptr) {
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwds, &pos, &key, &value)) {
      all.append(value);
      names.append(key);
    }
  }
  // These pointers are borrowed; the list named all holds the references and must outlive the call
  // below.
  std::vector<PyObject*> items;
  for (py::handle h : all) items.push_back(h.ptr());
  const py::tuple kwnames(names);
  return Vectorcall(reinterpret_cast<PyObject*>(type), items.data(),
                    static_cast<size_t>(PyTuple_GET_SIZE(args)),
                    names.empty() ? nullptr : kwnames.ptr());
}

PyObject* CurrencyFromRaw(PyObject*, PyObject* raw) {
  const long long v = PyLong_AsLongLong(raw);
  // -1 is also a legal raw count (minus one ten-thousandth), so the pending error decides. An int
  // outside 64 bits has raised OverflowError.
  if (v == -1 && PyErr_Occurred()) return nullptr;
  return NewCurrency(v);
}

PyObject* SingleFromBits(PyObject*, PyObject* bits) {
  const unsigned long v = PyLong_AsUnsignedLong(bits);
  if (v == static_cast<unsigned long>(-1) && PyErr_Occurred()) return nullptr;
  // unsigned long has 64 bits on some platforms, where a plain cast would quietly turn 0x100000000
  // into 0.
  if (v > 0xFFFFFFFFul) {
    PyErr_SetString(PyExc_OverflowError, "a Single has 32 bits");
    return nullptr;
  }
  return NewSingle(static_cast<uint32_t>(v));
}

PyObject* CurrencyRawGet(PyObject* self, void*) { return PyLong_FromLongLong(CurrencyRaw(self)); }
PyObject* SingleBitsGet(PyObject* self, void*) { return PyLong_FromUnsignedLong(SingleBits(self)); }

// An instance of a heap type owns a reference to its type. The type is read before the memory goes
// and released last, since that may be its final reference.
void Dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  PyObject_Free(self);
  Py_DECREF(type);
}

// Sets only the object header: one reference, and the type with a reference taken for the
// instance. The value field is uninitialised, so NewSingle and NewCurrency must write it before
// the object is seen.
PyObject* Allocate(PyTypeObject* type, size_t size) {
  PyObject* o = static_cast<PyObject*>(PyObject_Malloc(size));
  if (o == nullptr) return PyErr_NoMemory();
  return PyObject_Init(o, type);
}

// ---- The types ----

constexpr const char* kSingleDoc = R"(A binary32 value, the host's Single.

Single(1.5), Single("0.1") (rounded to nearest binary32), Single.from_bits(0x3FC00000).
Arithmetic with int, float, Single and Currency calls the library's operator slots on
numrt.default_runtime(); the result type is the working type of the operator's
promotion (Single + Single is a Single, Single + int a float).

Comparisons (==, <, ...) with int, float, Decimal, Fraction, Single and Currency
compare exact values, as Python's numbers do, and hash(x) == hash(float(x)); so
Single(0.1) != 0.1 (the Single is 0.100000001490116...). The host's comparison,
which narrows a Double to Single, is Runtime.equal, Runtime.less_than, ...

round(x) and math.floor/trunc/ceil(x) give an int, round(x, n) a Single, through
the library's rounding (half to even after scaling by 10 n times in binary64, so
it can differ from Python's correctly rounded round()).)";

constexpr const char* kCurrencyDoc = R"(The host's Currency: a 64-bit count of ten-thousandths.

Currency("1234.5") (read by the library's Currency parser with the default runtime's
separators: "$1,234.5" too, a fifth decimal rounded half to even, anything else raises
numrt.TypeMismatchError, a ValueError), Currency(decimal.Decimal("0.0001")) (exact;
more than four decimals raise ValueError), Currency(3) (whole units),
Currency.from_raw(15000) (1.5). A value outside the 64-bit range raises
numrt.NumrtOverflowError (error 6). to_decimal() (and decimal.Decimal(str(c))) give the
value exactly. Arithmetic as for Single.

Comparisons with int, float, Decimal, Fraction, Single and Currency compare exact
values, as Decimal does, and equal values hash alike: hash(Currency("0.5")) ==
hash(0.5), hash(Currency(1)) == hash(1). The host's comparison (which rounds a
Double to four decimals first) is Runtime.equal, Runtime.less_than, ...

round(x) and math.floor/trunc/ceil(x) give an int, round(x, n) a Currency, through
the library's rounding: a positive tie goes to the even neighbour but a negative
tie away from zero (round(Currency("-2.5")) is -3, where Python's round of
Decimal("-2.5") is -2), and n below 0 acts as 0 (round(c, -2) keeps the tens).)";

// The type keeps pointers into this table, so it needs static storage, and the null entry ends it.
// Each flag must match its function's signature; the casts hide a mismatch from the compiler.
PyMethodDef kCurrencyMethods[] = {
    {"from_raw", CurrencyFromRaw, METH_O | METH_STATIC,
     "The Currency whose 64-bit count of ten-thousandths is raw."},
    {"to_decimal", reinterpret_cast<PyCFunction>(+[](PyObject* self, PyObject*) {
       return CurrencyDecimalOf(self);
     }),
     METH_NOARGS, "The value as a decimal.Decimal with four decimals, exactly."},
    {"__format__", CurrencyFormat, METH_O, "Formats the exact value, as its Decimal."},
    {"__round__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(RoundDunder)),
     METH_FASTCALL, "round(x): an int; round(x, n): a Currency; the library's rounding."},
    {"__floor__", WholeDunder<NUMRT_SLOT_FLOOR_WIDE>, METH_NOARGS, "The library's Floor, an int."},
    {"__trunc__", WholeDunder<NUMRT_SLOT_TRUNCATE_WIDE>, METH_NOARGS,
     "The library's Truncate, an int."},
    {"__ceil__", CeilDunder, METH_NOARGS, "The library's Floor, plus one when x has a fraction."},
    {"__reduce__", CurrencyReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The rounding functions are shared with Currency: they read the type from self through OperandOf,
// so one function serves both tables.
PyMethodDef kSingleMethods[] = {
    {"from_bits", SingleFromBits, METH_O | METH_STATIC,
     "The Single with these IEEE-754 binary32 bits."},
    {"__format__", SingleFormat, METH_O, "Formats the float the Single widens to."},
    {"__round__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(RoundDunder)),
     METH_FASTCALL, "round(x): an int; round(x, n): a Single; the library's rounding."},
    {"__floor__", WholeDunder<NUMRT_SLOT_FLOOR_WIDE>, METH_NOARGS, "The library's Floor, an int."},
    {"__trunc__", WholeDunder<NUMRT_SLOT_TRUNCATE_WIDE>, METH_NOARGS,
     "The library's Truncate, an int."},
    {"__ceil__", CeilDunder, METH_NOARGS, "The library's Floor, plus one when x has a fraction."},
    {"__reduce__", SingleReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// No setter is given, which keeps the value read-only; hashing and the returning of shared
// references rest on that.
PyGetSetDef kCurrencyGetSet[] = {
    {"raw", CurrencyRawGet, nullptr, "The 64-bit count of ten-thousandths.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef kSingleGetSet[] = {
    {"bits", SingleBitsGet, nullptr, "The binary32 bits.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The number protocol shared by both types.
#define NUMRT_NUMBER_SLOTS                                                               \
  {Py_nb_add, reinterpret_cast<void*>(BinaryOperator<0>)},                               \
      {Py_nb_subtract, reinterpret_cast<void*>(BinaryOperator<1>)},                      \
      {Py_nb_multiply, reinterpret_cast<void*>(BinaryOperator<2>)},                      \
      {Py_nb_true_divide, reinterpret_cast<void*>(BinaryOperator<3>)},                   \
      {Py_nb_floor_divide, reinterpret_cast<void*>(BinaryOperator<4>)},                  \
      {Py_nb_remainder, reinterpret_cast<void*>(BinaryOperator<5>)},                     \
      {Py_nb_power, reinterpret_cast<void*>(Power)},                                     \
      {Py_nb_negative, reinterpret_cast<void*>(OwnTypeUnary<NUMRT_SLOT_NEGATE_WIDE>)},   \
      {Py_nb_absolute, reinterpret_cast<void*>(OwnTypeUnary<NUMRT_SLOT_ABSOLUTE_WIDE>)}, \
      {Py_nb_positive, reinterpret_cast<void*>(Positive)}, {                             \
    Py_tp_dealloc, reinterpret_cast<void*>(Dealloc)                                      \
  }

// Comparison and hash are given together, because a type that defines only the comparison becomes
// unhashable. There is no index slot, so even a whole Currency cannot serve as a list index.
PyType_Slot kCurrencySlots[] = {
    NUMRT_NUMBER_SLOTS,
    {Py_nb_bool, reinterpret_cast<void*>(CurrencyBool)},
    {Py_nb_int, reinterpret_cast<void*>(CurrencyInt)},
    {Py_nb_float, reinterpret_cast<void*>(CurrencyFloat)},
    {Py_tp_richcompare, reinterpret_cast<void*>(CurrencyCompare)},
    {Py_tp_hash, reinterpret_cast<void*>(CurrencyHash)},
    {Py_tp_repr, reinterpret_cast<void*>(CurrencyRepr)},
    {Py_tp_str, reinterpret_cast<void*>(CurrencyStr)},
    {Py_tp_methods, kCurrencyMethods},
    {Py_tp_getset, kCurrencyGetSet},
    {Py_tp_new, reinterpret_cast<void*>(NewFromTuple<CurrencyVectorcall>)},
    {Py_tp_doc, const_cast<char*>(kCurrencyDoc)},
    {0, nullptr},
};

PyType_Slot kSingleSlots[] = {
    NUMRT_NUMBER_SLOTS,
    {Py_nb_bool, reinterpret_cast<void*>(SingleBool)},
    {Py_nb_int, reinterpret_cast<void*>(SingleInt)},
    {Py_nb_float, reinterpret_cast<void*>(SingleFloat)},
    {Py_tp_richcompare, reinterpret_cast<void*>(SingleCompare)},
    {Py_tp_hash, reinterpret_cast<void*>(SingleHash)},
    {Py_tp_repr, reinterpret_cast<void*>(SingleReprSlot)},
    {Py_tp_str, reinterpret_cast<void*>(SingleStr)},
    {Py_tp_methods, kSingleMethods},
    {Py_tp_getset, kSingleGetSet},
    {Py_tp_new, reinterpret_cast<void*>(NewFromTuple<SingleVectorcall>)},
    {Py_tp_doc, const_cast<char*>(kSingleDoc)},
    {0, nullptr},
};
#undef NUMRT_NUMBER_SLOTS

// Without the base-type flag Python code cannot subclass the type, and without the GC flag the
// objects go untracked, which fits as they hold no references. The size must be the one
// NewCurrency allocates.
PyType_Spec kCurrencyTypeDescription = {"numrt.Currency", sizeof(CurrencyObject), 0,
                                        Py_TPFLAGS_DEFAULT, kCurrencySlots};
PyType_Spec kSingleTypeDescription = {"numrt.Single", sizeof(SingleObject), 0, Py_TPFLAGS_DEFAULT,
                                      kSingleSlots};

// Throws when the type cannot be made. The description is reused by pointer, so its slots must be
// static tables.
PyTypeObject* CreateType(PyType_Spec& typeDescription,
                         PyObject* (*vectorcall)(PyObject*, PyObject* const*, size_t, PyObject*)) {
  PyObject* t = PyType_FromSpec(&typeDescription);
  if (t == nullptr) throw py::error_already_set();
  auto* type = reinterpret_cast<PyTypeObject*>(t);
  // Calls of the type skip building an argument tuple.
  type->tp_vectorcall = vectorcall;
  return type;
}

}  // namespace

PyTypeObject* SingleType() { return singleType; }
PyTypeObject* CurrencyType() { return currencyType; }

// Returns null with MemoryError set and does not throw, as slot functions need; MakeSingle is the
// form for code that works with exceptions.
PyObject* NewSingle(uint32_t bits) {
  PyObject* o = Allocate(singleType, sizeof(SingleObject));
  if (o != nullptr) reinterpret_cast<SingleObject*>(o)->bits = bits;
  return o;
}

PyObject* NewCurrency(int64_t raw) {
  PyObject* o = Allocate(currencyType, sizeof(CurrencyObject));
  if (o != nullptr) reinterpret_cast<CurrencyObject*>(o)->raw = raw;
  return o;
}

py::object MakeSingle(uint32_t bits) {
  PyObject* o = NewSingle(bits);
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

py::object MakeCurrency(int64_t raw) {
  PyObject* o = NewCurrency(raw);
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

void SetPythonError() {
  // Rethrows the exception being handled to sort it by type, so this may only be called from
  // inside a catch block; elsewhere the bare throw would end the process.
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    // The general case comes last because the types above derive from std::exception; placed
    // first, it would turn each of them into a RuntimeError.
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
}

namespace {

// A thread's default runtime, kept in its thread state's dict: the object
// (a reference held) and the instance it wraps.
struct ThreadDefault {
  PyObject* object;
  // Points into the Runtime that object keeps alive, so it is valid only while that reference is
  // held.
  Runtime* runtime;
};

// The last thread's default runtime found, for the operators' next call:
// read and written under the interpreter lock, which every caller holds.
struct LastDefault {
  PyThreadState* state = nullptr;
  Runtime* runtime = nullptr;
};
// One entry shared by all threads, so a hit counts only when the thread state matches as well.
// Threads that alternate replace each other's entry and fall back to the dict.
LastDefault lastDefault;

// Runs when the thread state's dict is cleared, as the thread state goes: a
// later thread state may reuse its address, so the last one found goes too.
void ReleaseThreadDefault(PyObject* capsule) {
  auto* d = static_cast<ThreadDefault*>(PyCapsule_GetPointer(capsule, "numrt.default_runtime"));
  if (d == nullptr) return;
  // Forgotten before the reference is dropped, so that no operator can pick up the pointer once
  // the object is gone.
  if (lastDefault.runtime == d->runtime) lastDefault = {};
  Py_DECREF(d->object);
  delete d;
}

ThreadDefault& ThisThreadsDefault() {
  static PyObject* key = PyUnicode_InternFromString("numrt.default_runtime");
  PyObject* dict = PyThreadState_GetDict();  // borrowed
  if (key == nullptr || dict == nullptr) throw std::runtime_error("numrt: no thread state");
  // Null means either a missing key or a failed lookup; the error check below separates the two,
  // so a failure does not create a second runtime.
  PyObject* held = PyDict_GetItemWithError(dict, key);  // borrowed
  if (held == nullptr) {
    if (PyErr_Occurred() != nullptr) throw py::error_already_set();
    py::object rt = Package().attr("Runtime")();
    auto* d = new ThreadDefault{rt.ptr(), &rt.cast<Runtime&>()};
    PyObject* capsule = PyCapsule_New(d, "numrt.default_runtime", &ReleaseThreadDefault);
    if (capsule == nullptr) {
      // With no capsule there is no destructor to run, so d is freed by hand, while rt still owns
      // the object and releases it as the exception leaves.
      delete d;
      throw py::error_already_set();
    }
    // Released only once the capsule exists, since from here ReleaseThreadDefault drops this
    // reference.
    rt.release();  // now the capsule's
    const int stored = PyDict_SetItem(dict, key, capsule);
    // The dict has its own reference if the store succeeded, which keeps held valid below. If it
    // failed, this was the last one, and the destructor frees the runtime and d before the throw.
    Py_DECREF(capsule);
    if (stored < 0) throw py::error_already_set();
    held = capsule;
  }
  return *static_cast<ThreadDefault*>(PyCapsule_GetPointer(held, "numrt.default_runtime"));
}

}  // namespace

Runtime& DefaultRuntime() {
  // The calling thread's own: the operators of two threads never share an
  // instance, and it lives as long as the thread's state.
  PyThreadState* state = PyThreadState_Get();
  // A hit spares the operators the dict lookup. If making the default throws, the old entry stays
  // untouched, since the new pair is built before it is assigned.
  if (lastDefault.runtime == nullptr || lastDefault.state != state) {
    lastDefault = {state, ThisThreadsDefault().runtime};
  }
  return *lastDefault.runtime;
}

py::object DefaultRuntimeObject() {
  // Goes through the dict each time, because the quick entry holds only the Runtime pointer and
  // not the Python object.
  return py::reinterpret_borrow<py::object>(ThisThreadsDefault().object);
}

void DefineValues(py::module_& m) {
  ImportDateTime();
  // Both types must exist before anything creates a value. The module attributes below take
  // references of their own, so deleting numrt.Single from the module would not free the type.
  singleType = CreateType(kSingleTypeDescription, SingleVectorcall);
  currencyType = CreateType(kCurrencyTypeDescription, CurrencyVectorcall);
  m.attr("Single") = py::handle(reinterpret_cast<PyObject*>(singleType));
  m.attr("Currency") = py::handle(reinterpret_cast<PyObject*>(currencyType));
  m.def("_default_runtime", &DefaultRuntimeObject);
}

}  // namespace numrt::python
