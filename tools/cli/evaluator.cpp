/*
 * Evaluates a parsed expression by walking its tree and running its arithmetic, conversions and
 * named operations through the slots of the numeric library. EvaluateLine parses a line and hands
 * the tree to Evaluate; operators reach Operate, named calls look up an entry in the operation
 * table, and both end in helpers that build a type word, call Begin, the slot and End in that
 * order. A type requested with "as" travels down as the wanted kind, and usedWanted tells the
 * caller whether the operation already delivered it. Variables live in the session and outlast the
 * line, while host dates are recorded in the evaluator.
 */
#include "cli/evaluator.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "frame/type_word.h"

namespace numrt::cli {
namespace {

using refhost::ReferenceHost;

// Packs a value into the one word a slot takes per operand. A Long, Boolean or Single goes in
// directly as 32 bits, so -1 travels as 0xFFFFFFFF; a Double or Currency goes as the address of
// v.bits64. The Value must therefore outlive the slot call: never pass a temporary that dies
// before it. The type word tells the slot which form it has been given.
NumrtOperandWord Word(const Value& v) {
  switch (v.kind) {
    case Kind::kLong:
    case Kind::kBoolean: return static_cast<uint32_t>(v.i32);
    case Kind::kSingle: return v.bits32;
    case Kind::kDouble:
    case Kind::kCurrency: return reinterpret_cast<NumrtOperandWord>(&v.bits64);
    case Kind::kDate: return reinterpret_cast<NumrtOperandWord>(v.date);
    default: return 0;
  }
}

// Decides between the two slot forms: these kinds have 64-bit results, written through a pointer,
// while the others come back as a 32-bit return value.
bool IsWide(Kind k) { return k == Kind::kDouble || k == Kind::kCurrency; }
// Boolean is left out on purpose: a wanted Boolean is not handed to an arithmetic slot but reached
// afterwards through ConvertTo.
bool IsNumericKind(Kind k) {
  return k == Kind::kLong || k == Kind::kSingle || k == Kind::kDouble || k == Kind::kCurrency;
}

Value FromWide(Kind k, uint64_t bits) {
  return k == Kind::kCurrency ? Value::Currency(static_cast<int64_t>(bits)) : Value::Double(bits);
}
// The returned integer is a bit pattern for a Single and a plain number for a Long; reading one as
// the other would compile and give nonsense.
Value FromNarrow(Kind k, int32_t r) {
  return k == Kind::kSingle ? Value::Single(static_cast<uint32_t>(r)) : Value::Long(r);
}

// Working types of the operators for the four numeric types (rows: left,
// columns: right), as the library's promotion tables give them.
uint32_t WorkingType(uint32_t mask, Kind l, Kind r) {
  return numrt::WorkingType(mask, TypeCodeOf(l), TypeCodeOf(r));
}

// Holds the wide slot alone, because WideOrNarrow finds the narrow one at the next number.
struct Operator {
  int wideSlot;
  const char* name;
  uint32_t mask;  // the result type the host asks for by default
};

// Keyed by the operator as the parser spells it. The named forms such as Add(a, b) pass the same
// keys to Arithmetic, so a changed key must change there too; Arithmetic looks up with at, which
// throws for an unknown one.
const std::map<std::string, Operator>& Operators() {
  static const std::map<std::string, Operator> ops = {
      {"+", {NUMRT_SLOT_ADD_WIDE, "Add", numrt::kAddSubtractMask}},
      {"-", {NUMRT_SLOT_SUBTRACT_WIDE, "Subtract", numrt::kAddSubtractMask}},
      {"*", {NUMRT_SLOT_MULTIPLY_WIDE, "Multiply", numrt::kMultiplyMask}},
      {"/", {NUMRT_SLOT_DIVIDE_WIDE, "Divide", numrt::kDivideMask}},
      {"\\", {NUMRT_SLOT_INT_DIVIDE_WIDE, "IntDivide", numrt::kIntegerDivideMask}},
      {"mod", {NUMRT_SLOT_MODULO_WIDE, "Modulo", numrt::kIntegerDivideMask}},
      {"^", {NUMRT_SLOT_POWER_WIDE, "Power", numrt::kPowerMask}},
  };
  return ops;
}

// Operate also uses the keys to recognize a comparison, so an operator added here is routed to
// Comparison without further changes.
const std::map<std::string, std::pair<int, const char*>>& Comparisons() {
  static const std::map<std::string, std::pair<int, const char*>> ops = {
      {"=", {NUMRT_SLOT_EQUAL, "Equal"}},
      {"<>", {NUMRT_SLOT_NOT_EQUAL, "NotEqual"}},
      {"<", {NUMRT_SLOT_LESS_THAN, "LessThan"}},
      {"<=", {NUMRT_SLOT_LESS_OR_EQUAL, "LessOrEqual"}},
      {">", {NUMRT_SLOT_GREATER_THAN, "GreaterThan"}},
      {">=", {NUMRT_SLOT_GREATER_OR_EQUAL, "GreaterOrEqual"}},
  };
  return ops;
}

// Takes over the string a slot delivered: the characters are copied first and the host object
// released afterwards, so the caller must not touch the pointer again. Null gives an empty text; a
// caller that must tell the two apart has to test for null before.
std::u16string TakeText(NumrtHostString* s) {
  if (s == nullptr) return u"";
  std::u16string t = ReferenceHost::Text(s);
  s->methods->Release(s);
  return t;
}

// A host cash-flow array: three words before the first Double.
class HostArray {
 public:
  // Two Doubles of room, 16 bytes, are reserved ahead of the values. The header must fit in that
  // space.
  explicit HostArray(const std::vector<double>& values) : block_(values.size() + 2) {
    if (!values.empty())
      std::memcpy(block_.data() + 2, values.data(), values.size() * sizeof(double));
    // The first header word is the last index, not the count: three values give 2 and an empty
    // array gives -1.
    NumrtHostArrayHeader h{static_cast<int32_t>(values.size()) - 1, 0, 1};
    // The header has to end exactly where the first Double begins, since the slots are handed just
    // that address and find the header by stepping back. It is copied as bytes because it starts
    // inside storage made of Doubles.
    std::memcpy(reinterpret_cast<char*>(block_.data() + 2) - sizeof h, &h, sizeof h);
  }
  // Points into block_, so it is valid as long as this object lives; keep the HostArray in a named
  // local across the slot call.
  const double* first() const { return block_.data() + 2; }

