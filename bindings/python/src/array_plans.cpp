// The plans of the array methods: for a method's name and its operands'
// layouts, the slot, the TypeWord and the result type a scalar call of the
// same operand types uses, and the layout its result is stored in.
#include <string_view>

#include "array_engine.h"

namespace numrt::python::arrays {

namespace {

// Each table below pairs a Python method name with a slot. UnaryPlan reads wideSlot from whichever
// table matches, including the render table, whose slots carry no wide suffix.
struct NamedSlot {
  const char* name;
  int wideSlot;
};
// The functions that compute in Double by default (an int operand as it is).
constexpr NamedSlot kMathSlots[] = {
    {"sin", NUMRT_SLOT_SINE_WIDE},         {"cos", NUMRT_SLOT_COSINE_WIDE},
    {"tan", NUMRT_SLOT_TANGENT_WIDE},      {"atan", NUMRT_SLOT_ARC_TANGENT_WIDE},
    {"log", NUMRT_SLOT_NATURAL_LOG_WIDE},  {"exp", NUMRT_SLOT_EXPONENTIAL_WIDE},
    {"sqrt", NUMRT_SLOT_SQUARE_ROOT_WIDE},
};
// The functions that compute in their operand's own type (an int through its
// float).
constexpr NamedSlot kOwnTypeSlots[] = {
    {"abs", NUMRT_SLOT_ABSOLUTE_WIDE},
    {"negate", NUMRT_SLOT_NEGATE_WIDE},
    {"floor", NUMRT_SLOT_FLOOR_WIDE},
    {"truncate", NUMRT_SLOT_TRUNCATE_WIDE},
};
// The renderers give text instead of a number, so UnaryPlan passes 0 as their result type and sets
// the stored kind itself.
constexpr NamedSlot kRenderSlots[] = {
    {"render_number", NUMRT_SLOT_RENDER_NUMBER},
    {"render_currency", NUMRT_SLOT_RENDER_CURRENCY},
    {"render_percent", NUMRT_SLOT_RENDER_PERCENT},
};

// A linear search that compares the names' characters, not their pointers. A miss gives nullptr,
// which lets the else-if chain in UnaryPlan go on to its next test.
template <size_t N>
const NamedSlot* Find(const NamedSlot (&table)[N], std::string_view name) {
  for (const NamedSlot& s : table)
    if (name == s.name) return &s;
  return nullptr;
}

}  // namespace

// ticksPerSecond is written only for the "date:" form and otherwise keeps the caller's value. For
// example, "date:1000" gives kDate with 1000 ticks per second.
Kind ParseKind(std::string_view s, int64_t& ticksPerSecond) {
  if (s == "bool") return Kind::kBool;
  if (s == "long") return Kind::kLong;
  if (s == "long64") return Kind::kLong64;
  if (s == "single") return Kind::kSingle;
  if (s == "double") return Kind::kDouble;
  if (s == "currency") return Kind::kCurrency;
  if (s == "text") return Kind::kText;
  if (s == "objectdate") return Kind::kObjectDate;
  if (s.substr(0, 5) == "date:") {
    ticksPerSecond = std::stoll(std::string(s.substr(5)));
    return Kind::kDate;
  }
  ThrowValueError("no such array kind: " + std::string(s));
}

// Not a full inverse of ParseKind: a date loses its tick rate, and a kind without a case of its
// own is named "double".
const char* KindName(Kind k) {
  switch (k) {
    case Kind::kBool: return "bool";
    case Kind::kLong: return "long";
    case Kind::kSingle: return "single";
    case Kind::kCurrency: return "currency";
    case Kind::kText: return "text";
    case Kind::kDate: return "date";
    default: return "double";
  }
}

ErrorPolicy ParsePolicy(const std::string& s) {
  if (s == "raise") return ErrorPolicy::kRaise;
  if (s == "coerce") return ErrorPolicy::kCoerce;
  if (s == "mask") return ErrorPolicy::kMask;
  ThrowValueError("errors is 'raise', 'coerce' or 'mask', not '" + s + "'");
}

namespace {

// A missing key and an explicit None both give nullopt, so each caller supplies its method's
// default through value_or.
std::optional<uint32_t> Wanted(const py::dict& o, const char* key = "result") {
  return o.contains(key) ? OptionalResultType(o[key]) : std::nullopt;
}

int32_t Int(const py::dict& o, const char* key, int32_t otherwise) {
  return o.contains(key) && !o[key].is_none() ? o[key].cast<int32_t>() : otherwise;
}

// The renderers' flags: None the slot's default, a bool off or on, an int as it is.
int32_t Flag(const py::dict& o, const char* key) {
  if (!o.contains(key)) return NUMRT_FLAG_DEFAULT;
  const py::handle v = o[key];
  if (v.is_none()) return NUMRT_FLAG_DEFAULT;
  // The bool test must come before the cast: Python's bool is a subclass of int, so True would
  // otherwise arrive as 1 instead of the -1 used here for on.
  if (PyBool_Check(v.ptr())) return v.ptr() == Py_True ? -1 : 0;
  return v.cast<int32_t>();
}

void NeedNumbers(Kind in, const std::string& name) {
  if (IsObjectKind(in) || in == Kind::kDate) ThrowTypeError(name + " takes numbers");
}

}  // namespace

// The tests run in a fixed order: the methods that take text or dates come first, then NeedNumbers
// turns those kinds away for all the rest.
Plan UnaryPlan(const std::string& name, Kind in, const py::dict& o) {
  Plan p;
  p.in[0] = in;
  const uint32_t t = LibraryType(in);
  // Sets the slot, types, stored kind and type word together so that they agree. Branches whose
  // output is text or a date overwrite p.out afterwards, so those assignments must stay after the
  // call.
  const auto finish = [&p](Op op, int slot, uint32_t operand, uint32_t result) {
    p.op = op;
    p.slot = slot;
    p.operandType[0] = operand;
    p.result = result;
    p.out = StoredKind(result);
    p.typeWord = NUMRT_TYPEWORD(operand, 0, result);
  };
  if (name == "parse" || name == "text_is_number") {
    if (in != Kind::kText) ThrowTypeError(name + " takes str");
    if (name == "parse") {
      const uint32_t result = Wanted(o).value_or(kDouble);
      finish(Op::kParse, 0, 0, result);
    } else {
      finish(Op::kTextIsNumber, 0, 0, kBoolean);
    }
    return p;
  }
  if (name == "date_to_number") {
    if (in != Kind::kDate && in != Kind::kObjectDate)
      ThrowTypeError("date_to_number takes datetime");
    finish(Op::kDateToNumber, 0, kDateObject, Wanted(o).value_or(kDouble));
    return p;
  }
  NeedNumbers(in, name);
  if (name == "convert") {
    const uint32_t to = ResultType(o["to"]);
    // Converting to the operand's own type becomes a plain copy, though the slot and type word are
    // filled in all the same.
    finish(t == to ? Op::kCopy : Op::kUnary, NUMRT_SLOT_CONVERT_WIDE, t, to);
  } else if (name == "round") {
    const uint32_t result = Wanted(o).value_or(t);
    // Rounding a Long to a Long stays in Long, which is also the default. Only another result type
    // sends the operand through Double: a long column with result=float gets operand type kDouble
    // and result kDouble.
    p.longViaDouble = t == kLong && result != kLong;
    finish(Op::kRound, 0, p.longViaDouble ? kDouble : t, result);
    p.digits = Int(o, "digits", 0);
  } else if (const NamedSlot* m = Find(kMathSlots, name)) {
    finish(Op::kUnary, m->wideSlot, t, Wanted(o).value_or(kDouble));
  } else if (const NamedSlot* s = Find(kOwnTypeSlots, name)) {
    // A Long goes through Double here whatever result is asked for, so abs of a long column gives
    // doubles by default, and with result=int the operand type is still kDouble.
    p.longViaDouble = t == kLong;
    const uint32_t own = p.longViaDouble ? kDouble : t;
    finish(Op::kUnary, s->wideSlot, own, Wanted(o).value_or(own));
  } else if (name == "sign") {
    finish(Op::kUnary, NUMRT_SLOT_SIGN_WIDE, t, Wanted(o).value_or(kLong));
  } else if (name == "to_bool") {
    finish(Op::kToBoolean, 0, t, kBoolean);
  } else if (name == "from_bool") {
    const uint32_t result = Wanted(o).value_or(kDouble);
    if (result == kLong) ThrowTypeError("from_bool gives numrt.Single, float or numrt.Currency");
    // The operand type is kBoolean whatever numeric kind came in; p.in[0] still records the real
    // storage.
    finish(Op::kFromBoolean, 0, kBoolean, result);
  } else if (name == "to_text") {
    const bool padded = o.contains("padded") && py::bool_(o["padded"]);
    // The result field carries the padded choice as 1 or 0 here, not a type, so the stored kind
    // derived from it has no meaning and is replaced on the next line.
    finish(Op::kNumberToText, 0, t, padded ? 1 : 0);
    p.out = Kind::kText;
  } else if (const NamedSlot* r = Find(kRenderSlots, name)) {
    finish(Op::kRender, r->wideSlot, t, 0);
    p.out = Kind::kText;
    // The order of the flags is fixed: digits, leading zero, parentheses, grouping. Digits left
    // out or None becomes -1, unlike round, where it becomes 0.
    p.flags[0] = Int(o, "digits", -1);
    p.flags[1] = Flag(o, "leading_zero");
    p.flags[2] = Flag(o, "parentheses");
    p.flags[3] = Flag(o, "grouping");
  } else if (name == "number_to_date") {
    finish(Op::kNumberToDate, 0, t, kDateObject);
    p.out = Kind::kDate;
  } else {
    ThrowValueError("no array form of " + name);
  }
  return p;
}

namespace {

// add_to_date and subtract_from_date: each operand a date or a number, as
// the scalar methods take them; the result a date, or the days between two
// dates.
Plan DatePlan(const std::string& name, Kind a, Kind b) {
  // Only text is refused here, so add_to_date accepts a date and a number in either order, and
  // also two numbers.
  const auto need = [&name](Kind k) {
    if (k == Kind::kText) ThrowTypeError(name + " takes datetime and numbers");
  };
  need(a);
  need(b);
  Plan p;
  p.in[0] = a;
  p.in[1] = b;
  p.out = Kind::kDate;
  p.result = kDateObject;
  if (name == "add_to_date") {
    p.op = Op::kAddToDate;
    return p;
  }
  if (!IsDateKind(a)) ThrowTypeError("subtract_from_date takes a datetime first");
  p.op = Op::kSubtractFromDate;
  // A date less a date gives a Double count of days, while a date less a number keeps the date
  // result set above.
  if (IsDateKind(b)) {
    p.result = kDouble;
    p.out = Kind::kDouble;
  }
  return p;
}

}  // namespace

Plan BinaryPlan(const std::string& name, Kind a, Kind b, const py::dict& o) {
  // Must come before NeedNumbers, which would refuse the date operands. The options are not passed
  // on, so a requested result type has no effect on these two methods.
  if (name == "add_to_date" || name == "subtract_from_date") return DatePlan(name, a, b);
  NeedNumbers(a, name);
  NeedNumbers(b, name);
  Plan p;
  p.in[0] = a;
  p.in[1] = b;
  p.operandType[0] = LibraryType(a);
  p.operandType[1] = LibraryType(b);
  for (const OperatorSlot& op : kOperators) {
    if (name != op.method) continue;
    p.op = Op::kBinary;
    p.slot = op.wideSlot;
    // A requested result type wins over the operator's default, but value_or evaluates
    // DefaultResult in either case.
    p.result = Wanted(o).value_or(DefaultResult(op.mask, p.operandType[0], p.operandType[1]));
    p.out = StoredKind(p.result);
    p.typeWord = NUMRT_TYPEWORD(p.operandType[0], p.operandType[1], p.result);
    return p;
  }
  for (const ComparisonSlot& cmp : kComparisons) {
    if (name != cmp.method) continue;
    p.op = Op::kCompare;
    p.slot = cmp.slot;
    p.result = kBoolean;
    p.out = Kind::kBool;
    // The comparisons do not read the result field; a host names Boolean.
    p.typeWord = NUMRT_TYPEWORD(p.operandType[0], p.operandType[1], kBoolean);
    return p;
  }
  ThrowValueError("no array form of " + name);
}

}  // namespace numrt::python::arrays
