/*
 * Evaluates one line of the expression language by turning its syntax tree into calls of the
 * library's slots. EvaluateLine parses the line and hands the tree to an Evaluator, whose Eval
 * recurses through the nodes down to methods that build a type word and call a slot. Each slot
 * call sits between Begin and End of the shared Session, which also holds the variables that
 * outlive a line. Host dates made on the way are collected in dates_, and values carry only bare
 * pointers to them. Failures travel as exceptions, which EvaluateLine turns into a LineResult.
 */
#include "expression/evaluator.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "expression/conversion_range.h"
#include "expression/operations.h"
#include "expression/suggestions.h"
#include "frame/error_numbers.h"
#include "frame/slot_names.h"
#include "frame/type_word.h"

namespace numrt::expression {
namespace {

using refhost::ReferenceHost;

// Long, Boolean and Single travel in the word itself, zero-extended: Long -1 gives 0xFFFFFFFF. For
// Double and Currency the word is the address of v's own bits64, so v must stay alive and unmoved
// until the slot call returns. A word taken from a temporary would dangle.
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

// The two 8-byte kinds. They decide which slot of a wide/narrow pair is recorded and how the
// result bits are read back.
bool IsWide(Kind k) { return k == Kind::kDouble || k == Kind::kCurrency; }

// The bits are taken over without conversion, so a Currency arrives as its integer scaled by
// 10000: 15000 stands for 1.5.
Value FromWide(Kind k, uint64_t bits) {
  return k == Kind::kCurrency ? Value::Currency(static_cast<int64_t>(bits)) : Value::Double(bits);
}
// For Single, r holds the float's bit pattern and not a number to convert: 0x3F800000 is 1.0.
// Every other kind passed here is read as a Long.
Value FromNarrow(Kind k, int32_t r) {
  return k == Kind::kSingle ? Value::Single(static_cast<uint32_t>(r)) : Value::Long(r);
}

// The working type of an operator for two numeric operands: the type its
// promotion mask gives the pair.
uint32_t WorkingType(uint32_t mask, Kind l, Kind r) {
  // The qualification is needed: the plain name would find this function itself and hide the one
  // in numrt.
  return numrt::WorkingType(mask, TypeCodeOf(l), TypeCodeOf(r));
}

// The narrow slot of each pair is wideSlot + 1, which WideOrNarrow relies on, so only the wide
// number is stored.
struct Operator {
  int wideSlot;
  uint32_t mask;  // the result type the host asks for by default
};

// Keys are the operator spellings found in a node's ops. The table is built on the first call and
// shared afterwards, so references into it stay valid. Integer division and mod use the same mask
// and therefore pick the same working type.
const std::map<std::string, Operator>& Operators() {
  static const std::map<std::string, Operator> ops = {
      {"+", {NUMRT_SLOT_ADD_WIDE, numrt::kAddSubtractMask}},
      {"-", {NUMRT_SLOT_SUBTRACT_WIDE, numrt::kAddSubtractMask}},
      {"*", {NUMRT_SLOT_MULTIPLY_WIDE, numrt::kMultiplyMask}},
      {"/", {NUMRT_SLOT_DIVIDE_WIDE, numrt::kDivideMask}},
      {"\\", {NUMRT_SLOT_INT_DIVIDE_WIDE, numrt::kIntegerDivideMask}},
      {"mod", {NUMRT_SLOT_MODULO_WIDE, numrt::kIntegerDivideMask}},
      {"^", {NUMRT_SLOT_POWER_WIDE, numrt::kPowerMask}},
  };
  return ops;
}

// A comparison has one slot and no wide/narrow pair, because its result is a Boolean word. Operate
// also uses this table to tell comparisons from arithmetic.
const std::map<std::string, int>& Comparisons() {
  static const std::map<std::string, int> ops = {
      {"=", NUMRT_SLOT_EQUAL},        {"<>", NUMRT_SLOT_NOT_EQUAL},
      {"<", NUMRT_SLOT_LESS_THAN},    {"<=", NUMRT_SLOT_LESS_OR_EQUAL},
      {">", NUMRT_SLOT_GREATER_THAN}, {">=", NUMRT_SLOT_GREATER_OR_EQUAL},
  };
  return ops;
}

}  // namespace

// Takes over the caller's reference to d and returns the same pointer, so a call can be wrapped
// straight into Value::Date. Null is passed through and not recorded, which keeps ReleaseObjects
// free of null checks.
NumrtHostDate* Evaluator::KeepDate(NumrtHostDate* d) {
  if (d != nullptr) dates_.push_back(d);
  return d;
}

// After this, every Value still holding one of these dates has a dangling pointer. Clearing the
// list keeps a second call from releasing them again.
void Evaluator::ReleaseObjects() {
  for (NumrtHostDate* d : dates_) d->methods->Release(d);
  dates_.clear();
}

// For operands and whole lines, where no enclosing "as" asks for a type; the used flag has no
// reader here.
Value Evaluator::Evaluate(const Node& node) {
  bool used = false;
  return Eval(node, std::nullopt, &used);
}

// The stored date pointer is only tested for null and never handed out. A fresh host date is built
// from the saved components and kept by this evaluator, so the variable does not depend on the
// lifetime of the date it was assigned from.
Value Evaluator::Recall(const Variable& v) {
  if (v.value.kind != Kind::kDate || v.value.date == nullptr) return v.value;
  return Value::Date(KeepDate(s_.host().NewDate(v.date)));
}

// wanted is the type an enclosing "as" asks for. *usedWanted tells the caller whether the
// operation already produced that type; when it stays false, as for literals, dates and arrays,
// the caller must convert the result itself.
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
      for (const NodePtr& e : n.args) {
        // Elements are stored as plain doubles, so each is converted here, from left to right.
        // True becomes -1.0, and a text or date element throws at its own column.
        a.array.push_back(
            std::bit_cast<double>(ToDouble(Evaluate(*e), e->column, "an array element").bits64));
      }
      return a;
    }
    case Node::Type::kUnary: {
      const Node& operand = *n.args[0];
      // The wanted type is not passed down: it belongs to the negation, and the operand keeps its
      // natural type.
      Value x = Evaluate(operand);
      if (x.kind == Kind::kBoolean) x = Value::Long(x.i32);
      x = Numeric(x, operand.column, "'-'");
      // Without a numeric wanted type the negation stays in the operand's own kind. A wanted Text
      // or Date is left unused, for the caller to convert afterwards.
      const Kind result = wanted && IsNumericKind(*wanted) ? *wanted : x.kind;
      *usedWanted = wanted && IsNumericKind(*wanted);
      return UnaryNumeric(NUMRT_SLOT_NEGATE_WIDE, x, result, n.column);
    }
    case Node::Type::kBinary: return EvalChain(n, wanted, usedWanted);
    case Node::Type::kCall:
      // With parentheses the name can only be an operation; without them a variable or constant of
      // that name comes first.
      return n.parenthesized ? EvalCall(n, wanted, usedWanted) : EvalName(n, wanted, usedWanted);
    case Node::Type::kAs: {
      // The first type goes to the operation just before it; the others
      // convert what it gave.
      bool used = false;
      // asKinds must hold at least one type. For "1 + 2 as Double as Text" the addition takes
      // Double and sets used, so the loop starts at 1 and converts only to Text. For a literal,
      // used stays false and the loop starts at 0 with the first type.
      Value v = Eval(*n.args[0], n.asKinds[0], &used);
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
  // ops must not be empty, and args holds one more entry than ops. The first operator decides for
  // the whole chain, since all its operators share one precedence level.
  if (n.ops[0] == "^") {
    std::vector<Value> operands;
    operands.reserve(n.args.size());
    for (const NodePtr& a : n.args) operands.push_back(Evaluate(*a));
    Value v = std::move(operands.back());
    // All operands are evaluated before the first power is computed, then folded from the right.
    // For 2 ^ 3 ^ 2, i = 1 gives 3 ^ 2 = 9 and i = 0 gives 2 ^ 9 = 512. The operation at i = 0
    // runs last, so it gets the wanted type.
    for (size_t i = count; i-- > 0;) {
      v = Operate(n, i, operands[i], v, i == 0 ? wanted : std::nullopt,
                  i == 0 ? usedWanted : &unused);
    }
    return v;
  }
  Value v = Evaluate(*n.args[0]);
  // For 10 - 4 - 3, v becomes 6 and then 3. The next operand is evaluated only after the previous
  // operation has run, so an error in 10 - 4 is met before anything in the third operand.
  for (size_t i = 0; i < count; ++i) {
    const Value r = Evaluate(*n.args[i + 1]);
    v = Operate(n, i, v, r, i + 1 == count ? wanted : std::nullopt,
                i + 1 == count ? usedWanted : &unused);
  }
  return v;
}