 private:
  std::vector<double> block_;
};

}  // namespace

// Records a host date so that it is released later, and returns the same pointer to allow wrapping
// a call. Null is passed through unrecorded, so ReleaseObjects can call Release without a test.
// Each date must be recorded once, or it would be released twice.
NumrtHostDate* Evaluator::KeepDate(NumrtHostDate* d) {
  if (d != nullptr) dates_.push_back(d);
  return d;
}

// Any Value that still holds one of these dates must not be read after this. Clearing the list
// makes a second call harmless.
void Evaluator::ReleaseObjects() {
  for (NumrtHostDate* d : dates_) d->methods->Release(d);
  dates_.clear();
}

// Entry for a complete expression and for operands: with no wanted kind, an inner operation picks
// its own default result type. In "(a + b) * c as Single" the addition is not asked for a Single,
// just the multiplication.
Value Evaluator::Evaluate(const Node& node) {
  bool used = false;
  return Eval(node, std::nullopt, &used);
}

// A stored date is made anew from its components, because the host object seen when it was
// assigned belonged to the evaluator of that earlier line. The old pointer in v.value is tested
// for null but never followed. Other kinds are plain copies.
Value Evaluator::Recall(const Variable& v) {
  if (v.value.kind != Kind::kDate || v.value.date == nullptr) return v.value;
  return Value::Date(KeepDate(s_.host().NewDate(v.date)));
}

// Contract with the callers: wanted is a request, and usedWanted becomes true just when the
// operation at this node delivered that kind itself. It is cleared first, so literals, dates and
// arrays need not touch it and the "as" node converts their value afterwards.
Value Evaluator::Eval(const Node& n, std::optional<Kind> wanted, bool* usedWanted) {
  *usedWanted = false;
  switch (n.type) {
    case Node::Type::kLiteral: return n.literal;
    case Node::Type::kDate:
      if (n.date.isNull) return Value::Date(nullptr);
      return Value::Date(KeepDate(s_.host().NewDate(n.date.parts)));
    case Node::Type::kArray: {
      Value a;
      a.kind = Kind::kArray;
      // Array elements become Doubles here, one by one and with their own column, so a text or a
      // nested array among them is reported at its place.
      for (const NodePtr& e : n.args) {
        a.array.push_back(
            std::bit_cast<double>(ToDouble(Evaluate(*e), e->column, "an array element").bits64));
      }
      return a;
    }
    case Node::Type::kUnary: {
      const Node& operand = *n.args[0];
      Value x = Evaluate(operand);
      if (x.kind == Kind::kBoolean) x = Value::Long(x.i32);
      x = Numeric(x, operand.column, "'-'");
      // Without a numeric "as" the negation keeps its operand's type, so a Long stays a Long. With
      // "-x as Single" the Negate slot is asked for the Single directly and no Convert call
      // follows.
      const Kind result = wanted && IsNumericKind(*wanted) ? *wanted : x.kind;
      *usedWanted = wanted && IsNumericKind(*wanted);
      return UnaryNumeric(NUMRT_SLOT_NEGATE_WIDE, "Negate", x, result, n.column);
    }
    case Node::Type::kBinary: return EvalChain(n, wanted, usedWanted);
    case Node::Type::kCall: return EvalCall(n, wanted, usedWanted);
    case Node::Type::kAs: {
      // The first type goes to the operation just before it; the others
      // convert what it gave.
      bool used = false;
      Value v = Eval(*n.args[0], n.asKinds[0], &used);
      // In "1 + 2.5 as Single" the Add slot gives the Single, used is true and the loop starts at
      // the second type. In "2.5 as Single" the literal leaves used false, so the loop starts at
      // the first type and converts. Skipping a kind that already matches avoids a needless slot
      // call.
      for (size_t i = used ? 1 : 0; i < n.asKinds.size(); ++i) {
        if (v.kind != n.asKinds[i]) v = ConvertTo(v, n.asKinds[i], n.asColumns[i]);
      }
      return v;
    }
  }
  return Value();
}

// A chain of one precedence level, in a loop: the operands from left to
// right, each operator as soon as both its operands are known (from the
// right for the power chain).  The wanted type goes to the last operation.
Value Evaluator::EvalChain(const Node& n, std::optional<Kind> wanted, bool* usedWanted) {
  bool unused = false;
  const size_t count = n.ops.size();
  // Operands are still evaluated from left to right, so calls with side effects such as NextRandom
  // keep their written order; only the powers are applied from the right. For 2 ^ 3 ^ 2 the loop
  // computes 3 ^ 2 = 9 at i = 1, then 2 ^ 9 = 512 at i = 0.
  if (n.ops[0] == "^") {
    std::vector<Value> operands;
    operands.reserve(n.args.size());
    for (const NodePtr& a : n.args) operands.push_back(Evaluate(*a));
    // The last operand is moved out and never read again: the loop starts at count - 1, the
    // operand before it.
    Value v = std::move(operands.back());
    for (size_t i = count; i-- > 0;) {
      v = Operate(n, i, operands[i], v, i == 0 ? wanted : std::nullopt,
                  i == 0 ? usedWanted : &unused);
    }
    return v;
  }
  Value v = Evaluate(*n.args[0]);
  // In 1 - 2 - 3 the first pass gives -1 and the second -4. Each right operand is evaluated just
  // before its operator runs, so an error in 1 - 2 is met before the 3 is looked at.
  for (size_t i = 0; i < count; ++i) {
    const Value r = Evaluate(*n.args[i + 1]);
    v = Operate(n, i, v, r, i + 1 == count ? wanted : std::nullopt,
                i + 1 == count ? usedWanted : &unused);
  }
  return v;
}

// Picks the operation by operator and operand kinds, and the order of the tests matters:
// comparisons come first, then dates, then numbers. Date and comparison results ignore the wanted
// kind and leave usedWanted false, so "as" converts them later.
Value Evaluator::Operate(const Node& n, size_t i, const Value& l, const Value& r,
                         std::optional<Kind> wanted, bool* usedWanted) {
  *usedWanted = false;
  const std::string& op = n.ops[i];
  const int column = n.opColumns[i];
  if (Comparisons().count(op)) return Comparison(op, l, r, column);
  if (op == "+" && (l.kind == Kind::kDate || r.kind == Kind::kDate)) return AddToDate(l, r, column);
  if (op == "-" && l.kind == Kind::kDate) return SubtractFromDate(l, r, column);
  // Reached when the left side is no date, because date minus date has already returned above. The
  // fault points at the right operand, not at the operator.
  if (op == "-" && r.kind == Kind::kDate) {
    throw ExpressionError{n.args[i + 1]->column, "a date can only be subtracted from a date"};
  }
  // A shortcut for the common case: it skips building the quoted operator text that Numeric needs
  // just for its error message. Booleans take the longer way and arrive as Long.
  if (l.IsNumber() && r.IsNumber()) return Arithmetic(op, l, r, wanted, usedWanted, column);
  const Value lv = Numeric(l, n.args[i]->column, "'" + op + "'");
  const Value rv = Numeric(r, n.args[i + 1]->column, "'" + op + "'");
  return Arithmetic(op, lv, rv, wanted, usedWanted, column);
}

// Common path of the operations that come as a wide and a narrow slot. It relies on the narrow
// slot directly following the wide one, and on Begin, slot call and End running in this order. The
// operands are forwarded unchanged and in slot order, ahead of the type word, so the WideFn and
// NarrowFn types must match what the caller passes.
template <typename WideFn, typename NarrowFn, typename... Operands>
Value Evaluator::WideOrNarrow(int wideSlot, const std::string& name,
                              std::vector<std::string> described, uint32_t typeWord, Kind result,
                              int column, Operands... operands) {
  const bool wide = IsWide(result);
  Session::Call c = s_.Begin(wideSlot + (wide ? 0 : 1), name + (wide ? "Wide" : "Narrow"),
                             std::move(described), typeWord);
  Value v;
  if (wide) {
    // Zeroed first, so the value handed to End is defined even if the slot writes nothing.
    uint64_t out = 0;
    s_.Slot<WideFn>(c.slot)(s_.instance(), operands..., typeWord, &out);
    v = FromWide(result, out);
  } else {
    v = FromNarrow(result, s_.Slot<NarrowFn>(c.slot)(s_.instance(), operands..., typeWord));
  }
  s_.End(c, v, column);
  return v;
}

// A wanted numeric kind replaces the promoted one as the result field of the type word, so the
// slot rounds once, straight to the target type. A wanted Text, Boolean or Date leaves the
// promotion in force and usedWanted false. Both operands must already be numbers.
Value Evaluator::Arithmetic(const std::string& op, const Value& l, const Value& r,
                            std::optional<Kind> wanted, bool* usedWanted, int column) {
  const Operator& o = Operators().at(op);
  const bool wantNumber = wanted && IsNumericKind(*wanted);
  *usedWanted = wantNumber;
  const Kind result = wantNumber ? *wanted : KindOfTypeCode(WorkingType(o.mask, l.kind, r.kind));
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), TypeCodeOf(result));
  return WideOrNarrow<NumrtBinaryWideFn, NumrtBinaryNarrowFn>(
      o.wideSlot, o.name, s_.Described({&l, &r}), tw, result, column, Word(l), Word(r));
}

// Booleans are compared as Longs, and texts and dates are refused by Numeric. The local copies l
// and r also keep alive the 64-bit operands that Word points at.
Value Evaluator::Comparison(const std::string& op, const Value& lIn, const Value& rIn, int column) {
  const Value l = lIn.IsNumber() ? lIn : Numeric(lIn, column, "'" + op + "'");
  const Value r = rIn.IsNumber() ? rIn : Numeric(rIn, column, "'" + op + "'");
  const auto& [slot, name] = Comparisons().at(op);
  // The result field is not read by the comparisons; the host names Boolean.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), NUMRT_TYPE_BOOLEAN);
  Session::Call c = s_.Begin(slot, name, s_.Described({&l, &r}), tw);
  const int32_t b = s_.Slot<NumrtCompareFn>(slot)(s_.instance(), Word(l), Word(r), tw);
  Value v = Value::Boolean(b != 0);
  v.i32 = b;  // keep the word the library returned (-1 or 0)
  s_.End(c, "Boolean " + std::to_string(b), column);
  return v;
}

