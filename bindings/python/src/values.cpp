// Python values and the library's: int, float, bool, numrt.Single,
// numrt.Currency, datetime and str, and the operators of Single and
// Currency, which call the operator and comparison slots of the package's
// default runtime.
#include <Python.h>
#include <datetime.h>
#include <pybind11/numpy.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "expression/value.h"
#include "runtime.h"

namespace numrt::python {

Number Number::OfDouble(double v) { return {kDouble, std::bit_cast<uint64_t>(v)}; }

namespace {

py::module_& Package() {
  // Imported once; the module object lives as long as the interpreter.
  static py::module_* package = new py::module_(py::module_::import("numrt"));
  return *package;
}

// The classes, known once the module has defined them.
PyTypeObject* singleType = nullptr;
PyTypeObject* currencyType = nullptr;

bool IsSingle(py::handle v) { return PyObject_TypeCheck(v.ptr(), singleType); }
bool IsCurrency(py::handle v) { return PyObject_TypeCheck(v.ptr(), currencyType); }

// numrt.default_runtime(), looked up once: the package holds it for the
// life of the interpreter, and so does this reference.
Runtime& DefaultRuntime() {
  static Runtime* runtime = [] {
    py::object rt = Package().attr("default_runtime")();
    Runtime* r = &rt.cast<Runtime&>();
    rt.release();
    return r;
  }();
  return *runtime;
}

std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// A numpy scalar (float32, int32, bool_, ...) by its dtype.
std::optional<Number> NumpyScalar(py::handle value) {
  if (!py::hasattr(value, "dtype") || py::isinstance<py::array>(value)) return std::nullopt;
  const py::object dtype = value.attr("dtype");
  const std::string kind = py::str(dtype.attr("kind"));
  const int size = dtype.attr("itemsize").cast<int>();
  if (kind == "f" && size == 4) {
    return Number{kSingle, std::bit_cast<uint32_t>(value.attr("item")().cast<float>())};
  }
  if (kind == "f" && size == 8) return Number::OfDouble(value.attr("item")().cast<double>());
  if (kind == "b") return Number::OfLong(value.attr("item")().cast<bool>() ? -1 : 0);
  if (kind == "i" || kind == "u") return ToNumber(value.attr("item")());
  return std::nullopt;
}

// The shortest decimal that reads back as the same binary32.
std::string SingleRepr(uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  if (f != f) return "nan";
  if (f == std::bit_cast<float>(0x7F800000u)) return "inf";
  if (f == std::bit_cast<float>(0xFF800000u)) return "-inf";
  char buf[48];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::bit_cast<uint32_t>(std::strtof(buf, nullptr)) == bits) break;
  }
  std::string s = buf;
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// Currency from Python: a Currency, an int (whole units), or a str or
// Decimal with at most four decimals, exactly.
int64_t CurrencyRaw(py::handle value) {
  if (IsCurrency(value)) return value.cast<CurrencyValue>().raw;
  if (PyBool_Check(value.ptr()) || PyFloat_Check(value.ptr())) {
    ThrowTypeError("numrt.Currency takes a str, a decimal.Decimal or an int (whole units), not " +
                   TypeName(value) +
                   "; Runtime.convert(x, numrt.Currency) converts a float the library's way");
  }
  return Package().attr("_currency_raw")(value).cast<int64_t>();
}

}  // namespace