Value Evaluator::Operate(const Node& n, size_t i, const Value& l, const Value& r,
                         std::optional<Kind> wanted, bool* usedWanted) {
  *usedWanted = false;
  const std::string& op = n.ops[i];
  const int column = n.opColumns[i];
  // The order of these tests matters. Comparisons come first, so a date compared with anything is
  // refused by Numeric. The date cases must precede the arithmetic, which has no slot for dates.
  if (Comparisons().count(op)) return Comparison(op, l, r, column);
  if (op == "+" && (l.kind == Kind::kDate || r.kind == Kind::kDate)) return AddToDate(l, r, column);
  if (op == "-" && l.kind == Kind::kDate) return SubtractFromDate(l, r, column);
  if (op == "-" && r.kind == Kind::kDate) {
    throw ExpressionError{n.args[i + 1]->column, "a date can only be subtracted from a date"};
  }
  if (l.IsNumber() && r.IsNumber()) return Arithmetic(op, l, r, wanted, usedWanted, column);
  // Reached when at least one side is not a number. Booleans become Longs, so True + 1 is -1 + 1 =
  // 0; a text or array throws at the column of that operand, not of the operator.
  const Value lv = Numeric(l, n.args[i]->column, "'" + op + "'");
  const Value rv = Numeric(r, n.args[i + 1]->column, "'" + op + "'");
  return Arithmetic(op, lv, rv, wanted, usedWanted, column);
}

