/*
 * Binds the operation names a line can call to the code that runs them, and holds their help, the
 * short names and the named constants. The builder functions at the top turn a slot number or an
 * operator into an Operation: the least and greatest argument count, a usage text and a lambda
 * over Args. OperationTable() runs them once, attaches the help from kDocs and then copies entries
 * under the short names. When called, a lambda reads its arguments first, then hands the work to
 * an Evaluator method or calls the slot itself between Session::Begin and Session::End. An
 * argument that cannot be read therefore throws before a call is begun.
 */
#include "expression/operations.h"

#include "expression/host_clock.h"
#include "frame/slot_names.h"
#include "frame/type_word.h"
#include "numrt/host_array.h"

namespace numrt::expression {
namespace {

using refhost::HostArray;

// Operand of the functions that compute in the operand's own type: a Long
// becomes a Double first, as the library takes no Long there.
Value OwnType(Args& a, size_t i) {
  // Num is asked first, so the conversion below sees a numeric kind. Single, Double and Currency
  // pass through unchanged; only a Long is replaced.
  Value x = a.Num(i);
  // The argument's own column goes to Convert, so that an error in this hidden step points at the
  // operand and not at the operation's name.
  if (x.kind == Kind::kLong) x = a.e.Convert(x, Kind::kDouble, a.Column(i));
  return x;
}

// For operations with a wide and a narrow slot. With ownType the fallback result is x's kind after
// OwnType, so Absolute(-2) converts the Long to a Double and gives a Double, while Absolute(-2.5@)
// stays a Currency. Only the wide slot is named here; UnaryNumeric gets the result kind as well,
// and that kind decides between the two forms.
Operation UnaryOp(int wideSlot, bool ownType, const char* usage) {
  return {1, 1, usage, [=](Args& a) {
            Value x = OwnType(a, 0);
            const Kind result = a.Result(ownType ? x.kind : Kind::kDouble);
            return a.e.UnaryNumeric(wideSlot, x, result, a.call.column);
          }};
}

// The math functions take any numeric operand as it is and give a Double.
Operation MathOp(int wideSlot) {
  // The usage text is put together from the slot's name while the table is built, so a new math
  // function needs only its slot here. Unlike UnaryOp, the operand goes through Num alone, and a
  // Long reaches UnaryNumeric as a Long.
  return {1, 1, std::string(SlotOperation(wideSlot)) + "(x)", [=](Args& a) {
            return a.e.UnaryNumeric(wideSlot, a.Num(0), a.Result(Kind::kDouble), a.call.column);
          }};
}

// Add(a, b) and a + b share Evaluator::Arithmetic, so the two spellings cannot drift apart in
// their typing rules. The operator is captured as a pointer and read at every call, so pass a
// string literal or something else that lives as long as the table.
Operation BinaryOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) {
            // The wanted kind and its "used" flag go on untouched instead of being settled by
            // a.Result, because the working type depends on both operands and is chosen inside
            // Arithmetic.
            return a.e.Arithmetic(op, a.Num(0), a.Num(1), a.wanted, a.usedWanted, a.call.column);
          }};
}

// The operands are passed as they stand, without Num, so a text or a date reaches Comparison with
// its kind intact and Comparison decides which pairs it takes. No wanted kind is passed on either.
Operation CompareOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) { return a.e.Comparison(op, a.v[0], a.v[1], a.call.column); }};
}

// The target kind is fixed by the operation's name, so an "as Type" is not consulted here. The
// operand may be of any kind; ConvertTo sorts out which conversion fits.
Operation ConvertOp(Kind kind, const char* usage) {
  return {1, 1, usage, [=](Args& a) { return a.e.ConvertTo(a.v[0], kind, a.call.column); }};
}

// Long(x), Single(x), Currency(x): a number out of the type's range raises
// an overflow, as the host language's conversions do.
Operation CheckedConvertOp(Kind kind, const char* usage) {
  // Differs from ConvertOp only in calling ConvertChecked. A new conversion to a type with a
  // narrower range than Double belongs here, or a value that does not fit would not raise the
  // overflow.
  return {1, 1, usage, [=](Args& a) { return a.e.ConvertChecked(a.v[0], kind, a.call.column); }};
}

// now() and today(): the host's clock, read by the command as a host does;
// no slot is called.
Operation ClockOp(bool dateOnly, const char* usage) {
  return {0, 0, usage, [=](Args& a) {
            Session& s = a.e.session();
            // A clock set in the session takes the place of the machine's, which makes the result
            // repeatable. The clock is read once, so the date and the note below describe the same
            // moment.
            refhost::DateParts p = s.clock ? s.clock() : LocalNow();
            if (dateOnly) p.hour = p.minute = p.second = 0;
            // The date is a host object and not a plain number: KeepDate puts it in the
            // evaluator's care, and ReleaseObjects lets it go. The Value made from it must not be
            // used after that without a fresh date, which is what Evaluator::Recall provides for
            // variables.
            NumrtHostDate* d = a.e.KeepDate(s.host().NewDate(p));
            if (d == nullptr) {
              throw ExpressionError{a.call.column, "the host could not create the date"};
            }
            const Value v = Value::Date(d);
            s.Note(std::string(dateOnly ? "today" : "now") + ": the host's clock, " + DateText(p));
            return v;
          }};
}

