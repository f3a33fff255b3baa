// The cells of the scalar elementwise calls: one value in, one value out,
// through the operation.
#include "runtime.h"

namespace numrt::python {

using refhost::DateParts;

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

Cell DateCell(std::optional<DateParts> d) {
  Cell c;
  c.kind = Cell::Kind::kDate;
  c.date = d;
  return c;
}

py::object Elementwise(Runtime& rt, py::handle x, const CellOp& op) {
  // Arrays never come here: the array forms of the methods run on the array
  // engine (array_methods.cpp).
  const Cell in = ToCell(x);
  const auto call = rt.Begin();
  const Cell out = op(rt, in);
  rt.Check();
  return FromCell(out);
}

}  // namespace numrt::python