template <refhost::PairShape S, typename... Operands>
Value Evaluator::WideOrNarrow(int wideSlot, std::vector<std::string> described, uint32_t typeWord,
                              Kind result, int column, Operands... operands) {
  // The recorded slot follows the result kind, while SlotCall below is given the wide slot number
  // in both cases and the type word to go with it. result must therefore agree with the type
  // word's result field.
  const bool wide = IsWide(result);
  Session::Call c = s_.Begin(wideSlot + (wide ? 0 : 1), std::move(described), typeWord);
  const uint64_t bits = refhost::SlotCall<S>(s_.instance(), wideSlot, typeWord, operands...);
  // A narrow result occupies only the low 32 bits, so the upper half is dropped before the sign is
  // restored: 0xFFFFFFFF reads back as Long -1.
  const Value v = wide ? FromWide(result, bits)
                       : FromNarrow(result, static_cast<int32_t>(static_cast<uint32_t>(bits)));
  s_.End(c, v, column);
  return v;
}

Value Evaluator::Arithmetic(const std::string& op, const Value& l, const Value& r,
                            std::optional<Kind> wanted, bool* usedWanted, int column) {
  // op must be a key of the table; at() throws for any other spelling.
  const Operator& o = Operators().at(op);
  const bool wantNumber = wanted && IsNumericKind(*wanted);
  *usedWanted = wantNumber;
  // A numeric wanted type replaces the one from the mask, so "1 / 4 as Single" asks the division
  // itself for a Single and does not round a Double afterwards.
  const Kind result = wantNumber ? *wanted : KindOfTypeCode(WorkingType(o.mask, l.kind, r.kind));
  // Left, right and result codes go into separate bytes, the result lowest. Long + Double as
  // Double has the codes 0, 2 and 2 and gives 0x00000202.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), TypeCodeOf(result));
  return WideOrNarrow<refhost::PairShape::kBinary>(o.wideSlot, s_.Described({&l, &r}), tw, result,
                                                   column, Word(l), Word(r));
}