// Builds the type word with an empty second operand field and leaves the choice of slot to
// WideOrNarrow. The caller's x must be a numeric kind, and it stays alive through the call because
// it is held by reference.
Value Evaluator::UnaryNumeric(int wideSlot, const std::string& name, const Value& x, Kind result,
                              int column) {
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, TypeCodeOf(result));
  return WideOrNarrow<NumrtUnaryWideFn, NumrtUnaryNarrowFn>(wideSlot, name, s_.Described({&x}), tw,
                                                            result, column, Word(x));
}

Value Evaluator::Convert(const Value& v, Kind kind, int column) {
  return UnaryNumeric(NUMRT_SLOT_CONVERT_WIDE, "Convert", v, kind, column);
}

// Gate for the operations that need numbers: numbers pass unchanged, a Boolean becomes a Long with
// the same word, and texts, dates, arrays and empty values throw at the given column. The what
// text opens the message, as in "'*' takes a number".
Value Evaluator::Numeric(const Value& v, int column, const std::string& what) {
  if (v.IsNumber()) return v;
  if (v.kind == Kind::kBoolean) return Value::Long(v.i32);  // the host reads True as -1
  throw ExpressionError{column, what + " takes a number, not a " + KindName(v.kind)};
}

// Doubles pass without a slot call; the other numeric kinds go through the Convert slot, which
// shows as a separate call before the operation that needed the value.
Value Evaluator::ToDouble(const Value& v, int column, const std::string& what) {
  const Value n = Numeric(v, column, what);
  if (n.kind == Kind::kDouble) return n;
  return Convert(n, Kind::kDouble, column);
}

// A count or flag where the operation takes a Long: a value that does not
// round to a Long is an overflow, as in the host language (the conversion
// slot itself saturates).
int32_t Evaluator::ToLong(const Value& v, int column, const std::string& what) {
  const Value n = Numeric(v, column, what);
  if (n.kind == Kind::kLong) return n.i32;
  bool fits = true;
  if (n.kind == Kind::kCurrency) {
    const int64_t raw = static_cast<int64_t>(n.bits64);
    // The raw value counts ten-thousandths, so these are -2147483648.5 and 2147483647.5 in that
    // scale. 2147483647.4999 has the raw value 21474836474999 and fits; one unit more does not.
    fits = raw >= -21474836485000LL && raw < 21474836475000LL;
  } else {
    const double x = n.kind == Kind::kSingle ? static_cast<double>(std::bit_cast<float>(n.bits32))
                                             : std::bit_cast<double>(n.bits64);
    // Halves round to even: -2147483648.5 still gives a Long, 2147483647.5 does not.
    fits = x >= -2147483648.5 && x < 2147483647.5;
  }
  if (!fits) {
    s_.RaiseHostError(NUMRT_ERROR_OVERFLOW, column,
                      "the host's conversion to Long for " + what + " (" + Describe(n) + ")");
    return 0;
  }
  return Convert(n, Kind::kLong, column).i32;
}

// Central conversion behind "as", the type-named functions and BooleanToNumber. Each target kind
// lists the sources it accepts; a pair that matches none breaks out of the switch to the common
// error at the end. A value already of the kind is returned before any slot is called.
Value Evaluator::ConvertTo(const Value& v, Kind kind, int column) {
  if (v.kind == kind) return v;
  switch (kind) {
    case Kind::kLong:
    case Kind::kSingle:
    case Kind::kDouble:
    case Kind::kCurrency:
      if (v.IsNumber()) return Convert(v, kind, column);
      if (v.kind == Kind::kText) return TextToNumber(v, kind, column);
      if (v.kind == Kind::kDate) return DateToNumber(v, kind, column);
      if (v.kind == Kind::kBoolean) {
        // A Boolean is stored as a Long word already, so no slot is needed and True gives -1.
        if (kind == Kind::kLong) return Value::Long(v.i32);
        Session::Call c =
            s_.Begin(kind == Kind::kSingle ? NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW
                                           : NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE,
                     kind == Kind::kSingle ? "BooleanToNumberNarrow" : "BooleanToNumberWide");
        c.args = {Describe(v)};
        Value r;
        if (kind == Kind::kSingle) {
          r = Value::Single(static_cast<uint32_t>(
              s_.Slot<NumrtBooleanToNumberNarrowFn>(c.slot)(s_.instance(), v.i32)));
        } else {
          // The wide slot needs the type word to choose between Double and Currency, whereas the
          // narrow one has a single result type and takes none.
          c.hasTypeWord = true;
          c.typeWord = NUMRT_TYPEWORD(NUMRT_TYPE_BOOLEAN, 0, TypeCodeOf(kind));
          uint64_t out = 0;
          s_.Slot<NumrtBooleanToNumberWideFn>(c.slot)(s_.instance(), v.i32, c.typeWord, &out);
          r = FromWide(kind, out);
        }
        s_.End(c, r, column);
        return r;
      }
      break;
    case Kind::kBoolean:
      // Decided here without a slot call: any nonzero Long is True. The note keeps the step
      // visible, as no Begin and End pair records it.
      if (v.kind == Kind::kLong) {
        s_.Note("Long " + std::to_string(v.i32) + " to Boolean");
        return Value::Boolean(v.i32 != 0);
      }
      if (v.IsNumber()) return NumberToBoolean(v, column);
      break;
    case Kind::kText:
      // A Long goes to text by way of a Double, which holds every 32-bit integer exactly, so no
      // digit is lost on the way.
      if (v.kind == Kind::kLong)
        return NumberToText(Convert(v, Kind::kDouble, column), false, column);
      if (v.IsNumber() || v.kind == Kind::kBoolean) return NumberToText(v, false, column);
      // A null date is a legal value here and shows as 1899-12-30 00:00:00; asking the host for
      // its parts would mean reading through the null pointer.
      if (v.kind == Kind::kDate) {
        return Value::Text(
            FromUtf8(v.date ? DateText(ReferenceHost::Parts(v.date)) : "1899-12-30 00:00:00"));
      }
      break;
    case Kind::kDate:
      if (v.IsNumber()) return NumberToDate(v, column);
      break;
    default: break;
  }
  throw ExpressionError{
      column, std::string("a ") + KindName(v.kind) + " cannot become a " + KindName(kind)};
}

Value Evaluator::NumberToText(const Value& v, bool padded, int column) {
  // This slot always gives text, so the result field of the type word carries the padding flag
  // instead of a type.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(v.kind), 0, padded ? 1 : 0);
  Session::Call c = s_.Begin(NUMRT_SLOT_NUMBER_TO_TEXT, "NumberToText", s_.Described({&v}), tw);
  NumrtHostString* out = nullptr;
  s_.Slot<NumrtNumberToTextFn>(c.slot)(s_.instance(), Word(v), tw, &out);
  // The host string is copied and released before End is called, so nothing is left behind if End
  // throws.
  Value r = Value::Text(TakeText(out));
  s_.End(c, r, column);
  return r;
}

// The operand is a host string made for this one call, with both operand fields of the type word
// left at 0. The kind must be numeric, as it selects the wide or narrow slot. The guard below
// releases the string after WideOrNarrow has finished or thrown.
Value Evaluator::TextToNumber(const Value& v, Kind kind, int column) {
  if (v.kind != Kind::kText) throw ExpressionError{column, "TextToNumber takes a text"};
  const uint32_t tw = NUMRT_TYPEWORD(0, 0, TypeCodeOf(kind));
  NumrtHostString* text = s_.host().NewString(std::u16string_view(v.text));
  // The text goes back to the host however the call ends.
  struct Release {
    NumrtHostString* s;
    ~Release() { s->methods->Release(s); }
  } release{text};
  return WideOrNarrow<NumrtTextToNumberWideFn, NumrtTextToNumberNarrowFn>(
      NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, "TextToNumber", s_.Described({&v}), tw, kind, column, text);
}

// The date goes in as its host pointer, which may be null for a null date; it is borrowed and
// stays recorded in the evaluator.
Value Evaluator::DateToNumber(const Value& v, Kind kind, int column) {
  if (v.kind != Kind::kDate) throw ExpressionError{column, "DateToNumber takes a date"};
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DATE, 0, TypeCodeOf(kind));
  return WideOrNarrow<NumrtDateToNumberWideFn, NumrtDateToNumberNarrowFn>(
      NUMRT_SLOT_DATE_TO_NUMBER_WIDE, "DateToNumber", s_.Described({&v}), tw, kind, column, v.date);
}