[[noreturn]] void ThrowTypeError(const std::string& message) {
  PyErr_SetString(PyExc_TypeError, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void ThrowValueError(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void RaiseRuntimeErrors(const std::vector<int32_t>& errors, py::ssize_t index) {
  py::list numbers;
  for (int32_t e : errors) numbers.append(e);
  py::object exception = Package().attr("_runtime_error")(numbers, index);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

Number ToNumber(py::handle value, bool boolAsBoolean) {
  PyObject* o = value.ptr();
  if (PyBool_Check(o)) {
    const int32_t word = o == Py_True ? -1 : 0;
    return boolAsBoolean ? Number{kBoolean, static_cast<uint32_t>(word)} : Number::OfLong(word);
  }
  if (PyLong_Check(o)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow != 0 || v < INT32_MIN || v > INT32_MAX) RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW});
    return Number::OfLong(static_cast<int32_t>(v));
  }
  if (PyFloat_Check(o)) return Number::OfDouble(PyFloat_AS_DOUBLE(o));
  if (IsSingle(value)) return {kSingle, value.cast<SingleValue>().bits};
  if (IsCurrency(value)) {
    return {kCurrency, static_cast<uint64_t>(value.cast<CurrencyValue>().raw)};
  }
  if (std::optional<Number> n = NumpyScalar(value)) return *n;
  ThrowTypeError("numrt takes int, float, bool, numrt.Single or numrt.Currency here, not " +
                 TypeName(value));
}

py::object FromNumber(const Number& n) {
  switch (n.type) {
    case kLong: return py::int_(n.Long());
    case kSingle: return py::cast(SingleValue{static_cast<uint32_t>(n.bits)});
    case kCurrency: return py::cast(CurrencyValue{static_cast<int64_t>(n.bits)});
    case kBoolean: return py::bool_(n.Long() != 0);
    default: return py::float_(std::bit_cast<double>(n.bits));
  }
}

uint32_t ResultType(py::handle type) {
  PyObject* o = type.ptr();
  if (o == reinterpret_cast<PyObject*>(&PyLong_Type)) return kLong;
  if (o == reinterpret_cast<PyObject*>(&PyFloat_Type)) return kDouble;
  if (o == py::type::of<SingleValue>().ptr()) return kSingle;
  if (o == py::type::of<CurrencyValue>().ptr()) return kCurrency;
  if (PyUnicode_Check(o)) {
    std::string name = type.cast<std::string>();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "long") return kLong;
    if (name == "single") return kSingle;
    if (name == "double") return kDouble;
    if (name == "currency") return kCurrency;
  }
  ThrowTypeError(
      "a result type is int, numrt.Single, float or numrt.Currency (or 'Long', "
      "'Single', 'Double', 'Currency'), not " +
      std::string(py::repr(type)));
}

std::optional<uint32_t> OptionalResultType(py::handle type) {
  if (type.is_none()) return std::nullopt;
  return ResultType(type);
}

namespace {
bool IsNumpyDatetime(py::handle value) {
  return std::strcmp(Py_TYPE(value.ptr())->tp_name, "numpy.datetime64") == 0;
}
}  // namespace

std::optional<refhost::DateParts> ToDateParts(py::handle value) {
  PyObject* o = value.ptr();
  if (o == Py_None) return std::nullopt;
  if (IsNumpyDatetime(value)) {
    // NaT is the null date; a year outside datetime's comes back as an int.
    const py::object d = value.attr("astype")("datetime64[s]").attr("item")();
    if (!d.is_none() && !PyDate_Check(d.ptr())) {
      ThrowValueError("the library's dates run from the year 100 to 9999, not " +
                      std::string(py::str(value)));
    }
    return ToDateParts(d);
  }
  if (!PyDate_Check(o))
    ThrowTypeError("numrt takes a datetime.datetime or datetime.date here, not " + TypeName(value));
  refhost::DateParts p;
  p.year = PyDateTime_GET_YEAR(o);
  p.month = PyDateTime_GET_MONTH(o);
  p.day = PyDateTime_GET_DAY(o);
  if (PyDateTime_Check(o)) {
    if (PyDateTime_DATE_GET_MICROSECOND(o) != 0) {
      ThrowValueError(
          "the host's dates carry whole seconds; this datetime has microseconds "
          "(use .replace(microsecond=0))");
    }
    p.hour = PyDateTime_DATE_GET_HOUR(o);
    p.minute = PyDateTime_DATE_GET_MINUTE(o);
    p.second = PyDateTime_DATE_GET_SECOND(o);
  }
  if (p.year < 100 || p.year > 9999) {
    ThrowValueError("the library's dates run from the year 100 to 9999, not " +
                    std::to_string(p.year));
  }
  return p;
}

py::object FromDateParts(const std::optional<refhost::DateParts>& parts) {
  if (!parts) return py::none();
  const refhost::DateParts& p = *parts;
  PyObject* d = PyDateTime_FromDateAndTime(p.year, p.month, p.day, p.hour, p.minute, p.second, 0);
  if (d == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(d);
}

std::u16string ToText(py::handle value) {
  if (!PyUnicode_Check(value.ptr()))
    ThrowTypeError("numrt takes a str here, not " + TypeName(value));
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (utf8 == nullptr) throw py::error_already_set();
  return cli::FromUtf8(std::string(utf8, static_cast<size_t>(size)));
}

bool IsDate(py::handle value) { return PyDate_Check(value.ptr()) || IsNumpyDatetime(value); }

py::str FromText(const std::u16string& text) {
  int littleEndian = -1;
  PyObject* s = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text.data()),
                                      static_cast<Py_ssize_t>(text.size() * 2), "surrogatepass",
                                      &littleEndian);
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