Value Evaluator::Comparison(const std::string& op, const Value& lIn, const Value& rIn, int column) {
  // Local copies are taken because Word may return the address of their bits, which must last
  // through the slot call.
  const Value l = lIn.IsNumber() ? lIn : Numeric(lIn, column, "'" + op + "'");
  const Value r = rIn.IsNumber() ? rIn : Numeric(rIn, column, "'" + op + "'");
  const int slot = Comparisons().at(op);
  // The result field is not read by the comparisons; the host names Boolean.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), NUMRT_TYPE_BOOLEAN);
  Session::Call c = s_.Begin(slot, s_.Described({&l, &r}), tw);
  const int32_t b = s_.Slot<NumrtCompareFn>(slot)(s_.instance(), Word(l), Word(r), tw);
  Value v = Value::Boolean(b != 0);
  v.i32 = b;  // keep the word the library returned (-1 or 0)
  s_.End(c, "Boolean " + std::to_string(b), column);
  return v;
}

// Serves both negation and conversion, whose slots take one operand. The right field of the type
// word is 0 for them: Long to Double gives 0x00000002.
Value Evaluator::UnaryNumeric(int wideSlot, const Value& x, Kind result, int column) {
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, TypeCodeOf(result));
  return WideOrNarrow<refhost::PairShape::kUnary>(wideSlot, s_.Described({&x}), tw, result, column,
                                                  Word(x));
}

// Makes no range check: an out-of-range number saturates or becomes infinite in the slot. v must
// be a number, and a value already of the target kind still goes through the slot.
Value Evaluator::Convert(const Value& v, Kind kind, int column) {
  return UnaryNumeric(NUMRT_SLOT_CONVERT_WIDE, v, kind, column);
}

// The gate for operands that must be numeric. Afterwards the kind is Long, Single, Double or
// Currency, so TypeCodeOf and Word can be applied. what begins the error message, for example "'+'
// takes a number, not a Text".
Value Evaluator::Numeric(const Value& v, int column, const std::string& what) {
  if (v.IsNumber()) return v;
  if (v.kind == Kind::kBoolean) return Value::Long(v.i32);  // the host reads True as -1
  throw ExpressionError{column, what + " takes a number, not a " + KindName(v.kind)};
}

// A Double is returned without a slot call, so it leaves no conversion in the trace.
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
  // The check has to come before Convert, which would hide the overflow by saturating.
  // 2147483647.4 still rounds to a Long, 2147483647.5 does not.
  if (!ConversionFits(n, Kind::kLong)) {
    s_.RaiseHostError(NUMRT_ERROR_OVERFLOW, column,
                      "the host's conversion to Long for " + what + " (" + Describe(n) + ")");
    // Reached only when RaiseHostError returns and does not throw; 0 then stands in for the count
    // or flag.
    return 0;
  }
  return Convert(n, Kind::kLong, column).i32;
}

// Long(x), Single(x) and Currency(x): the host language's conversions,
// which raise an overflow for a number out of the type's range before the
// conversion slot is called.  "x as Type" and Convert(x) call the slots as
// they are.
Value Evaluator::ConvertChecked(const Value& v, Kind kind, int column) {
  // Only numbers of another kind are range-checked here. Texts, dates and Booleans go straight to
  // ConvertTo.
  if (v.IsNumber() && v.kind != kind) {
    // Currency(1e15) fails here: times 10000 it is 1e19, beyond the 64-bit limit of about 9.22e18.
    // Kinds other than Long, Currency and Single always fit, so the placeholder below needs only
    // those three.
    if (!ConversionFits(v, kind)) {
      s_.RaiseHostError(NUMRT_ERROR_OVERFLOW, column,
                        std::string("the host's conversion ") + KindName(kind) + "(x) of " +
                            Describe(v) + ", out of the " + KindName(kind) + " range");
      // The placeholder when the session goes on after errors.
      return kind == Kind::kLong       ? Value::Long(0)
             : kind == Kind::kCurrency ? Value::Currency(0)
                                       : Value::Single(0);
    }
  }
  return ConvertTo(v, kind, column);
}