Value Evaluator::NumberToDate(const Value& v, int column) {
  const Value x = Numeric(v, column, "NumberToDate");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, NUMRT_TYPE_DATE);
  Session::Call c = s_.Begin(NUMRT_SLOT_NUMBER_TO_DATE, "NumberToDate", s_.Described({&x}), tw);
  NumrtHostDate* out = nullptr;
  const int32_t status = s_.Slot<NumrtNumberToDateFn>(c.slot)(s_.instance(), Word(x), tw, &out);
  // The date is recorded before End runs, so it is still released later if End throws. The status
  // appears in the trace alone, and its text is not built when tracing is off.
  Value r = Value::Date(KeepDate(out));
  s_.End(c, s_.tracing() ? Describe(r) + " status " + Hex32(static_cast<uint32_t>(status)) : "",
         column);
  return r;
}

// Lets dates through unchanged and holds everything else to the rule of Numeric, so a Boolean day
// count becomes a Long and a text is refused.
static Value DateOperand(Evaluator& e, const Value& v, int column, const char* what) {
  if (v.kind == Kind::kDate) return v;
  return e.Numeric(v, column, what);
}

// Either operand may be the date. The type word tells the slot which word is a date pointer and
// which a number, so swapping operands needs no special case here; the result is again a date.
Value Evaluator::AddToDate(const Value& lIn, const Value& rIn, int column) {
  const Value l = DateOperand(*this, lIn, column, "AddToDate");
  const Value r = DateOperand(*this, rIn, column, "AddToDate");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), NUMRT_TYPE_DATE);
  Session::Call c = s_.Begin(NUMRT_SLOT_ADD_TO_DATE, "AddToDate", s_.Described({&l, &r}), tw);
  NumrtHostDate* out = nullptr;
  const int32_t status =
      s_.Slot<NumrtAddToDateFn>(c.slot)(s_.instance(), Word(l), Word(r), tw, &out);
  Value v = Value::Date(KeepDate(out));
  s_.End(c, s_.tracing() ? Describe(v) + " status " + Hex32(static_cast<uint32_t>(status)) : "",
         column);
  return v;
}

Value Evaluator::SubtractFromDate(const Value& l, const Value& rIn, int column) {
  if (l.kind != Kind::kDate) throw ExpressionError{column, "SubtractFromDate takes a date first"};
  const Value r = DateOperand(*this, rIn, column, "SubtractFromDate");
  // The right operand decides what comes back: date minus date gives a Double, date minus number
  // gives a date. The type word and the member read from the result union below both follow this
  // flag and must stay in step.
  const bool difference = r.kind == Kind::kDate;
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DATE, TypeCodeOf(r.kind),
                                     difference ? NUMRT_TYPE_DOUBLE : NUMRT_TYPE_DATE);
  Session::Call c =
      s_.Begin(NUMRT_SLOT_SUBTRACT_FROM_DATE, "SubtractFromDate", s_.Described({&l, &r}), tw);
  NumrtDateOrDouble out;
  // Clears the whole 64-bit union, so whichever member is read afterwards starts as zero or null
  // and not as leftover stack bytes.
  out.bits = 0;
  s_.Slot<NumrtSubtractFromDateFn>(c.slot)(s_.instance(), l.date, Word(r), tw, &out);
  Value v = difference ? Value::Double(out.bits) : Value::Date(KeepDate(out.date));
  s_.End(c, v, column);
  return v;
}

Value Evaluator::NumberToBoolean(const Value& v, int column) {
  const Value x = Numeric(v, column, "NumberToBoolean");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, NUMRT_TYPE_BOOLEAN);
  Session::Call c =
      s_.Begin(NUMRT_SLOT_NUMBER_TO_BOOLEAN, "NumberToBoolean", s_.Described({&x}), tw);
  const int32_t b = s_.Slot<NumrtNumberToBooleanFn>(c.slot)(s_.instance(), Word(x), tw);
  // Value::Boolean takes a truth value; the following assignment restores the exact word the slot
  // returned, so its bits can still be shown.
  Value r = Value::Boolean(b != 0);
  r.i32 = b;
  s_.End(c, "Boolean " + std::to_string(b), column);
  return r;
}

// Digits travel as an extra argument between the operand and the type word. The caller must
// already have brought v to a type the slot accepts for this result; the "round" entry below does
// that for Long operands.
Value Evaluator::Round(const Value& v, int32_t digits, Kind result, int column) {
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(v.kind), 0, TypeCodeOf(result));
  std::vector<std::string> described = s_.Described({&v});
  if (s_.tracing()) described.push_back("digits " + std::to_string(digits));
  return WideOrNarrow<NumrtRoundWideFn, NumrtRoundNarrowFn>(
      NUMRT_SLOT_ROUND_WIDE, "Round", std::move(described), tw, result, column, Word(v), digits);
}

// The four flags go to the slot in the order digits, leading zero, parentheses, grouping, and are
// passed on without a range check; the limit on digits is applied by the table entry. The operand
// keeps its numeric type and Booleans arrive as Long.
Value Evaluator::Render(int slot, const std::string& name, const Value& v, const int32_t flags[4],
                        int column) {
  const Value x = Numeric(v, column, name);
  // The result field is not read by the renderers.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, 0);
  Session::Call c = s_.Begin(
      slot, name,
      {Describe(x), "digits " + std::to_string(flags[0]), "leadingZero " + std::to_string(flags[1]),
       "parentheses " + std::to_string(flags[2]), "grouping " + std::to_string(flags[3])},
      tw);
  NumrtHostString* out = nullptr;
  s_.Slot<NumrtRenderFn>(slot)(s_.instance(), Word(x), flags[0], flags[1], flags[2], flags[3], tw,
                               &out);
  // Null means the slot gave no text and becomes an empty Value, for which EvaluateLine shows
  // nothing. An empty host string stays a Text value, so the two cases remain distinct.
  Value r = out == nullptr ? Value() : Value::Text(TakeText(out));
  s_.End(c, out == nullptr ? "no text" : Describe(r), column);
  return r;
}

// ---------------------------------------------------------------------------
// Named operations
// ---------------------------------------------------------------------------

namespace {

// What a table entry works with: the evaluated arguments, the call node for names and columns, and
// the type request. An entry may append defaults to v, so v can be longer than call.args.
struct Args {
  Evaluator& e;
  const Node& call;
  std::vector<Value> v;
  std::optional<Kind> wanted;
  bool* usedWanted;
  // A default filled in for an omitted argument has no node of its own, so its faults are placed
  // at the call.
  int Column(size_t i) const { return i < call.args.size() ? call.args[i]->column : call.column; }
  // The wanted numeric result type, or the given default.
  Kind Result(Kind fallback) const {
    if (wanted && IsNumericKind(*wanted)) {
      *usedWanted = true;
      return *wanted;
    }
    return fallback;
  }
  Value Num(size_t i) { return e.Numeric(v[i], Column(i), call.name); }
  // The slots take Doubles by address. Each one gets its own allocation because the vector may
  // move its elements as it grows; pointers to Doubles stored directly in it would then dangle.
  // The keep vector must live until the slot has returned.
  const double* DoubleArg(size_t i, std::vector<std::unique_ptr<double>>& keep) {
    const Value d = e.ToDouble(v[i], Column(i), call.name);
    keep.push_back(std::make_unique<double>(std::bit_cast<double>(d.bits64)));
    return keep.back().get();
  }
  int32_t LongArg(size_t i) { return e.ToLong(v[i], Column(i), call.name); }
};

// The argument limits are checked by EvalCall before run is called, so run may index v up to
// minArgs - 1 freely. The usage text must begin with the full name and "(", because Suggestion
// shows the part before the bracket.
struct Operation {
  int minArgs;
  int maxArgs;
  std::string usage;
  std::function<Value(Args&)> run;
};

// Operand of the functions that compute in the operand's own type: a Long
// becomes a Double first, as the library takes no Long there.
Value OwnType(Args& a, size_t i) {
  Value x = a.Num(i);
  if (x.kind == Kind::kLong) x = a.e.Convert(x, Kind::kDouble, a.Column(i));
  return x;
}

// The ownType flag chooses the default result, the operand's type or Double. A Long is a Double by
// then, so Negate(3) gives a Double where the minus sign keeps a Long. The lambda captures the
// name as a bare pointer, so it has to be a string literal or live as long as the table.
Operation UnaryOp(int wideSlot, const char* name, bool ownType, const char* usage) {
  return {1, 1, usage, [=](Args& a) {
            Value x = OwnType(a, 0);
            const Kind result = a.Result(ownType ? x.kind : Kind::kDouble);
            return a.e.UnaryNumeric(wideSlot, name, x, result, a.call.column);
          }};
}

// The math functions take any numeric operand as it is and give a Double.
Operation MathOp(int wideSlot, const char* name) {
  return {1, 1, std::string(name) + "(x)", [=](Args& a) {
            return a.e.UnaryNumeric(wideSlot, name, a.Num(0), a.Result(Kind::kDouble),
                                    a.call.column);
          }};
}

// Shares Arithmetic with the operator signs, so Add(a, b) and a + b promote alike. Dates are
// refused by Num here; they have the separate entries AddToDate and SubtractFromDate.
Operation BinaryOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) {
            return a.e.Arithmetic(op, a.Num(0), a.Num(1), a.wanted, a.usedWanted, a.call.column);
          }};
}