Cell ToCell(py::handle value) {
  Cell c;
  PyObject* o = value.ptr();
  if (PyUnicode_Check(o)) {
    c.kind = Cell::Kind::kText;
    c.text = ToText(value);
  } else if (IsDate(value)) {
    c.kind = Cell::Kind::kDate;
    c.date = ToDateParts(value);
  } else if (o == Py_None) {
    c.kind = Cell::Kind::kDate;  // the null date
  } else {
    c.kind = Cell::Kind::kNumber;
    c.number = ToNumber(value);
    if (PyBool_Check(o)) {
      c.kind = Cell::Kind::kBoolean;
      c.boolean = o == Py_True;
    }
  }
  return c;
}

py::object FromCell(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::kNumber: return FromNumber(cell.number);
    case Cell::Kind::kBoolean: return py::bool_(cell.boolean);
    case Cell::Kind::kText: return FromText(cell.text);
    case Cell::Kind::kDate: return FromDateParts(cell.date);
    default: return py::none();
  }
}

namespace {

bool IsOperand(py::handle v) {
  PyObject* o = v.ptr();
  return PyLong_Check(o) || PyFloat_Check(o) || IsSingle(v) || IsCurrency(v);
}

// a OP b on the default runtime; NotImplemented for other operand types.
py::object Operator(int wideSlot, uint32_t mask, py::handle a, py::handle b) {
  if (!IsOperand(a) || !IsOperand(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  Runtime& rt = DefaultRuntime();
  const Number l = ToNumber(a), r = ToNumber(b);
  rt.Begin();
  const Number result = rt.Binary(wideSlot, l, r, DefaultResult(mask, l.type, r.type));
  rt.Check();
  return FromNumber(result);
}

py::object Comparison(int slot, py::handle a, py::handle b) {
  if (!IsOperand(a) || !IsOperand(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  Runtime& rt = DefaultRuntime();
  const Number l = ToNumber(a), r = ToNumber(b);
  rt.Begin();
  const bool result = rt.Compare(slot, l, r);
  rt.Check();
  return py::bool_(result);
}

// -x and abs(x) in the operand's own type.
py::object OwnTypeUnary(int wideSlot, py::handle a) {
  Runtime& rt = DefaultRuntime();
  const Number x = ToNumber(a);
  rt.Begin();
  const Number result = rt.Unary(wideSlot, x, x.type);
  rt.Check();
  return FromNumber(result);
}

template <typename Class>
void DefineOperators(Class& c) {
  for (const OperatorSlot& op : kOperators) {
    const int slot = op.wideSlot;
    const uint32_t mask = op.mask;
    c.def(
        op.dunder, [slot, mask](py::object a, py::object b) { return Operator(slot, mask, a, b); },
        py::is_operator());
    c.def(
        op.reflected,
        [slot, mask](py::object a, py::object b) { return Operator(slot, mask, b, a); },
        py::is_operator());
  }
  for (const ComparisonSlot& cmp : kComparisons) {
    const int slot = cmp.slot;
    c.def(
        cmp.dunder, [slot](py::object a, py::object b) { return Comparison(slot, a, b); },
        py::is_operator());
  }
  c.def("__neg__", [](py::object a) { return OwnTypeUnary(NUMRT_SLOT_NEGATE_WIDE, a); });
  c.def("__pos__", [](py::object a) { return a; });
  c.def("__abs__", [](py::object a) { return OwnTypeUnary(NUMRT_SLOT_ABSOLUTE_WIDE, a); });
}

SingleValue SingleFrom(py::handle value) {
  PyObject* o = value.ptr();
  if (IsSingle(value)) return value.cast<SingleValue>();
  if (PyUnicode_Check(o)) {
    const std::string text = value.cast<std::string>();
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) ThrowValueError("not a number: " + text);
    return {std::bit_cast<uint32_t>(f)};
  }
  if (PyBool_Check(o)) ThrowTypeError("numrt.Single takes a number or a str, not bool");
  if (PyFloat_Check(o) || PyLong_Check(o) || PyNumber_Check(o)) {
    // Rounds to nearest binary32, ties to even, as the host's literals do.
    return {std::bit_cast<uint32_t>(static_cast<float>(value.cast<double>()))};
  }
  ThrowTypeError("numrt.Single takes a number or a str, not " + TypeName(value));
}

}  // namespace

void DefineValues(py::module_& m) {
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) throw py::error_already_set();

  py::class_<SingleValue> single(m, "Single", R"(A binary32 value, the host's Single.

Single(1.5), Single("0.1") (rounded to nearest binary32), Single.from_bits(0x3FC00000).
Arithmetic and comparisons with int, float, Single and Currency call the library's
operator and comparison slots on numrt.default_runtime(); the result type is the
working type of the operator's promotion (Single + Single is a Single, Single + int a float).)");
  single.def(py::init(&SingleFrom), py::arg("value") = 0.0)
      .def_static(
          "from_bits", [](uint32_t bits) { return SingleValue{bits}; }, py::arg("bits"),
          "The Single with these IEEE-754 binary32 bits.")
      .def_property_readonly(
          "bits", [](const SingleValue& s) { return s.bits; }, "The binary32 bits.")
      .def("__float__",
           [](const SingleValue& s) { return static_cast<double>(std::bit_cast<float>(s.bits)); })
      .def("__int__",
           [](const SingleValue& s) {
             return py::int_(py::float_(static_cast<double>(std::bit_cast<float>(s.bits))));
           })
      .def("__bool__", [](const SingleValue& s) { return std::bit_cast<float>(s.bits) != 0.0f; })
      .def("__hash__",
           [](const SingleValue& s) {
             return py::hash(py::float_(static_cast<double>(std::bit_cast<float>(s.bits))));
           })
      .def("__repr__", [](const SingleValue& s) { return "Single(" + SingleRepr(s.bits) + ")"; })
      .def("__str__", [](const SingleValue& s) { return SingleRepr(s.bits); })
      .def("__format__",
           [](const SingleValue& s, py::str format_spec) {
             // As the float it widens to, exactly.
             return py::float_(static_cast<double>(std::bit_cast<float>(s.bits)))
                 .attr("__format__")(format_spec);
           })
      .def(py::pickle([](const SingleValue& s) { return py::make_tuple(s.bits); },
                      [](py::tuple t) { return SingleValue{t[0].cast<uint32_t>()}; }));
  DefineOperators(single);
  singleType = reinterpret_cast<PyTypeObject*>(single.ptr());

  py::class_<CurrencyValue> currency(m, "Currency",
                                     R"(The host's Currency: a 64-bit count of ten-thousandths.

Currency("1234.5"), Currency(decimal.Decimal("0.0001")), Currency(3) (whole units),
Currency.from_raw(15000) (1.5). A text or Decimal with more than four decimals raises
ValueError, one outside the 64-bit range numrt.NumrtOverflowError (error 6).
to_decimal() (and decimal.Decimal(c)) give the value exactly. Operators as for Single.)");
  currency
      .def(py::init([](py::object value) { return CurrencyValue{CurrencyRaw(value)}; }),
           py::arg("value") = 0)
      .def_static(
          "from_raw", [](int64_t raw) { return CurrencyValue{raw}; }, py::arg("raw"),
          "The Currency whose 64-bit count of ten-thousandths is raw.")
      .def_property_readonly(
          "raw", [](const CurrencyValue& c) { return c.raw; },
          "The 64-bit count of ten-thousandths.")
      .def(
          "to_decimal",
          [](const CurrencyValue& c) {
            return Package().attr("_decimal")(cli::CurrencyDecimal(c.raw));
          },
          "The value as a decimal.Decimal with four decimals, exactly.")
      .def("__float__",
           [](const CurrencyValue& c) {
             Runtime& rt = DefaultRuntime();
             rt.Begin();
             const Number d = rt.Convert({kCurrency, static_cast<uint64_t>(c.raw)}, kDouble);
             rt.Check();
             return std::bit_cast<double>(d.bits);
           })
      .def("__int__", [](const CurrencyValue& c) { return c.raw / 10000; })
      .def("__bool__", [](const CurrencyValue& c) { return c.raw != 0; })
      .def("__hash__",
           [](const CurrencyValue& c) {
             return py::hash(Package().attr("_decimal")(cli::CurrencyDecimal(c.raw)));
           })
      .def("__repr__",
           [](const CurrencyValue& c) { return "Currency('" + cli::CurrencyDecimal(c.raw) + "')"; })
      .def("__str__", [](const CurrencyValue& c) { return cli::CurrencyDecimal(c.raw); })
      .def("__format__",
           [](const CurrencyValue& c, py::str format_spec) {
             // As its Decimal: exact, whatever the format asks for.
             return Package()
                 .attr("_decimal")(cli::CurrencyDecimal(c.raw))
                 .attr("__format__")(format_spec);
           })
      .def(py::pickle([](const CurrencyValue& c) { return py::make_tuple(c.raw); },
                      [](py::tuple t) { return CurrencyValue{t[0].cast<int64_t>()}; }));
  DefineOperators(currency);
  currencyType = reinterpret_cast<PyTypeObject*>(currency.ptr());
}

}  // namespace numrt::python