Value Evaluator::ConvertTo(const Value& v, Kind kind, int column) {
  // An equal kind returns unchanged, which also covers arrays and empty values. In the switch, a
  // case that finds no conversion breaks out and ends in the exception at the bottom.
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
        // The Boolean's word is already the Long (True is -1), so no slot is needed. The other
        // three targets go through the Boolean slots.
        if (kind == Kind::kLong) return Value::Long(v.i32);
        Session::Call c = s_.Begin(kind == Kind::kSingle ? NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW
                                                         : NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE);
        c.args = {Describe(v)};
        Value r;
        if (kind == Kind::kSingle) {
          r = Value::Single(static_cast<uint32_t>(
              s_.Slot<NumrtBooleanToNumberNarrowFn>(c.slot)(s_.instance(), v.i32)));
        } else {
          // Only the wide slot takes a type word, since it must learn whether to write a Double or
          // a Currency. The narrow one has a single possible result.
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
      // The host does this itself, so only a note appears in the trace: 5 becomes True, 0 becomes
      // False. The other number kinds ask the library.
      if (v.kind == Kind::kLong) {
        s_.Note("Long " + std::to_string(v.i32) + " to Boolean");
        return Value::Boolean(v.i32 != 0);
      }
      if (v.IsNumber()) return NumberToBoolean(v, column);
      break;
    case Kind::kText:
      // A Long is widened to Double before the text slot is called. Every 32-bit integer is exact
      // in a Double, so no digit is lost.
      if (v.kind == Kind::kLong)
        return NumberToText(Convert(v, Kind::kDouble, column), false, column);
      if (v.IsNumber() || v.kind == Kind::kBoolean) return NumberToText(v, false, column);
      // A null date is a legal value and reads as the zero date, here as in Render.
      if (v.kind == Kind::kDate) {
        return Value::Text(
            FromUtf8(v.date ? DateText(ReferenceHost::Parts(v.date)) : "1899-12-30 00:00:00"));
      }
      break;
    case Kind::kDate:
      // A Boolean is refused here, although NumberToDate itself would take one as a Long.
      if (v.IsNumber()) return NumberToDate(v, column);
      break;
    default: break;
  }
  std::string hint;
  if (v.kind == Kind::kText && kind == Kind::kDate) {
    // A date is written as a literal, not parsed from a text.
    const std::string t = ToUtf8(v.text);
    // The user's own text is offered as the literal, so 2024-05-01 suggests #2024-05-01#. An empty
    // text, or one that already contains '#', would make a useless suggestion and gets a sample
    // date.
    hint = "; write a date as #" +
           (t.empty() || t.find('#') != std::string::npos ? "2000-01-01" : t) + "#";
  }
  throw ExpressionError{
      column, std::string("a ") + KindName(v.kind) + " cannot become a " + KindName(kind) + hint};
}

Value Evaluator::NumberToText(const Value& v, bool padded, int column) {
  // The result field carries the padding flag here, not a type code, because the result is always
  // a text.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(v.kind), 0, padded ? 1 : 0);
  Session::Call c = s_.Begin(NUMRT_SLOT_NUMBER_TO_TEXT, s_.Described({&v}), tw);
  NumrtHostString* out = nullptr;
  s_.Slot<NumrtNumberToTextFn>(c.slot)(s_.instance(), Word(v), tw, &out);
  Value r = Value::Text(ReferenceHost::TakeText(out));
  s_.End(c, r, column);
  return r;
}

Value Evaluator::TextToNumber(const Value& v, Kind kind, int column) {
  if (v.kind != Kind::kText) throw ExpressionError{column, "TextToNumber takes a text"};
  const uint32_t tw = NUMRT_TYPEWORD(0, 0, TypeCodeOf(kind));
  // The text goes back to the host however the call ends.
  const refhost::LentText text(s_.host(), v.text);
  // text must be a named local: the pointer from get() is used during the call, and the destructor
  // runs only after WideOrNarrow has returned or thrown.
  return WideOrNarrow<refhost::PairShape::kTextToNumber>(
      NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, s_.Described({&v}), tw, kind, column, text.get());
}

Value Evaluator::DateToNumber(const Value& v, Kind kind, int column) {
  if (v.kind != Kind::kDate) throw ExpressionError{column, "DateToNumber takes a date"};
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DATE, 0, TypeCodeOf(kind));
  return WideOrNarrow<refhost::PairShape::kDateToNumber>(
      NUMRT_SLOT_DATE_TO_NUMBER_WIDE, s_.Described({&v}), tw, kind, column, v.date);
}