Operation CompareOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) { return a.e.Comparison(op, a.v[0], a.v[1], a.call.column); }};
}

// Sends the value through ConvertTo, so Long("12") parses a text and Text(3) renders a number;
// "convert" below, in contrast, takes numbers alone.
Operation ConvertOp(Kind kind, const char* usage) {
  return {1, 1, usage, [=](Args& a) { return a.e.ConvertTo(a.v[0], kind, a.call.column); }};
}

using Annuity = NumrtAnnuityFn;

// Three required Doubles, a fourth that defaults to 0, and a Long type that defaults to 0.
// FutureValue(0.01, 12, -100) thus calls the slot with 0.01, 12, -100, 0 and type 0.
Operation AnnuityOp(int slot, const char* name, const char* usage) {
  return {3, 5, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            const double* p[4];
            for (size_t i = 0; i < 3; ++i) p[i] = a.DoubleArg(i, keep);
            const Value zero = Value::DoubleOf(0.0);
            // The default must be appended before DoubleArg(3) reads it. It also makes the size
            // exactly 4, so the type test on the next lines still tells a given fifth argument
            // from an omitted one.
            if (a.v.size() < 4) a.v.push_back(zero);
            p[3] = a.DoubleArg(3, keep);
            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
            Session& s = a.e.session();
            // Begin comes after the arguments are converted, since those conversions open and
            // close slot calls of their own and must not fall inside this one.
            Session::Call c = s.Begin(slot, name);
            for (int i = 0; i < 4; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            c.args.push_back("type " + std::to_string(type));
            double out = 0;
            s.Slot<Annuity>(slot)(s.instance(), p[0], p[1], p[2], p[3], type, &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

// The same scheme with the period as an additional required argument: five Doubles, the fifth
// defaulting to 0, and the type in sixth place. The padding runs before the loop because the loop
// reads all five.
Operation AnnuityPeriodOp(int slot, const char* name, const char* usage) {
  return {4, 6, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            if (a.v.size() < 5) a.v.push_back(Value::DoubleOf(0.0));
            const double* p[5];
            for (size_t i = 0; i < 5; ++i) p[i] = a.DoubleArg(i, keep);
            const int32_t type = a.v.size() > 5 ? a.LongArg(5) : 0;
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot, name);
            for (int i = 0; i < 5; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            c.args.push_back("type " + std::to_string(type));
            double out = 0;
            s.Slot<NumrtAnnuityPeriodFn>(slot)(s.instance(), p[0], p[1], p[2], p[3], p[4], type,
                                               &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

// Returns a reference into a.v, which appending to a.v can invalidate. The callers copy the values
// into a HostArray before they add defaults.
const std::vector<double>& ArrayArg(Args& a, size_t i) {
  if (a.v[i].kind != Kind::kArray) {
    throw ExpressionError{a.Column(i),
                          a.call.name + " takes an array of cash flows here, written [a, b, ...]"};
  }
  return a.v[i].array;
}

std::string ArrayText(const std::vector<double>& values) {
  Value v;
  v.kind = Kind::kArray;
  v.array = values;
  return Describe(v);
}

// Builds the entry for slots that take nothing but Doubles. The slot call itself is passed in,
// since the slots differ in their number of parameters. At most eight values fit in p, and minArgs
// must be at least count minus the number of defaults, or the padding would index before the first
// default.
Operation DoublesOp(int slot, const char* name, int count, const char* usage,
                    std::function<void(Session&, const double* const*, double*)> call,
                    int minArgs = -1, std::vector<double> defaults = {}) {
  return {minArgs < 0 ? count : minArgs, count, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            for (size_t i = a.v.size(); i < static_cast<size_t>(count); ++i) {
              // Defaults belong to the last parameters. With count 5 and one default, an omitted
              // fifth argument has i = 4 and picks defaults[4 - (5 - 1)], the first entry.
              a.v.push_back(Value::DoubleOf(defaults[i - (count - defaults.size())]));
            }
            const double* p[8];
            for (int i = 0; i < count; ++i) p[i] = a.DoubleArg(static_cast<size_t>(i), keep);
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot, name);
            for (int i = 0; i < count; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            double out = 0;
            call(s, p, &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

// An omitted argument yields the fallback as it is, while a given one must convert to a Long or
// fail at its own column.
int32_t FlagArg(Args& a, size_t i, int32_t fallback) {
  if (i >= a.v.size()) return fallback;
  return a.LongArg(i);
}

// Built once, on first use, and shared afterwards. The keys must be lower case because EvalCall
// and IsReservedName look names up in that form, while the names shown to a user come from the
// usage texts.
const std::map<std::string, Operation>& OperationTable() {
  static const std::map<std::string, Operation> table = [] {
    std::map<std::string, Operation> t;
    t["add"] = BinaryOp("+", "Add(a, b)");
    t["subtract"] = BinaryOp("-", "Subtract(a, b)");
    t["multiply"] = BinaryOp("*", "Multiply(a, b)");
    t["divide"] = BinaryOp("/", "Divide(a, b)");
    t["intdivide"] = BinaryOp("\\", "IntDivide(a, b)");
    t["modulo"] = BinaryOp("mod", "Modulo(a, b)");
    t["power"] = BinaryOp("^", "Power(a, b)");
    t["equal"] = CompareOp("=", "Equal(a, b)");
    t["notequal"] = CompareOp("<>", "NotEqual(a, b)");
    t["lessthan"] = CompareOp("<", "LessThan(a, b)");
    t["lessorequal"] = CompareOp("<=", "LessOrEqual(a, b)");
    t["greaterthan"] = CompareOp(">", "GreaterThan(a, b)");
    t["greaterorequal"] = CompareOp(">=", "GreaterOrEqual(a, b)");
    t["convert"] = {1, 1, "Convert(x) as Type", [](Args& a) {
                      return a.e.Convert(a.Num(0), a.Result(Kind::kDouble), a.call.column);
                    }};
    t["long"] = ConvertOp(Kind::kLong, "Long(x)");
    t["single"] = ConvertOp(Kind::kSingle, "Single(x)");
    t["double"] = ConvertOp(Kind::kDouble, "Double(x)");
    t["currency"] = ConvertOp(Kind::kCurrency, "Currency(x)");
    t["boolean"] = ConvertOp(Kind::kBoolean, "Boolean(x)");
    t["text"] = ConvertOp(Kind::kText, "Text(x)");
    t["date"] = ConvertOp(Kind::kDate, "Date(x)");
    t["texttonumber"] = {1, 1, "TextToNumber(text) [as Type]", [](Args& a) {
                           return a.e.TextToNumber(a.v[0], a.Result(Kind::kDouble), a.Column(0));
                         }};
    // The operand goes to the slot in its own type, a Long included, whereas Text(x) first turns a
    // Long into a Double. A nonzero second argument asks for padding.
    t["numbertotext"] = {
        1, 2, "NumberToText(x[, padded])", [](Args& a) {
          Value x = a.v[0];
          if (!x.IsNumber() && x.kind != Kind::kBoolean) {
            throw ExpressionError{a.Column(0), "NumberToText takes a number or a Boolean"};
          }
          const bool padded = a.v.size() > 1 && a.LongArg(1) != 0;
          return a.e.NumberToText(x, padded, a.call.column);
        }};
    // A Long such as 5 is relabelled as a Boolean with the word 5 kept, so that ConvertTo picks
    // the Boolean slot and not the numeric conversion. A Long result is refused because ConvertTo
    // would answer it without calling the slot under its name.
    t["booleantonumber"] = {
        1, 1, "BooleanToNumber(b) [as Double|Currency|Single]", [](Args& a) {
          Value b = a.v[0];
          if (b.kind == Kind::kLong) {
            // Any word is a truth value; pass it on as it is.
            b.kind = Kind::kBoolean;
          }
          if (b.kind != Kind::kBoolean) {
            throw ExpressionError{a.Column(0), "BooleanToNumber takes a Boolean"};
          }
          const Kind k = a.Result(Kind::kDouble);
          if (k == Kind::kLong)
            throw ExpressionError{a.call.column, "BooleanToNumber gives no Long"};
          return a.e.ConvertTo(b, k, a.call.column);
        }};
    t["datetonumber"] = {1, 1, "DateToNumber(date) [as Type]", [](Args& a) {
                           return a.e.DateToNumber(a.v[0], a.Result(Kind::kDouble), a.Column(0));
                         }};
    t["numbertodate"] = {1, 1, "NumberToDate(x)",
                         [](Args& a) { return a.e.NumberToDate(a.v[0], a.Column(0)); }};
    t["absolute"] = UnaryOp(NUMRT_SLOT_ABSOLUTE_WIDE, "Absolute", true, "Absolute(x)");
    t["negate"] = UnaryOp(NUMRT_SLOT_NEGATE_WIDE, "Negate", true, "Negate(x)");
    // The result defaults to Long whatever the operand's type, and the operand is passed in its
    // own type, without the step to Double that UnaryOp makes.
    t["sign"] = {1, 1, "Sign(x)", [](Args& a) {
                   const Value x = a.Num(0);
                   return a.e.UnaryNumeric(NUMRT_SLOT_SIGN_WIDE, "Sign", x, a.Result(Kind::kLong),
                                           a.call.column);
                 }};
    t["sine"] = MathOp(NUMRT_SLOT_SINE_WIDE, "Sine");
    t["cosine"] = MathOp(NUMRT_SLOT_COSINE_WIDE, "Cosine");
    t["tangent"] = MathOp(NUMRT_SLOT_TANGENT_WIDE, "Tangent");
    t["arctangent"] = MathOp(NUMRT_SLOT_ARC_TANGENT_WIDE, "ArcTangent");
    t["naturallog"] = MathOp(NUMRT_SLOT_NATURAL_LOG_WIDE, "NaturalLog");
    t["exponential"] = MathOp(NUMRT_SLOT_EXPONENTIAL_WIDE, "Exponential");
    t["squareroot"] = MathOp(NUMRT_SLOT_SQUARE_ROOT_WIDE, "SquareRoot");
    t["truncate"] = {1, 1, "Truncate(x)", [](Args& a) {
                       Value x = OwnType(a, 0);
                       const Kind k = a.Result(x.kind);
                       // OwnType never yields a Long, so k is Long just when "as Long" asked for
                       // it; the message names the form that works.
                       if (k == Kind::kLong) {
                         throw ExpressionError{
                             a.call.column,
                             "Truncate delivers Single, Double or Currency; use Long(Truncate(x))"};
                       }
                       return a.e.UnaryNumeric(NUMRT_SLOT_TRUNCATE_WIDE, "Truncate", x, k,
                                               a.call.column);
                     }};
    t["floor"] = UnaryOp(NUMRT_SLOT_FLOOR_WIDE, "Floor", true, "Floor(x)");
    // Round(7) passes a Long through and gives a Long. When a Long operand meets another result
    // type, as in "Round(7) as Double", it is converted to Double first, so the slot sees a Long
    // operand together with a Long result or not at all.
    t["round"] = {1, 2, "Round(x[, digits])", [](Args& a) {
                    Value x = a.Num(0);
                    const int32_t digits = a.v.size() > 1 ? a.LongArg(1) : 0;
                    Kind k = a.Result(x.kind);
                    if (x.kind == Kind::kLong && k != Kind::kLong)
                      x = a.e.Convert(x, Kind::kDouble, a.Column(0));
                    return a.e.Round(x, digits, k, a.call.column);
                  }};
    t["nextrandom"] = {
        0, 0, "NextRandom()", [](Args& a) {
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_NEXT_RANDOM, "NextRandom");
          Value r =
              Value::Single(static_cast<uint32_t>(s.Slot<NumrtNextRandomFn>(c.slot)(s.instance())));
          s.End(c, r, a.call.column);
          return r;
        }};
    t["seedrandomfromclock"] = {
        0, 0, "SeedRandomFromClock()", [](Args& a) {
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK, "SeedRandomFromClock");
          const uint32_t tick = s.Slot<NumrtSeedRandomFromClockFn>(c.slot)(s.instance());
          // The unsigned tick count, exactly, as a Double.
          Value r = Value::DoubleOf(static_cast<double>(tick));
          s.End(c, "tick " + std::to_string(tick), a.call.column);
          return r;
        }};
    // Returns an empty Value, so a line with just this call shows nothing and leaves ans
    // unchanged. A seed that does not round to a Long is reported as overflow by LongArg.
    t["seedrandom"] = {1, 1, "SeedRandom(seed)", [](Args& a) {
                         const int32_t seed = a.LongArg(0);
                         Session& s = a.e.session();
                         Session::Call c = s.Begin(NUMRT_SLOT_SEED_RANDOM, "SeedRandom");
                         c.args = {"Long " + std::to_string(seed)};
                         s.Slot<NumrtSeedRandomFn>(c.slot)(s.instance(), seed);
                         s.End(c, "", a.call.column);
                         return Value();
                       }};
    // Makes the three renderer entries, which differ in slot and names alone. Omitted arguments
    // become -1 for the digits and -2 for the other flags. The check on digits bounds the length
    // from above; negative values are passed on to the slot.
    const auto render = [](int slot, const char* name, const char* usage) {
      return Operation{1, 5, usage, [=](Args& a) {
                         const int32_t flags[4] = {FlagArg(a, 1, -1), FlagArg(a, 2, -2),
                                                   FlagArg(a, 3, -2), FlagArg(a, 4, -2)};
                         if (flags[0] > kMaxRenderDecimals) {
                           throw ExpressionError{
                               a.Column(1), std::string(name) + ": " + std::to_string(flags[0]) +
                                                " decimals is more than the command renders (" +
                                                std::to_string(kMaxRenderDecimals) + ")"};
                         }
                         return a.e.Render(slot, name, a.v[0], flags, a.call.column);
                       }};
    };
    t["rendernumber"] =
        render(NUMRT_SLOT_RENDER_NUMBER, "RenderNumber",
               "RenderNumber(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["rendercurrency"] =
        render(NUMRT_SLOT_RENDER_CURRENCY, "RenderCurrency",
               "RenderCurrency(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["renderpercent"] =
        render(NUMRT_SLOT_RENDER_PERCENT, "RenderPercent",
               "RenderPercent(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["numbertoboolean"] = {1, 1, "NumberToBoolean(x)",
                            [](Args& a) { return a.e.NumberToBoolean(a.v[0], a.Column(0)); }};
    t["textisnumber"] = {
        1, 1, "TextIsNumber(text)", [](Args& a) {
          if (a.v[0].kind != Kind::kText)
            throw ExpressionError{a.Column(0), "TextIsNumber takes a text"};
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_TEXT_IS_NUMBER, "TextIsNumber");
          c.args = {Describe(a.v[0])};
          NumrtHostString* text = s.host().NewString(std::u16string_view(a.v[0].text));
          const int32_t b = s.Slot<NumrtTextIsNumberFn>(c.slot)(s.instance(), text);
          // Released straight after the slot returns and before End, so the string is gone even if
          // End throws.
          text->methods->Release(text);
          Value r = Value::Boolean(b != 0);
          r.i32 = b;
          s.End(c, "Boolean " + std::to_string(b), a.call.column);
          return r;
        }};
    t["addtodate"] = {2, 2, "AddToDate(a, b)",
                      [](Args& a) { return a.e.AddToDate(a.v[0], a.v[1], a.call.column); }};
    t["subtractfromdate"] = {2, 2, "SubtractFromDate(date, x)", [](Args& a) {
                               return a.e.SubtractFromDate(a.v[0], a.v[1], a.call.column);
                             }};
    t["futurevalue"] = AnnuityOp(NUMRT_SLOT_FUTURE_VALUE, "FutureValue",
                                 "FutureValue(rate, nper, pmt[, pv[, type]])");
    t["presentvalue"] = AnnuityOp(NUMRT_SLOT_PRESENT_VALUE, "PresentValue",
                                  "PresentValue(rate, nper, pmt[, fv[, type]])");
    t["payment"] =
        AnnuityOp(NUMRT_SLOT_PAYMENT, "Payment", "Payment(rate, nper, pv[, fv[, type]])");
    t["periodcount"] = AnnuityOp(NUMRT_SLOT_PERIOD_COUNT, "PeriodCount",
                                 "PeriodCount(rate, pmt, pv[, fv[, type]])");
    t["interestpayment"] = AnnuityPeriodOp(NUMRT_SLOT_INTEREST_PAYMENT, "InterestPayment",
                                           "InterestPayment(rate, per, nper, pv[, fv[, type]])");
    t["principalpayment"] = AnnuityPeriodOp(NUMRT_SLOT_PRINCIPAL_PAYMENT, "PrincipalPayment",
                                            "PrincipalPayment(rate, per, nper, pv[, fv[, type]])");
    t["rateperperiod"] = {3, 6, "RatePerPeriod(nper, pmt, pv[, fv[, type[, estimate]]])",
                          [](Args& a) {
                            std::vector<std::unique_ptr<double>> keep;
                            if (a.v.size() < 4) a.v.push_back(Value::DoubleOf(0.0));
                            const double* p[4];
                            for (size_t i = 0; i < 4; ++i) p[i] = a.DoubleArg(i, keep);
                            // The type must be read before the padding below, which would
                            // otherwise make the size test true for an omitted argument.
                            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
                            // Fills the list up to six so that the estimate is always found at
                            // index 5. With three arguments given, the 0.0 above made it four; a
                            // Long 0 now takes the place of the type and 0.1 becomes the estimate.
                            if (a.v.size() < 6) {
                              while (a.v.size() < 5) a.v.push_back(Value::Long(0));
                              a.v.push_back(Value::DoubleOf(0.1));
                            }
                            const double* estimate = a.DoubleArg(5, keep);
                            Session& s = a.e.session();
                            Session::Call c = s.Begin(NUMRT_SLOT_RATE_PER_PERIOD, "RatePerPeriod");
                            for (int i = 0; i < 4; ++i)
                              c.args.push_back(Describe(Value::DoubleOf(*p[i])));
                            c.args.push_back("type " + std::to_string(type));
                            c.args.push_back(Describe(Value::DoubleOf(*estimate)));
                            double out = 0;
                            s.Slot<NumrtRatePerPeriodFn>(c.slot)(s.instance(), p[0], p[1], p[2],
                                                                 p[3], type, estimate, &out);
                            Value r = Value::DoubleOf(out);
                            s.End(c, r, a.call.column);
                            return r;
                          }};
    t["netpresentvalue"] = {
        2, 2, "NetPresentValue(rate, [flows])", [](Args& a) {
          std::vector<std::unique_ptr<double>> keep;
          const double* rate = a.DoubleArg(0, keep);
          // Copies the flows into the layout the slot expects; the local must stay in scope until
          // the slot has returned, because only a pointer to its first value is passed.
          const HostArray values(ArrayArg(a, 1));
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_NET_PRESENT_VALUE, "NetPresentValue");
          c.args = {Describe(Value::DoubleOf(*rate)), ArrayText(a.v[1].array)};
          double out = 0;
          s.Slot<NumrtNetPresentValueFn>(c.slot)(s.instance(), rate, values.first(), &out);
          Value r = Value::DoubleOf(out);
          s.End(c, r, a.call.column);
          return r;
        }};
    t["internalrateofreturn"] = {
        1, 2, "InternalRateOfReturn([flows][, estimate])", [](Args& a) {
          std::vector<std::unique_ptr<double>> keep;
          // The flows are copied before the default estimate is appended, as push_back may move
          // a.v and with it the array that ArrayArg refers to.
          const HostArray values(ArrayArg(a, 0));
          if (a.v.size() < 2) a.v.push_back(Value::DoubleOf(0.1));
          const double* estimate = a.DoubleArg(1, keep);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN, "InternalRateOfReturn");
          c.args = {ArrayText(a.v[0].array), Describe(Value::DoubleOf(*estimate))};
          double out = 0;
          s.Slot<NumrtInternalRateOfReturnFn>(c.slot)(s.instance(), values.first(), estimate, &out);
          Value r = Value::DoubleOf(out);
          s.End(c, r, a.call.column);
          return r;
        }};
    // Takes the flows first and both rates after them, none optional. The three conversions and
    // checks happen before Begin, so a bad rate is reported without a half-finished call of this
    // slot.
    t["modifiedinternalrateofreturn"] = {
        3, 3, "ModifiedInternalRateOfReturn([flows], financeRate, reinvestRate)", [](Args& a) {
          std::vector<std::unique_ptr<double>> keep;
          const HostArray values(ArrayArg(a, 0));
          const double* finance = a.DoubleArg(1, keep);
          const double* reinvest = a.DoubleArg(2, keep);
          Session& s = a.e.session();
          Session::Call c =
              s.Begin(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN, "ModifiedInternalRateOfReturn");
          c.args = {ArrayText(a.v[0].array), Describe(Value::DoubleOf(*finance)),
                    Describe(Value::DoubleOf(*reinvest))};
          double out = 0;
          s.Slot<NumrtModifiedInternalRateOfReturnFn>(c.slot)(s.instance(), values.first(), finance,
                                                              reinvest, &out);
          Value r = Value::DoubleOf(out);
          s.End(c, r, a.call.column);
          return r;
        }};
    // Four values are enough here: the factor is the one optional argument and defaults to 2.0.
    t["doubledecliningbalance"] =
        DoublesOp(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, "DoubleDecliningBalance", 5,
                  "DoubleDecliningBalance(cost, salvage, life, period[, factor])",
                  [](Session& s, const double* const* p, double* out) {
                    s.Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
                        s.instance(), p[0], p[1], p[2], p[3], p[4], out);
                  },
                  4, {2.0});
    t["straightlinedepreciation"] =
        DoublesOp(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, "StraightLineDepreciation", 3,
                  "StraightLineDepreciation(cost, salvage, life)",
                  [](Session& s, const double* const* p, double* out) {
                    s.Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
                        s.instance(), p[0], p[1], p[2], out);
                  });
    t["sumofyearsdepreciation"] =
        DoublesOp(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, "SumOfYearsDepreciation", 4,
                  "SumOfYearsDepreciation(cost, salvage, life, period)",
                  [](Session& s, const double* const* p, double* out) {
                    s.Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
                        s.instance(), p[0], p[1], p[2], p[3], out);
                  });
    // A text supplies its first UTF-16 unit and ignores the rest; an empty one supplies 0. A
    // number is taken as the character code itself, with a negative one reinterpreted as unsigned,
    // so -1 becomes 0xFFFFFFFF.
    t["isdigitofbase"] = {
        2, 2, "IsDigitOfBase(character, base)", [](Args& a) {
          uint32_t ch = 0;
          if (a.v[0].kind == Kind::kText) {
            ch = a.v[0].text.empty() ? 0 : a.v[0].text[0];
          } else {
            ch = static_cast<uint32_t>(a.LongArg(0));
          }
          const int32_t base = a.LongArg(1);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_IS_DIGIT_OF_BASE, "IsDigitOfBase");
          c.args = {"character " + Hex32(ch), "base " + std::to_string(base)};
          Value r = Value::Long(s.Slot<NumrtIsDigitOfBaseFn>(c.slot)(s.instance(), ch, base));
          s.End(c, r, a.call.column);
          return r;
        }};
    // Short names a person is likely to try.
    const std::pair<const char*, const char*> aliases[] = {{"abs", "absolute"},
                                                           {"neg", "negate"},
                                                           {"sgn", "sign"},
                                                           {"sin", "sine"},
                                                           {"cos", "cosine"},
                                                           {"tan", "tangent"},
                                                           {"atan", "arctangent"},
                                                           {"atn", "arctangent"},
                                                           {"ln", "naturallog"},
                                                           {"log", "naturallog"},
                                                           {"exp", "exponential"},
                                                           {"sqrt", "squareroot"},
                                                           {"trunc", "truncate"},
                                                           {"random", "nextrandom"},
                                                           {"rnd", "nextrandom"},
                                                           {"seed", "seedrandom"},
                                                           {"fv", "futurevalue"},
                                                           {"pv", "presentvalue"},
                                                           {"pmt", "payment"},
                                                           {"ipmt", "interestpayment"},
                                                           {"ppmt", "principalpayment"},
                                                           {"nper", "periodcount"},
                                                           {"rate", "rateperperiod"},
                                                           {"npv", "netpresentvalue"},
                                                           {"irr", "internalrateofreturn"},
                                                           {"mirr", "modifiedinternalrateofreturn"},
                                                           {"ddb", "doubledecliningbalance"},
                                                           {"sln", "straightlinedepreciation"},
                                                           {"syd", "sumofyearsdepreciation"},
                                                           {"str", "text"},
                                                           {"val", "texttonumber"}};
    // An alias is a full copy of its entry, so its usage text and suggestions show the long name.
    // The lookup with at throws if an alias names a missing entry, which is why this loop comes
    // after the entries.
    for (const auto& [alias, name] : aliases) t[alias] = t.at(name);
    return t;
  }();
  return table;
}

// Counts the inserted, removed or replaced characters that turn a into b, keeping one row of the
// usual table. Before row[j] is overwritten it holds the value from the row above; diagonal
// carries the one above and to the left. "sin" and "sine" are 1 apart, and an empty text is as far
// away as the other is long.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// " (did you mean Sine?)" for a name close to a known one: one edit for a
// short name, up to a third of its letters for a longer one.
std::string Suggestion(const std::string& name, const std::map<std::string, Operation>& table,
                       const std::map<std::string, Variable>& variables) {
  // One edit is allowed up to four letters, two from five and three from eight. Starting
  // bestDistance one higher lets the strict comparison below accept a match at the limit and keep
  // the first of equally close names, with operations ahead of variables.
  const size_t allowed = std::max<size_t>(1, (name.size() + 1) / 3);
  std::string best;
  size_t bestDistance = allowed + 1;
  const auto consider = [&](const std::string& known, const std::string& shown) {
    // Saves the work for very short known names: the difference in length alone exceeds the
    // allowed edits. "four" against "pv" needs at least two where one is allowed.
    if (known.size() < 3 && name.size() > known.size() + 1) return;
    const size_t d = EditDistance(name, known);
    if (d < bestDistance) {
      bestDistance = d;
      best = shown;
    }
  };
  for (const auto& [known, op] : table) consider(known, op.usage.substr(0, op.usage.find('(')));
  for (const auto& [known, v] : variables) consider(known, known);
  if (best.empty()) return " (numrt --help lists the operations)";
  return " (did you mean " + best + "?)";
}

}  // namespace

bool IsReservedName(const std::string& name) {
  static const char* kWords[] = {"true", "false", "mod", "as", "let", "ans"};
  const std::string n = Lower(name);
  for (const char* w : kWords) {
    if (n == w) return true;
  }
  return OperationTable().count(n) != 0;
}

Value Evaluator::EvalCall(const Node& n, std::optional<Kind> wanted, bool* usedWanted) {
  const std::string key = Lower(n.name);
  // A bare name is looked up among the variables first, a name with brackets never is. After rate
  // = 0.05, "rate" gives 0.05 while "rate(48, -250, 10000)" still calls the operation. A bare name
  // without a variable falls through to the table, so NextRandom works without brackets.
  if (!n.parenthesized) {
    const auto v = s_.variables.find(key);
    if (v != s_.variables.end()) return Recall(v->second);
  }
  const auto& table = OperationTable();
  const auto it = table.find(key);
  if (it == table.end()) {
    // Without a stored result "ans" is not found above, and this message is more useful than a
    // list of similar names.
    if (key == "ans")
      throw ExpressionError{n.column, "'ans' has no value yet: no line has given one"};
    throw ExpressionError{n.column,
                          "unknown name '" + n.name + "'" + Suggestion(key, table, s_.variables)};
  }
  const Operation& op = it->second;
  const int count = static_cast<int>(n.args.size());
  // The count is checked before any argument is evaluated, so a call with too many or too few
  // arguments causes no slot calls for them.
  if (count < op.minArgs || count > op.maxArgs) {
    std::string expect = op.minArgs == op.maxArgs
                             ? std::to_string(op.minArgs)
                             : std::to_string(op.minArgs) + " to " + std::to_string(op.maxArgs);
    throw ExpressionError{n.column, n.name + " takes " + expect + " argument" +
                                        (op.maxArgs == 1 ? "" : "s") + ", not " +
                                        std::to_string(count) + ": " + op.usage};
  }
  Args a{*this, n, {}, wanted, usedWanted};
  // Arguments are evaluated from left to right and without the wanted kind, which concerns the
  // result of the call and is left to the entry's own Result.
  for (const NodePtr& arg : n.args) a.v.push_back(Evaluate(*arg));
  return op.run(a);
}

// Turns a final value into display text by running numbers through the library's own NumberToText
// slot, so what is shown follows the same rules as Text(x). These are real slot calls that may
// fail; they use column 0 because no place in the line belongs to them.
std::string Evaluator::Render(const Value& v) {
  switch (v.kind) {
    case Kind::kText: return ToUtf8(v.text);
    case Kind::kEmpty: return "";
    case Kind::kDate:
      return v.date ? DateText(ReferenceHost::Parts(v.date)) : "1899-12-30 00:00:00";
    case Kind::kLong: return ToUtf8(NumberToText(Convert(v, Kind::kDouble, 0), false, 0).text);
    case Kind::kArray: {
      std::string s = "[";
      for (size_t i = 0; i < v.array.size(); ++i) {
        s += (i ? ", " : "") + ToUtf8(NumberToText(Value::DoubleOf(v.array[i]), false, 0).text);
      }
      return s + "]";
    }
    default: return ToUtf8(NumberToText(v, false, 0).text);
  }
}

namespace {

// Stores a value in a variable; a date by its components.
void Assign(Session& s, const std::string& name, const Value& v) {
  Variable var;
  var.value = v;
  if (v.kind == Kind::kDate && v.date != nullptr) var.date = ReferenceHost::Parts(v.date);
  s.variables[Lower(name)] = std::move(var);
}

}  // namespace

LineResult EvaluateLine(Session& session, const std::string& line, const LineOptions& options) {
  LineResult result;
  // Declared outside the try block so that the dates it has recorded are still held while Render
  // and Assign read them.
  Evaluator evaluator(session);
  try {
    Statement statement;
    if (options.assignments) {
      statement = ParseStatement(line);
    } else {
      statement.expression = ParseExpression(line);
    }
    if (!statement.target.empty() && IsReservedName(statement.target)) {
      throw ExpressionError{
          statement.targetColumn,
          "'" + statement.target + "' is a name of the language and cannot be assigned"};
    }
    const Value v = evaluator.Evaluate(*statement.expression);
    // An assignment stores the value and returns with the default status, so nothing is shown and
    // ans keeps its previous value.
    if (!statement.target.empty()) {
      Assign(session, statement.target, v);
      return result;
    }
    if (v.kind == Kind::kEmpty) return result;
    result.status = LineResult::Status::kValue;
    result.typeName = KindName(v.kind);
    result.bits = BitPattern(v);
    // A date is a host object with no bits of its own: it is shown as it is.
    const bool showBits = options.bits && v.kind != Kind::kDate;
    result.shown = showBits ? result.bits : evaluator.Render(v);
    if (options.type)
      result.shown += (result.shown.empty() ? "" : " ") + std::string("as ") + result.typeName;
    // Stored last, after rendering: if Render throws, the line ends as an error and ans still
    // holds the earlier result. Results reach ans by this call, without passing the check on
    // assignment targets above.
    Assign(session, "ans", v);
  } catch (const ExpressionError& e) {
    result.status = LineResult::Status::kExpressionError;
    result.column = e.column;
    result.message = e.message;
  } catch (const RuntimeError& e) {
    result.status = LineResult::Status::kRuntimeError;
    result.error = e.number;
    result.column = e.column;
    result.message = "error " + std::to_string(e.number) + ": " + ErrorDescription(e.number) +
                     " in " + e.context;
  } catch (const std::exception& e) {
    result.status = LineResult::Status::kExpressionError;
    result.message = std::string("cannot evaluate: ") + e.what();
  }
  return result;
}

}  // namespace numrt::cli
