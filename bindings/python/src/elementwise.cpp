// Elementwise operations over scalars and arrays: the cells of an array,
// read straight from its memory for plain dtypes, each through the
// operation, into an array of the result's type.
#include <pybind11/numpy.h>

#include <cstring>

#include "runtime.h"

namespace numrt::python {

using refhost::DateParts;

// A Boolean cell is accepted because ToCell and ReadElement also fill its number, with -1 or 0.
// The reference points into the cell and is valid as long as the cell is.
const Number& NumberOf(const Cell& c, const char* what) {
  if (c.kind != Cell::Kind::kNumber && c.kind != Cell::Kind::kBoolean) {
    ThrowTypeError(std::string(what) + " takes numbers");
  }
  return c.number;
}

const std::u16string& TextOf(const Cell& c, const char* what) {
  if (c.kind != Cell::Kind::kText) ThrowTypeError(std::string(what) + " takes str");
  return c.text;
}

Cell NumberCell(const Number& n) {
  Cell c;
  c.kind = Cell::Kind::kNumber;
  c.number = n;
  return c;
}

// Only boolean is set here. Code that will read the cell through NumberOf has to fill number
// itself, as ReadElement does.
Cell BooleanCell(bool b) {
  Cell c;
  c.kind = Cell::Kind::kBoolean;
  c.boolean = b;
  return c;
}

Cell TextCell(std::u16string t) {
  Cell c;
  c.kind = Cell::Kind::kText;
  c.text = std::move(t);
  return c;
}

// An empty optional is the null date, which FromCell turns into None.
Cell DateCell(std::optional<DateParts> d) {
  Cell c;
  c.kind = Cell::Kind::kDate;
  c.date = d;
  return c;
}

namespace {

// A numpy scalar such as float32(1) is not an array, so it takes the scalar path through ToCell.
bool IsArrayLike(py::handle x) {
  return py::isinstance<py::array>(x) || PyList_Check(x.ptr()) || PyTuple_Check(x.ptr());
}

// Element i of a contiguous array of a plain dtype.
Cell ReadElement(const py::array& a, char kind, py::ssize_t size, py::ssize_t i) {
  // The offset holds only for contiguous data, which Elementwise ensures before calling. The reads
  // below go through memcpy, so they need no alignment.
  const char* p = static_cast<const char*>(a.data()) + i * size;
  if (kind == 'b') {
    bool b;
    std::memcpy(&b, p, 1);
    Cell c = BooleanCell(b);
    // True is -1 as a number, the same as ToNumber gives for a scalar bool.
    c.number = Number::OfLong(b ? -1 : 0);
    return c;
  }
  if (kind == 'f' && size == 4) {
    uint32_t bits;
    std::memcpy(&bits, p, 4);
    return NumberCell({kSingle, bits});
  }
  if (kind == 'f') {
    uint64_t bits;
    std::memcpy(&bits, p, 8);
    return NumberCell({kDouble, bits});
  }
  int64_t v = 0;
  if (kind == 'i') {
    switch (size) {
      case 1: {
        int8_t x;
        std::memcpy(&x, p, 1);
        v = x;
        break;
      }
      case 2: {
        int16_t x;
        std::memcpy(&x, p, 2);
        v = x;
        break;
      }
      case 4: {
        int32_t x;
        std::memcpy(&x, p, 4);
        v = x;
        break;
      }
      default: std::memcpy(&v, p, 8); break;
    }
  } else {
    uint64_t u = 0;
    switch (size) {
      case 1: {
        uint8_t x;
        std::memcpy(&x, p, 1);
        u = x;
        break;
      }
      case 2: {
        uint16_t x;
        std::memcpy(&x, p, 2);
        u = x;
        break;
      }
      case 4: {
        uint32_t x;
        std::memcpy(&x, p, 4);
        u = x;
        break;
      }
      default: std::memcpy(&u, p, 8); break;
    }
    // This test must come before the cast: 2^64 - 1 would turn into -1 as an int64_t and slip
    // through the signed range check below.
    if (u > static_cast<uint64_t>(INT32_MAX)) RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW}, i);
    v = static_cast<int64_t>(u);
  }
  // Without the check the narrowing would wrap, and 4294967296 would become 0. The error carries
  // the element's index.
  if (v < INT32_MIN || v > INT32_MAX) RaiseRuntimeErrors({NUMRT_ERROR_OVERFLOW}, i);
  return NumberCell(Number::OfLong(static_cast<int32_t>(v)));
}