Value Evaluator::NumberToDate(const Value& v, int column) {
  const Value x = Numeric(v, column, "NumberToDate");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, NUMRT_TYPE_DATE);
  Session::Call c = s_.Begin(NUMRT_SLOT_NUMBER_TO_DATE, s_.Described({&x}), tw);
  NumrtHostDate* out = nullptr;
  const int32_t status = s_.Slot<NumrtNumberToDateFn>(c.slot)(s_.instance(), Word(x), tw, &out);
  // KeepDate runs before End, so the date is already recorded for release if End leaves by an
  // exception.
  Value r = Value::Date(KeepDate(out));
  // The description is built only while tracing; otherwise an empty string is passed.
  s_.End(c, s_.tracing() ? Describe(r) + " status " + Hex32(static_cast<uint32_t>(status)) : "",
         column);
  return r;
}

// Lets a date through, null included, and sends everything else to Numeric, so a Boolean counts as
// a Long.
static Value DateOperand(Evaluator& e, const Value& v, int column, const char* what) {
  if (v.kind == Kind::kDate) return v;
  return e.Numeric(v, column, what);
}

// Either operand may be the date; the type word keeps them in the order they were written, so the
// slot can tell which is which.
Value Evaluator::AddToDate(const Value& lIn, const Value& rIn, int column) {
  const Value l = DateOperand(*this, lIn, column, "AddToDate");
  const Value r = DateOperand(*this, rIn, column, "AddToDate");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(l.kind), TypeCodeOf(r.kind), NUMRT_TYPE_DATE);
  Session::Call c = s_.Begin(NUMRT_SLOT_ADD_TO_DATE, s_.Described({&l, &r}), tw);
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
  // The right operand decides the result: date minus date gives a Double, date minus number gives
  // a date.
  const bool difference = r.kind == Kind::kDate;
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DATE, TypeCodeOf(r.kind),
                                     difference ? NUMRT_TYPE_DOUBLE : NUMRT_TYPE_DATE);
  Session::Call c = s_.Begin(NUMRT_SLOT_SUBTRACT_FROM_DATE, s_.Described({&l, &r}), tw);
  NumrtDateOrDouble out;
  // Clears all 8 bytes, of which a date pointer may fill only part. If the slot writes nothing,
  // the result reads as 0.0 or as a null date.
  out.bits = 0;
  s_.Slot<NumrtSubtractFromDateFn>(c.slot)(s_.instance(), l.date, Word(r), tw, &out);
  Value v = difference ? Value::Double(out.bits) : Value::Date(KeepDate(out.date));
  s_.End(c, v, column);
  return v;
}

Value Evaluator::NumberToBoolean(const Value& v, int column) {
  const Value x = Numeric(v, column, "NumberToBoolean");
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, NUMRT_TYPE_BOOLEAN);
  Session::Call c = s_.Begin(NUMRT_SLOT_NUMBER_TO_BOOLEAN, s_.Described({&x}), tw);
  const int32_t b = s_.Slot<NumrtNumberToBooleanFn>(c.slot)(s_.instance(), Word(x), tw);
  Value r = Value::Boolean(b != 0);
  // The library's own word replaces the one Value::Boolean chose, so a later conversion to Long
  // shows exactly what the slot returned.
  r.i32 = b;
  s_.End(c, "Boolean " + std::to_string(b), column);
  return r;
}

// The caller picks the result kind and must pass a number, since v does not go through Numeric
// here.
Value Evaluator::Round(const Value& v, int32_t digits, Kind result, int column) {
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(v.kind), 0, TypeCodeOf(result));
  std::vector<std::string> described = s_.Described({&v});
  if (s_.tracing()) described.push_back("digits " + std::to_string(digits));
  return WideOrNarrow<refhost::PairShape::kRound>(NUMRT_SLOT_ROUND_WIDE, std::move(described), tw,
                                                  result, column, Word(v), digits);
}

// flags holds digits, leadingZero, parentheses and grouping, in that order, and must have all four
// entries. A null text from the slot becomes an empty value, which EvaluateLine shows as nothing.
Value Evaluator::Render(int slot, const Value& v, const int32_t flags[4], int column) {
  const Value x = Numeric(v, column, std::string(SlotOperation(slot)));
  // The result field is not read by the renderers.
  const uint32_t tw = NUMRT_TYPEWORD(TypeCodeOf(x.kind), 0, 0);
  Session::Call c = s_.Begin(
      slot,
      {Describe(x), "digits " + std::to_string(flags[0]), "leadingZero " + std::to_string(flags[1]),
       "parentheses " + std::to_string(flags[2]), "grouping " + std::to_string(flags[3])},
      tw);
  NumrtHostString* out = nullptr;
  s_.Slot<NumrtRenderFn>(slot)(s_.instance(), Word(x), flags[0], flags[1], flags[2], flags[3], tw,
                               &out);
  Value r = out == nullptr ? Value() : Value::Text(ReferenceHost::TakeText(out));
  s_.End(c, out == nullptr ? "no text" : Describe(r), column);
  return r;
}