using Annuity = NumrtAnnuityFn;

// Shared by the four annuity slots with one signature: four doubles by pointer, the payment type
// by value and the result through an out pointer. The builder does not know what the doubles mean;
// the usage text alone tells, as the second is nper for FutureValue but pmt for PeriodCount.
// Arguments 4 and 5 may be left out.
Operation AnnuityOp(int slot, const char* usage) {
  return {3, 5, usage, [=](Args& a) {
            // The slot takes pointers, so the doubles must live until it returns. They are owned
            // one by one through unique_ptr: when the vector grows, the owners move but the
            // doubles stay where they are, and the pointers already in p remain good.
            std::vector<std::unique_ptr<double>> keep;
            const double* p[4];
            for (size_t i = 0; i < 3; ++i) p[i] = a.DoubleArg(i, keep);
            const Value zero = Value::DoubleOf(0.0);
            // Fills in the fourth argument, so that index 3 exists before DoubleArg reads it.
            // FutureValue(0.04, 10, -1000) arrives with three values, gets 0.0 as the fourth and,
            // with the size now 4, takes type 0 below.
            if (a.v.size() < 4) a.v.push_back(zero);
            p[3] = a.DoubleArg(3, keep);
            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot);
            // The call is described from the doubles that are really passed and not from the
            // operands as written, so a Long 10 appears in the record as the Double it became.
            for (int i = 0; i < 4; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            c.args.push_back("type " + std::to_string(type));
            double out = 0;
            s.Slot<Annuity>(slot)(s.instance(), p[0], p[1], p[2], p[3], type, &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

// The same pattern as AnnuityOp with one more double, the period, in second place. Four arguments
// are required; fv is filled in as 0.0 before the loop, so all five can be read in one go, and
// type is the sixth.
Operation AnnuityPeriodOp(int slot, const char* usage) {
  return {4, 6, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            if (a.v.size() < 5) a.v.push_back(Value::DoubleOf(0.0));
            const double* p[5];
            for (size_t i = 0; i < 5; ++i) p[i] = a.DoubleArg(i, keep);
            const int32_t type = a.v.size() > 5 ? a.LongArg(5) : 0;
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot);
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

// Returns a reference into a.v, which a later push_back on a.v can leave dangling. The callers
// pass it straight to the HostArray constructor and index a.v again when they describe the call.
const std::vector<double>& ArrayArg(Args& a, size_t i) {
  if (a.v[i].kind != Kind::kArray) {
    throw ExpressionError{a.Column(i),
                          a.call.name + " takes an array of cash flows here, written [a, b, ...]"};
  }
  return a.v[i].array;
}

// Wraps the numbers in an array Value only to borrow Describe, so that cash flows look the same in
// a call record as arrays do elsewhere.
std::string ArrayText(const std::vector<double>& values) {
  Value v;
  v.kind = Kind::kArray;
  v.array = values;
  return Describe(v);
}

// For slots that take nothing but doubles. Their function types differ in the number of pointers,
// so the typed call is left to the function passed in, while reading, defaults and the call record
// are shared. That function names the slot once more and must name the same one as the slot
// parameter, or the record would describe another call. A minArgs of -1 makes all count arguments
// required.
Operation DoublesOp(int slot, int count, const char* usage,
                    std::function<void(Session&, const double* const*, double*)> call,
                    int minArgs = -1, std::vector<double> defaults = {}) {
  return {minArgs < 0 ? count : minArgs, count, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            // The defaults belong to the last parameters. For DoubleDecliningBalance, count is 5
            // and there is one default: with four arguments given, i is 4 and the index is 4 - (5
            // - 1) = 0, the factor 2.0. There must be at least count - minArgs defaults, or the
            // index runs outside the vector.
            for (size_t i = a.v.size(); i < static_cast<size_t>(count); ++i) {
              a.v.push_back(Value::DoubleOf(defaults[i - (count - defaults.size())]));
            }
            // Room for eight pointers, so count may not exceed 8; the operations built here use at
            // most five.
            const double* p[8];
            for (int i = 0; i < count; ++i) p[i] = a.DoubleArg(static_cast<size_t>(i), keep);
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot);
            for (int i = 0; i < count; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            double out = 0;
            call(s, p, &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

// Arguments are positional, so a flag can be left out only from the end: to set the third, the
// second must be written too. A flag that is given must be readable as a Long.
int32_t FlagArg(Args& a, size_t i, int32_t fallback) {
  if (i >= a.v.size()) return fallback;
  return a.LongArg(i);
}

// Pairs a table key with its help. The name must match a key of OperationTable() exactly, in lower
// case; a name without an operation makes the lookup there throw, while an operation without an
// entry here merely keeps an empty help.
struct OperationDocEntry {
  const char* name;
  OperationDoc doc;
};

// The help of every operation, by its lower-case name.
const OperationDocEntry kDocs[] = {
    {"add",
     {"1 AddWide, 2 AddNarrow", "a + b, in the working type of the add table", "Add(3, 0.5)"}},
    {"subtract", {"3 SubtractWide, 4 SubtractNarrow", "a - b", "Subtract(10, 0.25@)"}},
    {"multiply", {"5 MultiplyWide, 6 MultiplyNarrow", "a * b", "Multiply(19.99@, 3)"}},
    {"divide",
     {"7 DivideWide, 8 DivideNarrow", "a / b; Long and Currency operands divide as Double",
      "Divide(1, 3)"}},
    {"intdivide",
     {"9 IntDivideWide, 10 IntDivideNarrow",
      "a \\ b: both rounded to whole numbers, the quotient truncated", "IntDivide(7.5, 2)"}},
    {"modulo",
     {"11 ModuloWide, 12 ModuloNarrow", "a mod b: the remainder of a \\ b, with the sign of a",
      "Modulo(-7, 3)"}},
    {"power",
     {"13 PowerWide, 14 PowerNarrow", "a ^ b, through the software logarithm and exponential",
      "Power(2, 0.5)"}},
    {"equal", {"15 Equal", "a = b: True (-1) or False (0)", "Equal(0.1 + 0.2, 0.3)"}},
    {"notequal", {"16 NotEqual", "a <> b", "NotEqual(1, 1!)"}},
    {"lessthan", {"17 LessThan", "a < b", "LessThan(2.5@, 3)"}},
    {"lessorequal", {"18 LessOrEqual", "a <= b", "LessOrEqual(1, 1)"}},
    {"greaterthan", {"19 GreaterThan", "a > b", "GreaterThan(1e300, 2147483647)"}},
    {"greaterorequal", {"20 GreaterOrEqual", "a >= b", "GreaterOrEqual(-1, True)"}},
    {"convert",
     {"21 ConvertWide, 22 ConvertNarrow",
      "the conversion slot as it is, to the type after as: no range check",
      "Convert(1e300) as Long"}},
    {"long",
     {"22 ConvertNarrow, 24 TextToNumberNarrow, 29 DateToNumberNarrow",
      "x as a Long, halves to even; error 6 out of the Long range", "Long(2.5)"}},
    {"single",
     {"22 ConvertNarrow, 24 TextToNumberNarrow, 27 BooleanToNumberNarrow, 29 DateToNumberNarrow",
      "x as a Single; error 6 out of the Single range", "Single(0.1)"}},
    {"double",
     {"21 ConvertWide, 23 TextToNumberWide, 26 BooleanToNumberWide, 28 DateToNumberWide",
      "x as a Double", "Double(2.5@)"}},
    {"currency",
     {"21 ConvertWide, 23 TextToNumberWide, 26 BooleanToNumberWide, 28 DateToNumberWide",
      "x as a Currency, four decimals; error 6 out of the Currency range", "Currency(1.23456)"}},
    {"boolean",
     {"62 NumberToBoolean", "x as a truth value: True for any number but 0", "Boolean(0.5)"}},
    {"text", {"25 NumberToText", "x as a text, as the library renders it", "Text(1 / 3)"}},
    {"date",
     {"30 NumberToDate",
      "the date of a DateSerial (days from 1899-12-30); a date literal is #2000-01-01#",
      "Date(36526.5)"}},
    {"texttonumber",
     {"23 TextToNumberWide, 24 TextToNumberNarrow",
      "a text read as a number in the locale's form (&h, &o, exponents)",
      "TextToNumber(\"1,234.5\")"}},
    {"numbertotext",
     {"25 NumberToText",
      "the library's rendering of x; padded keeps a blank for the sign; a Long gives \"\"",
      "NumberToText(2.5, 1)"}},
    {"booleantonumber",
     {"26 BooleanToNumberWide, 27 BooleanToNumberNarrow", "a truth value as -1 or 0",
      "BooleanToNumber(True)"}},
    {"datetonumber",
     {"28 DateToNumberWide, 29 DateToNumberNarrow", "the DateSerial of a date",
      "DateToNumber(#2000-01-01 12:00#)"}},
    {"numbertodate", {"30 NumberToDate", "the date of a DateSerial", "NumberToDate(36526.5)"}},
    {"absolute",
     {"31 AbsoluteWide, 32 AbsoluteNarrow", "|x|, in x's own type (a Long as a Double)",
      "Absolute(-2.5@)"}},
    {"negate", {"33 NegateWide, 34 NegateNarrow", "-x, in x's own type", "Negate(2.5!)"}},
    {"sign", {"35 SignWide, 36 SignNarrow", "-1, 0 or 1 by the sign of x", "Sign(-0.5)"}},
    {"sine", {"37 SineWide, 38 SineNarrow", "the sine of x radians", "Sine(pi / 6)"}},
    {"cosine", {"39 CosineWide, 40 CosineNarrow", "the cosine of x radians", "Cosine(pi)"}},
    {"tangent",
     {"41 TangentWide, 42 TangentNarrow", "the tangent of x radians", "Tangent(pi / 4)"}},
    {"arctangent",
     {"43 ArcTangentWide, 44 ArcTangentNarrow", "the arctangent of x, in radians",
      "ArcTangent(1) * 4"}},
    {"naturallog",
     {"45 NaturalLogWide, 46 NaturalLogNarrow",
      "the natural logarithm of x (base 10: ln(x) / ln(10))", "NaturalLog(10)"}},
    {"exponential",
     {"47 ExponentialWide, 48 ExponentialNarrow", "e to the power x", "Exponential(1)"}},
    {"squareroot",
     {"49 SquareRootWide, 50 SquareRootNarrow", "the square root of x", "SquareRoot(2)"}},
    {"truncate",
     {"54 TruncateWide, 55 TruncateNarrow", "x without its fraction, toward zero, in x's own type",
      "Truncate(-2.5)"}},
    {"floor",
     {"56 FloorWide, 57 FloorNarrow", "the largest whole number not above x", "Floor(-2.5)"}},
    {"round",
     {"58 RoundWide, 59 RoundNarrow",
      "x rounded at the decimals, halves to even (a Currency's negative halves away from 0)",
      "Round(2.675, 2)"}},
    {"nextrandom",
     {"51 NextRandom", "the generator's next Single, from 0 up to but not 1", "NextRandom()"}},
    {"seedrandomfromclock",
     {"52 SeedRandomFromClock", "seeds the generator from the tick count, which it gives",
      "SeedRandomFromClock()"}},
    {"seedrandom", {"53 SeedRandom", "seeds the generator; gives no value", "SeedRandom(42)"}},
    {"rendernumber",
     {"63 RenderNumber", "x with the locale's separators (digits -1: the locale's decimals)",
      "RenderNumber(1234.5, 2)"}},
    {"rendercurrency",
     {"60 RenderCurrency", "x as money: symbol, grouping, parentheses for a negative amount",
      "RenderCurrency(-1234.5)"}},
    {"renderpercent",
     {"61 RenderPercent", "x times 100 with a percent sign", "RenderPercent(0.0725, 1)"}},
    {"numbertoboolean",
     {"62 NumberToBoolean", "True (-1) for a Single, Double or Currency but 0; a Long gives False",
      "NumberToBoolean(0.5)"}},
    {"textisnumber",
     {"64 TextIsNumber", "whether TextToNumber reads the text", "TextIsNumber(\"&hFF\")"}},
    {"addtodate",
     {"65 AddToDate", "a date plus days (a Currency adds whole days only)",
      "AddToDate(#2000-01-01#, 1.5)"}},
    {"subtractfromdate",
     {"66 SubtractFromDate", "a date minus days, or the days between two dates",
      "SubtractFromDate(#2024-12-25#, #2024-01-01#)"}},
    {"futurevalue",
     {"68 FutureValue", "the value after nper payments of pmt at rate",
      "FutureValue(0.04, 10, -1000)"}},
    {"presentvalue",
     {"76 PresentValue", "what nper payments of pmt at rate are worth now",
      "PresentValue(0.05 / 12, 360, -1073.64)"}},
    {"payment",
     {"74 Payment", "the payment per period that pays off pv", "Payment(0.05 / 12, 360, 200000)"}},
    {"periodcount",
     {"72 PeriodCount", "how many payments of pmt pay off pv",
      "PeriodCount(0.05 / 12, -1073.64, 200000)"}},
    {"interestpayment",
     {"69 InterestPayment", "the interest in payment number per",
      "InterestPayment(0.05 / 12, 1, 360, 200000)"}},
    {"principalpayment",
     {"75 PrincipalPayment", "the principal in payment number per",
      "PrincipalPayment(0.05 / 12, 1, 360, 200000)"}},
    {"rateperperiod",
     {"77 RatePerPeriod", "the rate per period at which nper payments of pmt pay off pv",
      "RatePerPeriod(48, -250, 10000) * 12"}},
    {"netpresentvalue",
     {"73 NetPresentValue", "the present value of the cash flows at rate",
      "NetPresentValue(0.1, [-1000, 300, 400, 500])"}},
    {"internalrateofreturn",
     {"70 InternalRateOfReturn", "the rate at which the cash flows are worth 0",
      "InternalRateOfReturn([-1000, 300, 400, 500])"}},
    {"modifiedinternalrateofreturn",
     {"71 ModifiedInternalRateOfReturn", "the rate of return with a finance and a reinvest rate",
      "ModifiedInternalRateOfReturn([-1000, 300, 400, 500], 0.1, 0.12)"}},
    {"doubledecliningbalance",
     {"67 DoubleDecliningBalance", "the depreciation in period, by the declining balance",
      "DoubleDecliningBalance(10000, 1000, 5, 1)"}},
    {"straightlinedepreciation",
     {"78 StraightLineDepreciation", "the depreciation per period, straight line",
      "StraightLineDepreciation(10000, 1000, 5)"}},
    {"sumofyearsdepreciation",
     {"79 SumOfYearsDepreciation", "the depreciation in period, by the sum of the years' digits",
      "SumOfYearsDepreciation(10000, 1000, 5, 1)"}},
    {"isdigitofbase",
     {"80 IsDigitOfBase", "whether the character is a digit of the base",
      "IsDigitOfBase(\"F\", 16)"}},
    {"now", {"", "the host's clock: the local date and time, whole seconds", "now()"}},
    {"today", {"", "today's date at 00:00:00, from the host's clock", "today() + 7"}},
};

}  // namespace

// Pairs of a short name and the full lower-case key it stands for; several may share one, as atan
// and atn do. Note that log is the natural logarithm: log(100) gives about 4.605, not 2. A short
// name equal to a full key would replace that operation in the table, so keep the two sets apart.
const std::vector<std::pair<std::string, std::string>>& ShortNames() {
  // Short names a person is likely to try.
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"abs", "absolute"},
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
  return names;
}

// The value is given by its bit pattern, which leaves no room for rounding when a decimal literal
// is read. Value::Double takes bits, whereas Value::DoubleOf, used for results in this file, takes
// a double.
const std::vector<Constant>& Constants() {
  static const std::vector<Constant> constants = {
      {"pi",
       Value::Double(0x400921FB54442D18ULL),
       {"", "the Double nearest pi, 3.141592653589793", "Sine(pi / 6)"}}};
  return constants;
}

// The comparison is exact, so the caller must lower the name first. The pointer leads into the
// static vector and stays valid while the program runs; null means that the name is no constant.
const Constant* FindConstant(const std::string& lowerName) {
  for (const Constant& c : Constants()) {
    if (lowerName == c.name) return &c;
  }
  return nullptr;
}

// Built on the first call, and by the rules for local statics only once even with several threads.
// Keys are lower case. The lambdas index a.v up to their least argument count without looking, so
// whoever runs an Operation must check the number of arguments against its two limits first.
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
    // The raw conversion, in contrast to Long(x) and its kin: it goes to Convert and not to
    // ConvertChecked, and the target comes from the type after "as", with Double as the fallback.
    // Num keeps operands that are no numbers away from the slot.
    t["convert"] = {1, 1, "Convert(x) as Type", [](Args& a) {
                      return a.e.Convert(a.Num(0), a.Result(Kind::kDouble), a.call.column);
                    }};
    t["long"] = CheckedConvertOp(Kind::kLong, "Long(x)");
    t["single"] = CheckedConvertOp(Kind::kSingle, "Single(x)");
    // Double takes the unchecked way, unlike its three numeric neighbours.
    t["double"] = ConvertOp(Kind::kDouble, "Double(x)");
    t["currency"] = CheckedConvertOp(Kind::kCurrency, "Currency(x)");
    t["boolean"] = ConvertOp(Kind::kBoolean, "Boolean(x)");
    t["text"] = ConvertOp(Kind::kText, "Text(x)");
    t["date"] = ConvertOp(Kind::kDate, "Date(x)");
    // The text is passed on as it is and TextToNumber judges its kind. The column is the
    // argument's, so a text that cannot be read is marked itself and not the operation's name.
    t["texttonumber"] = {1, 1, "TextToNumber(text) [as Type]", [](Args& a) {
                           return a.e.TextToNumber(a.v[0], a.Result(Kind::kDouble), a.Column(0));
                         }};
    t["numbertotext"] = {
        1, 2, "NumberToText(x[, padded])", [](Args& a) {
          Value x = a.v[0];
          if (!x.IsNumber() && x.kind != Kind::kBoolean) {
            throw ExpressionError{a.Column(0), "NumberToText takes a number or a Boolean"};
          }
          // The size is tested before LongArg, as the second argument need not exist. Any value
          // but 0 asks for padding.
          const bool padded = a.v.size() > 1 && a.LongArg(1) != 0;
          // The operand keeps its kind on the way: a Long is not turned into a Double here, as
          // Evaluator::Render does for a finished value. That is why NumberToText(5) and the
          // display of 5 can differ.
          return a.e.NumberToText(x, padded, a.call.column);
        }};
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
          // The fallback is Double, so the Long refused below can only come from an explicit "as
          // Long". Double and Currency lead to the wide slot and Single to the narrow one.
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
    t["absolute"] = UnaryOp(NUMRT_SLOT_ABSOLUTE_WIDE, true, "Absolute(x)");
    t["negate"] = UnaryOp(NUMRT_SLOT_NEGATE_WIDE, true, "Negate(x)");
    // The fallback result is Long whatever the operand's type, since the answer is only -1, 0 or
    // 1. The operand is therefore not put through OwnType, unlike in Absolute and Negate.
    t["sign"] = {1, 1, "Sign(x)", [](Args& a) {
                   const Value x = a.Num(0);
                   return a.e.UnaryNumeric(NUMRT_SLOT_SIGN_WIDE, x, a.Result(Kind::kLong),
                                           a.call.column);
                 }};
    t["sine"] = MathOp(NUMRT_SLOT_SINE_WIDE);
    t["cosine"] = MathOp(NUMRT_SLOT_COSINE_WIDE);
    t["tangent"] = MathOp(NUMRT_SLOT_TANGENT_WIDE);
    t["arctangent"] = MathOp(NUMRT_SLOT_ARC_TANGENT_WIDE);
    t["naturallog"] = MathOp(NUMRT_SLOT_NATURAL_LOG_WIDE);
    t["exponential"] = MathOp(NUMRT_SLOT_EXPONENTIAL_WIDE);
    t["squareroot"] = MathOp(NUMRT_SLOT_SQUARE_ROOT_WIDE);
    t["truncate"] = {1, 1, "Truncate(x)", [](Args& a) {
                       Value x = OwnType(a, 0);
                       // After OwnType x is never a Long, so the fallback cannot be one either:
                       // Truncate(7) works on a Double and gives a Double. The error below is
                       // reached only when the line asks for a Long.
                       const Kind k = a.Result(x.kind);
                       if (k == Kind::kLong) {
                         throw ExpressionError{
                             a.call.column,
                             "Truncate delivers Single, Double or Currency; use Long(Truncate(x))"};
                       }
                       return a.e.UnaryNumeric(NUMRT_SLOT_TRUNCATE_WIDE, x, k, a.call.column);
                     }};
    t["floor"] = UnaryOp(NUMRT_SLOT_FLOOR_WIDE, true, "Floor(x)");
    t["round"] = {1, 2, "Round(x[, digits])", [](Args& a) {
                    Value x = a.Num(0);
                    const int32_t digits = a.v.size() > 1 ? a.LongArg(1) : 0;
                    Kind k = a.Result(x.kind);
                    // A Long stays a Long only if the result is to be one too. Round(5) has the
                    // fallback kind Long and passes x on unchanged; with Double wanted, k differs
                    // and x becomes a Double first, so that operand and result do not mix a Long
                    // with another type.
                    if (x.kind == Kind::kLong && k != Kind::kLong)
                      x = a.e.Convert(x, Kind::kDouble, a.Column(0));
                    return a.e.Round(x, digits, k, a.call.column);
                  }};
    t["nextrandom"] = {
        0, 0, "NextRandom()", [](Args& a) {
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_NEXT_RANDOM);
          // The slot returns the Single in an integer, and the cast keeps its 32 bits for
          // Value::Single. Converting it as a number would give a different value.
          Value r =
              Value::Single(static_cast<uint32_t>(s.Slot<NumrtNextRandomFn>(c.slot)(s.instance())));
          s.End(c, r, a.call.column);
          return r;
        }};
    t["seedrandomfromclock"] = {0, 0, "SeedRandomFromClock()", [](Args& a) {
                                  Session& s = a.e.session();
                                  Session::Call c = s.Begin(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK);
                                  const uint32_t tick =
                                      s.Slot<NumrtSeedRandomFromClockFn>(c.slot)(s.instance());
                                  // The unsigned tick count, exactly, as a Double.
                                  Value r = Value::DoubleOf(static_cast<double>(tick));
                                  s.End(c, "tick " + std::to_string(tick), a.call.column);
                                  return r;
                                }};
    t["seedrandom"] = {1, 1, "SeedRandom(seed)", [](Args& a) {
                         // The seed goes through LongArg, so anything that cannot be read as a
                         // Long is refused before the generator is touched and its sequence goes
                         // on undisturbed.
                         const int32_t seed = a.LongArg(0);
                         Session& s = a.e.session();
                         Session::Call c = s.Begin(NUMRT_SLOT_SEED_RANDOM);
                         c.args = {"Long " + std::to_string(seed)};
                         s.Slot<NumrtSeedRandomFn>(c.slot)(s.instance(), seed);
                         s.End(c, "", a.call.column);
                         // An empty Value marks a line without a result; EvaluateLine reports such
                         // a line as kNothing.
                         return Value();
                       }};
    // The three rendering slots take the same operand and flags, so one lambda builds them all;
    // slot and usage are copied into each Operation, which outlives this local helper.
    const auto render = [](int slot, const char* usage) {
      return Operation{
          1, 5, usage, [=](Args& a) {
            // The order is that of the usage text: digits, leadingZero, parentheses, grouping.
            // Entries in braces are evaluated from left to right, so with several bad flags the
            // leftmost is reported. An omitted digits becomes -1, which leaves the number of
            // decimals to the locale.
            const int32_t flags[4] = {FlagArg(a, 1, -1), FlagArg(a, 2, NUMRT_FLAG_DEFAULT),
                                      FlagArg(a, 3, NUMRT_FLAG_DEFAULT),
                                      FlagArg(a, 4, NUMRT_FLAG_DEFAULT)};
            // Refused before the slot is called, so no huge text is ever begun: 1000000 decimals
            // pass, 1000001 do not. Column(1) is sure to exist here, as the fallback of -1 can
            // never be above the limit.
            if (flags[0] > kMaxRenderDecimals) {
              throw ExpressionError{
                  a.Column(1), std::string(SlotOperation(slot)) + ": " + std::to_string(flags[0]) +
                                   " decimals is more than the command renders (" +
                                   std::to_string(kMaxRenderDecimals) + ")"};
            }
            return a.e.Render(slot, a.v[0], flags, a.call.column);
          }};
    };
    t["rendernumber"] =
        render(NUMRT_SLOT_RENDER_NUMBER,
               "RenderNumber(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["rendercurrency"] =
        render(NUMRT_SLOT_RENDER_CURRENCY,
               "RenderCurrency(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["renderpercent"] =
        render(NUMRT_SLOT_RENDER_PERCENT,
               "RenderPercent(x[, digits[, leadingZero[, parentheses[, grouping]]]])");
    t["numbertoboolean"] = {1, 1, "NumberToBoolean(x)",
                            [](Args& a) { return a.e.NumberToBoolean(a.v[0], a.Column(0)); }};
    t["textisnumber"] = {1, 1, "TextIsNumber(text)", [](Args& a) {
                           if (a.v[0].kind != Kind::kText)
                             throw ExpressionError{a.Column(0), "TextIsNumber takes a text"};
                           Session& s = a.e.session();
                           Session::Call c = s.Begin(NUMRT_SLOT_TEXT_IS_NUMBER);
                           c.args = {Describe(a.v[0])};
                           int32_t b = 0;
                           {
                             // The text is only lent to the library. The inner block ends the loan
                             // as soon as the slot has returned, before the result is recorded.
                             const refhost::LentText text(s.host(), a.v[0].text);
                             b = s.Slot<NumrtTextIsNumberFn>(c.slot)(s.instance(), text.get());
                           }
                           Value r = Value::Boolean(b != 0);
                           // Value::Boolean gives the usual word for True; the word the slot
                           // really returned is put back over it, so that the bits shown are the
                           // library's own and not a tidied form.
                           r.i32 = b;
                           s.End(c, "Boolean " + std::to_string(b), a.call.column);
                           return r;
                         }};
    t["addtodate"] = {2, 2, "AddToDate(a, b)",
                      [](Args& a) { return a.e.AddToDate(a.v[0], a.v[1], a.call.column); }};
    // Both operands go on unread, since the second may be a number of days or another date, and
    // SubtractFromDate tells the two cases apart by its kind.
    t["subtractfromdate"] = {2, 2, "SubtractFromDate(date, x)", [](Args& a) {
                               return a.e.SubtractFromDate(a.v[0], a.v[1], a.call.column);
                             }};
    t["futurevalue"] =
        AnnuityOp(NUMRT_SLOT_FUTURE_VALUE, "FutureValue(rate, nper, pmt[, pv[, type]])");
    t["presentvalue"] =
        AnnuityOp(NUMRT_SLOT_PRESENT_VALUE, "PresentValue(rate, nper, pmt[, fv[, type]])");
    t["payment"] = AnnuityOp(NUMRT_SLOT_PAYMENT, "Payment(rate, nper, pv[, fv[, type]])");
    t["periodcount"] =
        AnnuityOp(NUMRT_SLOT_PERIOD_COUNT, "PeriodCount(rate, pmt, pv[, fv[, type]])");
    t["interestpayment"] = AnnuityPeriodOp(NUMRT_SLOT_INTEREST_PAYMENT,
                                           "InterestPayment(rate, per, nper, pv[, fv[, type]])");
    t["principalpayment"] = AnnuityPeriodOp(NUMRT_SLOT_PRINCIPAL_PAYMENT,
                                            "PrincipalPayment(rate, per, nper, pv[, fv[, type]])");
    // Built by hand because the slot takes a further double after the type. Only the first three
    // arguments are required: fv falls back to 0.0, type to 0 and the estimate to 0.1.
    t["rateperperiod"] = {3, 6, "RatePerPeriod(nper, pmt, pv[, fv[, type[, estimate]]])",
                          [](Args& a) {
                            std::vector<std::unique_ptr<double>> keep;
                            if (a.v.size() < 4) a.v.push_back(Value::DoubleOf(0.0));
                            const double* p[4];
                            for (size_t i = 0; i < 4; ++i) p[i] = a.DoubleArg(i, keep);
                            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
                            // Pads a.v so that the estimate always sits at index 5. With three
                            // arguments the list has four values by now, gets a Long 0 in the
                            // place of type and then 0.1. Type was read above from what the line
                            // gave, so the filler does not affect it.
                            if (a.v.size() < 6) {
                              while (a.v.size() < 5) a.v.push_back(Value::Long(0));
                              a.v.push_back(Value::DoubleOf(0.1));
                            }
                            const double* estimate = a.DoubleArg(5, keep);
                            Session& s = a.e.session();
                            Session::Call c = s.Begin(NUMRT_SLOT_RATE_PER_PERIOD);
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
    t["netpresentvalue"] = {2, 2, "NetPresentValue(rate, [flows])", [](Args& a) {
                              std::vector<std::unique_ptr<double>> keep;
                              const double* rate = a.DoubleArg(0, keep);
                              // The host array must live until the slot has returned, as
                              // values.data() leads into it; that is why it is a named local and
                              // not a temporary.
                              const HostArray values(ArrayArg(a, 1));
                              Session& s = a.e.session();
                              Session::Call c = s.Begin(NUMRT_SLOT_NET_PRESENT_VALUE);
                              c.args = {Describe(Value::DoubleOf(*rate)), ArrayText(a.v[1].array)};
                              double out = 0;
                              s.Slot<NumrtNetPresentValueFn>(c.slot)(s.instance(), rate,
                                                                     values.data(), &out);
                              Value r = Value::DoubleOf(out);
                              s.End(c, r, a.call.column);
                              return r;
                            }};
    t["internalrateofreturn"] = {
        1, 2, "InternalRateOfReturn([flows][, estimate])", [](Args& a) {
          std::vector<std::unique_ptr<double>> keep;
          const HostArray values(ArrayArg(a, 0));
          // Without an estimate the search starts from 0.1, the same fallback as in RatePerPeriod.
          // The slot always gets a pointer to a real number, never null.
          if (a.v.size() < 2) a.v.push_back(Value::DoubleOf(0.1));
          const double* estimate = a.DoubleArg(1, keep);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN);
          c.args = {ArrayText(a.v[0].array), Describe(Value::DoubleOf(*estimate))};
          double out = 0;
          s.Slot<NumrtInternalRateOfReturnFn>(c.slot)(s.instance(), values.data(), estimate, &out);
          Value r = Value::DoubleOf(out);
          s.End(c, r, a.call.column);
          return r;
        }};
    t["modifiedinternalrateofreturn"] = {
        3, 3, "ModifiedInternalRateOfReturn([flows], financeRate, reinvestRate)", [](Args& a) {
          std::vector<std::unique_ptr<double>> keep;
          // The array comes first in the line and in the slot's parameters, and the finance rate
          // goes before the reinvest rate. Both rates are plain doubles, so swapping them would
          // compile and quietly give another result.
          const HostArray values(ArrayArg(a, 0));
          const double* finance = a.DoubleArg(1, keep);
          const double* reinvest = a.DoubleArg(2, keep);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN);
          c.args = {ArrayText(a.v[0].array), Describe(Value::DoubleOf(*finance)),
                    Describe(Value::DoubleOf(*reinvest))};
          double out = 0;
          s.Slot<NumrtModifiedInternalRateOfReturnFn>(c.slot)(s.instance(), values.data(), finance,
                                                              reinvest, &out);
          Value r = Value::DoubleOf(out);
          s.End(c, r, a.call.column);
          return r;
        }};
    t["doubledecliningbalance"] =
        DoublesOp(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, 5,
                  "DoubleDecliningBalance(cost, salvage, life, period[, factor])",
                  [](Session& s, const double* const* p, double* out) {
                    s.Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
                        s.instance(), p[0], p[1], p[2], p[3], p[4], out);
                  },
                  4, {2.0});
    // Neither minArgs nor defaults are passed, so all three arguments are required and the filling
    // loop in DoublesOp never runs.
    t["straightlinedepreciation"] = DoublesOp(
        NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, 3, "StraightLineDepreciation(cost, salvage, life)",
        [](Session& s, const double* const* p, double* out) {
          s.Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
              s.instance(), p[0], p[1], p[2], out);
        });
    t["sumofyearsdepreciation"] =
        DoublesOp(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, 4,
                  "SumOfYearsDepreciation(cost, salvage, life, period)",
                  [](Session& s, const double* const* p, double* out) {
                    s.Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
                        s.instance(), p[0], p[1], p[2], p[3], out);
                  });
    t["isdigitofbase"] = {
        2, 2, "IsDigitOfBase(character, base)", [](Args& a) {
          uint32_t ch = 0;
          if (a.v[0].kind == Kind::kText) {
            // Only the first character counts: "F" gives code 70 (0x46), and "12" is judged by its
            // "1". An empty text becomes code 0 instead of reading past its end.
            ch = a.v[0].text.empty() ? 0 : a.v[0].text[0];
          } else {
            // An operand that is no text is taken as the character code itself, so
            // IsDigitOfBase(70, 16) asks the same as IsDigitOfBase("F", 16).
            ch = static_cast<uint32_t>(a.LongArg(0));
          }
          const int32_t base = a.LongArg(1);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_IS_DIGIT_OF_BASE);
          c.args = {"character " + Hex32(ch), "base " + std::to_string(base)};
          // The answer is kept as a Long with the slot's own number, not turned into a Boolean as
          // TextIsNumber does.
          Value r = Value::Long(s.Slot<NumrtIsDigitOfBaseFn>(c.slot)(s.instance(), ch, base));
          s.End(c, r, a.call.column);
          return r;
        }};
    t["now"] = ClockOp(false, "now()");
    t["today"] = ClockOp(true, "today()");
    // Uses at, not [], so that a misspelled name in kDocs throws on the first use of the table
    // instead of adding an empty operation under that name.
    for (const OperationDocEntry& d : kDocs) t.at(d.name).doc = d.doc;
    // Must follow the line above: each short name gets a full copy of its operation, help
    // included, and a copy made earlier would lack the help. Adding keys to a std::map leaves
    // references to its other entries valid, so copying from t into t is sound.
    for (const auto& [alias, name] : ShortNames()) t[alias] = t.at(name);
    return t;
  }();
  return table;
}

}  // namespace numrt::expression