// The output array: typed when every element has the same kind and number
// type, else an object array.
py::object BuildArray(const std::vector<Cell>& cells, const py::array& input) {
  py::module_ np = py::module_::import("numpy");
  const py::tuple shape = py::reinterpret_borrow<py::tuple>(input.attr("shape"));
  const py::ssize_t n = static_cast<py::ssize_t>(cells.size());
  // With no cells there is no type to go by, so float64 is used; the shape is kept, for example
  // (0, 3).
  if (n == 0) return np.attr("empty")(shape, "float64");
  bool same = true;
  for (const Cell& c : cells) {
    // Cells are compared with the first one, so a single Double among Longs is enough to make the
    // result an object array.
    if (c.kind != cells[0].kind ||
        (c.kind == Cell::Kind::kNumber && c.number.type != cells[0].number.type)) {
      same = false;
      break;
    }
  }
  const Cell& first = cells[0];
  // Currency has no numpy dtype, so those results go on to the object array below.
  if (same && first.kind == Cell::Kind::kNumber && first.number.type != kCurrency) {
    const uint32_t type = first.number.type;
    const char* dtype = type == kLong ? "int32" : type == kSingle ? "float32" : "float64";
    py::array out = np.attr("empty")(n, dtype);
    char* p = static_cast<char*>(out.mutable_data());
    for (py::ssize_t i = 0; i < n; ++i) {
      if (type == kDouble) {
        std::memcpy(p + 8 * i, &cells[i].number.bits, 8);
      } else {
        // Long and Single values occupy the low 32 bits, which are copied unchanged into an int32
        // or float32 element.
        const uint32_t w = static_cast<uint32_t>(cells[i].number.bits);
        std::memcpy(p + 4 * i, &w, 4);
      }
    }
    return out.attr("reshape")(shape);
  }
  if (same && first.kind == Cell::Kind::kBoolean) {
    py::array out = np.attr("empty")(n, "bool");
    bool* p = static_cast<bool*>(out.mutable_data());
    for (py::ssize_t i = 0; i < n; ++i) p[i] = cells[i].boolean;
    return out.attr("reshape")(shape);
  }
  py::array out = np.attr("empty")(n, "object");
  // The new object array holds None everywhere: replace each reference.
  PyObject** items = static_cast<PyObject**>(out.mutable_data());
  for (py::ssize_t i = 0; i < n; ++i) {
    // release() hands the new reference over to the array, which drops it when it is freed.
    PyObject* item = FromCell(cells[i]).release().ptr();
    Py_XDECREF(items[i]);
    items[i] = item;
  }
  // The cast turns None, the null date, into NaT.
  if (same && first.kind == Cell::Kind::kDate)
    return out.attr("astype")("datetime64[s]").attr("reshape")(shape);
  return out.attr("reshape")(shape);
}

}  // namespace

py::object Elementwise(Runtime& rt, py::handle x, const CellOp& op) {
  if (!IsArrayLike(x)) {
    // The input is converted before Begin, so a value of the wrong type raises before the runtime
    // is involved.
    const Cell in = ToCell(x);
    rt.Begin();
    const Cell out = op(rt, in);
    rt.Check();
    return FromCell(out);
  }
  py::module_ np = py::module_::import("numpy");
  // A list or tuple gets one common dtype from numpy here: [1, 2.5] becomes float64, and both
  // elements are then read as doubles.
  py::array a = np.attr("ascontiguousarray")(x);
  const char kind = py::str(a.dtype().attr("kind")).cast<std::string>()[0];
  const py::ssize_t size = a.itemsize();
  if (kind == 'M' || kind == 'U' || kind == 'S') a = a.attr("astype")("object");
  // kind still holds the original dtype letter, so the arrays just cast to object are marked 'O'
  // and read through ToCell.
  const char k = kind == 'M' || kind == 'U' || kind == 'S' ? 'O' : kind;
  // ReadElement knows only 4 and 8 byte floats, so other widths, such as float16, are converted to
  // float64 first.
  if (k == 'f' && size != 4 && size != 8) a = a.attr("astype")("float64");
  if (k != 'O' && k != 'b' && k != 'i' && k != 'u' && k != 'f') {
    ThrowTypeError("numrt takes arrays of numbers, bool, str or dates, not dtype " +
                   std::string(py::str(a.dtype())));
  }
  // The item size is read again because the casts above may have changed it: a float16 array had 2
  // bytes per element and now has 8.
  const py::ssize_t itemSize = a.itemsize();
  const py::ssize_t n = a.size();
  py::array flat = a.attr("reshape")(-1);
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(n));
  for (py::ssize_t i = 0; i < n; ++i) {
    const Cell in =
        k == 'O' ? ToCell(flat.attr("__getitem__")(i)) : ReadElement(flat, k, itemSize, i);
    rt.Begin();
    cells.push_back(op(rt, in));
    // i counts through the flattened array in row order, so in a (2, 3) array the element [1][0]
    // has index 3.
    rt.Check(i);
  }
  return BuildArray(cells, a);
}

}  // namespace numrt::python