// The comparison ignores case. Constants and operations are not in the list, so a variable named
// pi can be assigned and then hides the constant.
bool IsReservedName(const std::string& name) {
  // The grammar's words and the type names ("1 as Long", Long(x)); every
  // other name may be a variable.
  static const char* kWords[] = {"true",   "false",  "mod",      "as",      "let",  "ans", "long",
                                 "single", "double", "currency", "boolean", "text", "date"};
  const std::string n = Lower(name);
  for (const char* w : kWords) {
    if (n == w) return true;
  }
  return false;
}

// A name without an argument list: a variable, a constant (pi), or an
// operation that takes no arguments (NextRandom, now).
Value Evaluator::EvalName(const Node& n, std::optional<Kind> wanted, bool* usedWanted) {
  // Variables are stored under lower-case keys, so lookup must lower the name too. The order is
  // variable, constant, operation.
  const std::string key = Lower(n.name);
  if (const auto v = s_.variables.find(key); v != s_.variables.end()) return Recall(v->second);
  if (const Constant* c = FindConstant(key)) {
    s_.Note(std::string(c->name) + " = " + Describe(c->value));
    return c->value;
  }
  const auto& table = OperationTable();
  const auto it = table.find(key);
  // Operations whose arguments are all optional also qualify. EvalCall then sees an empty argument
  // list and accepts it.
  if (it != table.end() && it->second.minArgs == 0) return EvalCall(n, wanted, usedWanted);
  if (it != table.end()) {
    throw ExpressionError{n.column, "'" + n.name + "' is an operation: " + it->second.usage};
  }
  // ans is an ordinary variable that EvaluateLine sets, so it gets here only while no line has
  // stored one.
  if (key == "ans")
    throw ExpressionError{n.column, "'ans' has no value yet: no line has given one"};
  throw ExpressionError{n.column,
                        "unknown variable '" + n.name + "'" + Suggestion(key, table, s_.variables)};
}

Value Evaluator::EvalCall(const Node& n, std::optional<Kind> wanted, bool* usedWanted) {
  const std::string key = Lower(n.name);
  const auto& table = OperationTable();
  const auto it = table.find(key);
  if (it == table.end()) {
    // Variables are consulted only after the operation lookup has failed, so a variable sharing an
    // operation's name does not block the call.
    if (s_.variables.count(key) != 0 || FindConstant(key) != nullptr) {
      throw ExpressionError{n.column, "'" + n.name +
                                          "' is a variable: only an operation takes an "
                                          "argument list"};
    }
    throw ExpressionError{
        n.column, "unknown operation '" + n.name + "'" + Suggestion(key, table, s_.variables)};
  }
  const Operation& op = it->second;
  const int count = static_cast<int>(n.args.size());
  // The count is checked before any argument is evaluated, so a wrong call makes no slot calls and
  // creates no dates.
  if (count < op.minArgs || count > op.maxArgs) {
    std::string expect = op.minArgs == op.maxArgs
                             ? std::to_string(op.minArgs)
                             : std::to_string(op.minArgs) + " to " + std::to_string(op.maxArgs);
    throw ExpressionError{n.column, n.name + " takes " + expect + " argument" +
                                        (op.maxArgs == 1 ? "" : "s") + ", not " +
                                        std::to_string(count) + ": " + op.usage};
  }
  // The wanted type travels along, so an operation can compute in it directly and report that
  // through usedWanted.
  Args a{*this, n, {}, wanted, usedWanted};
  for (const NodePtr& arg : n.args) a.v.push_back(Evaluate(*arg));
  return op.run(a);
}

