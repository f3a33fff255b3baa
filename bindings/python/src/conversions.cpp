// Python values and the library's: int, float, bool, numrt.Single,
// numrt.Currency, datetime and str, each way.
#include <Python.h>
#include <datetime.h>
#include <pybind11/numpy.h>

#include <bit>
#include <cstring>

#include "expression/value.h"
#include "runtime.h"

namespace numrt::python {

// Keeps the exact bit pattern, so negative zero and NaN payloads survive the trip through Number.
Number Number::OfDouble(double v) { return {kDouble, std::bit_cast<uint64_t>(v)}; }

// The pointer is never deleted, so no static destructor drops a Python reference after the
// interpreter has shut down.
py::module_& Package() {
  // Imported once; the module object lives as long as the interpreter.
  static py::module_* package = new py::module_(py::module_::import("numrt"));
  return *package;
}

std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

namespace {

// A numpy scalar (float32, int32, bool_, ...) by its dtype.
std::optional<Number> NumpyScalar(py::handle value) {
  // Arrays have a dtype too and must be excluded, or a whole array would be taken for a scalar.
  if (!py::hasattr(value, "dtype") || py::isinstance<py::array>(value)) return std::nullopt;
  const py::object dtype = value.attr("dtype");
  const std::string kind = py::str(dtype.attr("kind"));
  const int size = dtype.attr("itemsize").cast<int>();
  if (kind == "f" && size == 4) {
    return Number{kSingle, std::bit_cast<uint32_t>(value.attr("item")().cast<float>())};
  }
  if (kind == "f" && size == 8) return Number::OfDouble(value.attr("item")().cast<double>());
  if (kind == "b") return Number::OfLong(value.attr("item")().cast<bool>() ? -1 : 0);
  // item() gives a Python int, so the call back into ToNumber ends in its int branch and gets the
  // same 32-bit range check. A uint32 of 3000000000 therefore raises Overflow.
  if (kind == "i" || kind == "u") return ToNumber(value.attr("item")());
  return std::nullopt;
}

}  // namespace

void ImportDateTime() {
  // The macro fills a pointer that is private to this source file, and the PyDate and PyDateTime
  // checks below read through it. This must run before any of them is used.
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) throw py::error_already_set();
}

// The Python error has to be set first, because error_already_set picks up the pending error when
// it is constructed.
[[noreturn]] void ThrowTypeError(const std::string& message) {
  PyErr_SetString(PyExc_TypeError, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void ThrowValueError(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

// The exception object is built by the Python package's own _runtime_error from the list of error
// numbers and the index. It is then raised under its own type, so the package decides which class
// the caller sees.
[[noreturn]] void RaiseRuntimeErrors(const std::vector<int32_t>& errors, py::ssize_t index) {
  py::list numbers;
  for (int32_t e : errors) numbers.append(e);
  py::object exception = Package().attr("_runtime_error")(numbers, index);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

Number ToNumber(py::handle value, bool boolAsBoolean) {
  PyObject* o = value.ptr();
  // Bool is tested before int because a Python bool also passes PyLong_Check. True becomes the
  // word -1, and the cast to uint32_t leaves the upper half of the bits zero: 0x00000000FFFFFFFF.
  if (PyBool_Check(o)) {
    const int32_t word = o == Py_True ? -1 : 0;
    return boolAsBoolean ? Number{kBoolean, static_cast<uint32_t>(word)} : Number::OfLong(word);
  }
  if (PyLong_Check(o)) {
    int overflow = 0;
    // An int too big even for long long sets overflow without raising a Python error, so both
    // tests are needed. 2147483647 passes; 2147483648 raises the library's Overflow error.
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow != 0 || v < INT32_MIN || v > INT32_MAX) RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW});
    return Number::OfLong(static_cast<int32_t>(v));
  }
  if (PyFloat_Check(o)) return Number::OfDouble(PyFloat_AS_DOUBLE(o));
  if (IsSingle(o)) return {kSingle, SingleBits(o)};
  if (IsCurrency(o)) return {kCurrency, static_cast<uint64_t>(CurrencyRaw(o))};
  if (std::optional<Number> n = NumpyScalar(value)) return *n;
  ThrowTypeError("numrt takes int, float, bool, numrt.Single or numrt.Currency here, not " +
                 TypeName(value));
}

py::object FromNumber(const Number& n) {
  switch (n.type) {
    case kLong: return py::int_(n.Long());
    case kSingle: return MakeSingle(static_cast<uint32_t>(n.bits));
    case kCurrency: return MakeCurrency(static_cast<int64_t>(n.bits));
    case kBoolean: return py::bool_(n.Long() != 0);
    // Any type without a case above is read as the bits of a Double.
    default: return py::float_(std::bit_cast<double>(n.bits));
  }
}

// Type objects are compared by identity, so subclasses are not accepted: bool does not stand for
// int. Names match in any letter case.
uint32_t ResultType(py::handle type) {
  PyObject* o = type.ptr();
  if (o == reinterpret_cast<PyObject*>(&PyLong_Type)) return kLong;
  if (o == reinterpret_cast<PyObject*>(&PyFloat_Type)) return kDouble;
  if (o == reinterpret_cast<PyObject*>(SingleType())) return kSingle;
  if (o == reinterpret_cast<PyObject*>(CurrencyType())) return kCurrency;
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
// Compares the type's name, so numpy need not be imported to ask the question.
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
    // The value is now None or a datetime, so the recursion ends at once. A year such as 50 fits
    // datetime and is caught by the range check at the end of that call.
    return ToDateParts(d);
  }
  if (!PyDate_Check(o))
    ThrowTypeError("numrt takes a datetime.datetime or datetime.date here, not " + TypeName(value));
  refhost::DateParts p;
  p.year = PyDateTime_GET_YEAR(o);
  p.month = PyDateTime_GET_MONTH(o);
  p.day = PyDateTime_GET_DAY(o);
  // datetime is a subclass of date, so both passed the check above. Only a datetime has time
  // fields to read; a plain date keeps the initial time of DateParts.
  if (PyDateTime_Check(o)) {
    if (PyDateTime_DATE_GET_TZINFO(o) != Py_None) {
      // Dropping the zone would move the moment silently.
      ThrowValueError("the host's dates carry no time zone; this datetime has tzinfo " +
                      std::string(py::str(py::handle(PyDateTime_DATE_GET_TZINFO(o)))) +
                      ": convert it first, to local time in a zone with "
                      "dt.astimezone(zone).replace(tzinfo=None), or to UTC with "
                      "dt.astimezone(datetime.timezone.utc).replace(tzinfo=None)");
    }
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
  // The constructor returned a new reference, and stealing it hands over ownership without a
  // second count.
  return py::reinterpret_steal<py::object>(d);
}

std::u16string ToText(py::handle value) {
  if (!PyUnicode_Check(value.ptr()))
    ThrowTypeError("numrt takes a str here, not " + TypeName(value));
  Py_ssize_t size = 0;
  // The buffer belongs to the str object and is copied before use. Taking the size keeps embedded
  // NUL characters, and a lone surrogate makes the encoding fail, which raises.
  const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (utf8 == nullptr) throw py::error_already_set();
  return expression::FromUtf8(std::string(utf8, static_cast<size_t>(size)));
}

TextUnits::TextUnits(PyObject* text) {
  if (!PyUnicode_Check(text)) ThrowTypeError("numrt takes a str here, not " + TypeName(text));
  const Py_ssize_t n = PyUnicode_GET_LENGTH(text);
  // Short Latin-1 strings skip the UTF-8 round trip: each byte is already its UTF-16 unit, so
  // widening it is enough. view_ then points into this object's own small_ or long_, and holds
  // only while that member stays in place.
  if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND &&
      n <= static_cast<Py_ssize_t>(sizeof small_ / 2)) {
    const Py_UCS1* p = PyUnicode_1BYTE_DATA(text);
    for (Py_ssize_t i = 0; i < n; ++i) small_[i] = p[i];
    view_ = std::u16string_view(small_, static_cast<size_t>(n));
  } else {
    long_ = ToText(text);
    view_ = long_;
  }
}

bool IsDate(py::handle value) { return PyDate_Check(value.ptr()) || IsNumpyDatetime(value); }

py::str FromText(const std::u16string& text) {
  // No surrogate: the code units are the code points.
  bool plain = true;
  // The mask keeps the top five bits, which are the same for all surrogates from D800 to DFFF:
  // 0xDC12 gives 0xD800, while 0xE000 stays 0xE000.
  for (char16_t c : text) plain &= (c & 0xF800) != 0xD800;
  if (plain) {
    PyObject* s = PyUnicode_FromKindAndData(PyUnicode_2BYTE_KIND, text.data(),
                                            static_cast<Py_ssize_t>(text.size()));
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
  }
  // With -1 the decoder reads little-endian and keeps a leading U+FEFF as text instead of
  // consuming it as a byte order mark. The surrogatepass handler lets an unpaired surrogate
  // through instead of failing.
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
    // A bool fills both fields: True gives boolean true and the number Long -1. NumberOf can
    // therefore hand a Boolean cell to operations that take numbers.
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

}  // namespace numrt::python