// Gives the text shown for a value. Numbers and array elements are formatted by the library's text
// slot, so rendering can itself raise an error, which is why a column is needed.
std::string Evaluator::Render(const Value& v, int column) {
  switch (v.kind) {
    case Kind::kText: return ToUtf8(v.text);
    case Kind::kEmpty: return "";
    case Kind::kDate:
      return v.date ? DateText(ReferenceHost::Parts(v.date)) : "1899-12-30 00:00:00";
    case Kind::kLong:
      return ToUtf8(NumberToText(Convert(v, Kind::kDouble, column), false, column).text);
    case Kind::kArray: {
      std::string s = "[";
      // Each element is a slot call of its own, and the separator goes before all but the first:
      // [1, 2.5].
      for (size_t i = 0; i < v.array.size(); ++i) {
        s +=
            (i ? ", " : "") + ToUtf8(NumberToText(Value::DoubleOf(v.array[i]), false, column).text);
      }
      return s + "]";
    }
    default: return ToUtf8(NumberToText(v, false, column).text);
  }
}

namespace {

// The column of the operation that gave an expression's value: a failed
// rendering of the value (2 ^ 1024 is infinite) points there.
int ResultColumn(const Node& n) {
  switch (n.type) {
    // The operation computed last gave the value. In a power chain that is the leftmost operator,
    // in any other chain the rightmost.
    case Node::Type::kBinary: return n.ops[0] == "^" ? n.opColumns.front() : n.opColumns.back();
    case Node::Type::kAs: return n.asColumns.empty() ? n.column : n.asColumns.back();
    default: return n.column;
  }
}

// Stores a value in a variable; a date by its components.
void Assign(Session& s, const std::string& name, const Value& v) {
  Variable var;
  var.value = v;
  // The components are saved because the variable does not own the date object; Recall rebuilds a
  // date from them.
  if (v.kind == Kind::kDate && v.date != nullptr) var.date = ReferenceHost::Parts(v.date);
  var.name = name;
  // The key is lower case while var.name keeps the spelling, so Total and total are one variable
  // and the later assignment replaces the earlier.
  s.variables[Lower(name)] = std::move(var);
}

}  // namespace

LineResult EvaluateLine(Session& session, const std::string& line, const LineOptions& options) {
  LineResult result;
  // Declared outside the try block so that its dates last through Assign and Render, which still
  // read v.date.
  Evaluator evaluator(session);
  try {
    Statement statement;
    if (options.assignments) {
      statement = ParseStatement(line);
    } else {
      statement.expression = ParseExpression(line);
    }
    // Tested before evaluation, so a refused assignment has no side effects from its right-hand
    // side. Without options.assignments the target stays empty and this is skipped.
    if (!statement.target.empty() && IsReservedName(statement.target)) {
      throw ExpressionError{
          statement.targetColumn,
          "'" + statement.target + "' is a name of the language and cannot be assigned"};
    }
    const Value v = evaluator.Evaluate(*statement.expression);
    if (!statement.target.empty()) {
      Assign(session, statement.target, v);
      // An assignment shows nothing and leaves ans as it was.
      return result;
    }
    // An operation without a value also leaves ans unchanged.
    if (v.kind == Kind::kEmpty) return result;
    result.status = LineResult::Status::kValue;
    result.typeName = KindName(v.kind);
    result.bits = BitPattern(v);
    // A date is a host object with no bits of its own: it is shown as it is.
    const bool showBits = options.bits && v.kind != Kind::kDate;
    // The column passed on points a failed rendering at the operation responsible, such as the ^
    // in 2 ^ 1024.
    result.shown =
        showBits ? result.bits : evaluator.Render(v, ResultColumn(*statement.expression));
    if (options.type)
      result.shown += (result.shown.empty() ? "" : " ") + std::string("as ") + result.typeName;
    // Comes last on purpose: if rendering throws, ans keeps its previous value.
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
  } catch (const Interrupted&) {
    // Type name and bits may already be filled in when the interrupt arrives, so the result starts
    // afresh.
    result = LineResult{};
    result.status = LineResult::Status::kInterrupted;
    result.message = "interrupted";
  } catch (const std::exception& e) {
    // Catches what the library code or containers throw, such as a failed allocation. No position
    // is known, so column keeps its default.
    result.status = LineResult::Status::kExpressionError;
    result.message = std::string("cannot evaluate: ") + e.what();
  }
  return result;
}

}  // namespace numrt::expression
