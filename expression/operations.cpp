#include "expression/operations.h"

#include "frame/slot_names.h"
#include "frame/type_word.h"
#include "numrt/host_array.h"

namespace numrt::cli {
namespace {

using refhost::HostArray;

// Operand of the functions that compute in the operand's own type: a Long
// becomes a Double first, as the library takes no Long there.
Value OwnType(Args& a, size_t i) {
  Value x = a.Num(i);
  if (x.kind == Kind::kLong) x = a.e.Convert(x, Kind::kDouble, a.Column(i));
  return x;
}

Operation UnaryOp(int wideSlot, bool ownType, const char* usage) {
  return {1, 1, usage, [=](Args& a) {
            Value x = OwnType(a, 0);
            const Kind result = a.Result(ownType ? x.kind : Kind::kDouble);
            return a.e.UnaryNumeric(wideSlot, x, result, a.call.column);
          }};
}

// The math functions take any numeric operand as it is and give a Double.
Operation MathOp(int wideSlot) {
  return {1, 1, std::string(SlotOperation(wideSlot)) + "(x)", [=](Args& a) {
            return a.e.UnaryNumeric(wideSlot, a.Num(0), a.Result(Kind::kDouble), a.call.column);
          }};
}

Operation BinaryOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) {
            return a.e.Arithmetic(op, a.Num(0), a.Num(1), a.wanted, a.usedWanted, a.call.column);
          }};
}

Operation CompareOp(const char* op, const char* usage) {
  return {2, 2, usage, [=](Args& a) { return a.e.Comparison(op, a.v[0], a.v[1], a.call.column); }};
}

Operation ConvertOp(Kind kind, const char* usage) {
  return {1, 1, usage, [=](Args& a) { return a.e.ConvertTo(a.v[0], kind, a.call.column); }};
}

using Annuity = NumrtAnnuityFn;

Operation AnnuityOp(int slot, const char* usage) {
  return {3, 5, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            const double* p[4];
            for (size_t i = 0; i < 3; ++i) p[i] = a.DoubleArg(i, keep);
            const Value zero = Value::DoubleOf(0.0);
            if (a.v.size() < 4) a.v.push_back(zero);
            p[3] = a.DoubleArg(3, keep);
            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
            Session& s = a.e.session();
            Session::Call c = s.Begin(slot);
            for (int i = 0; i < 4; ++i) c.args.push_back(Describe(Value::DoubleOf(*p[i])));
            c.args.push_back("type " + std::to_string(type));
            double out = 0;
            s.Slot<Annuity>(slot)(s.instance(), p[0], p[1], p[2], p[3], type, &out);
            Value r = Value::DoubleOf(out);
            s.End(c, r, a.call.column);
            return r;
          }};
}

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

Operation DoublesOp(int slot, int count, const char* usage,
                    std::function<void(Session&, const double* const*, double*)> call,
                    int minArgs = -1, std::vector<double> defaults = {}) {
  return {minArgs < 0 ? count : minArgs, count, usage, [=](Args& a) {
            std::vector<std::unique_ptr<double>> keep;
            for (size_t i = a.v.size(); i < static_cast<size_t>(count); ++i) {
              a.v.push_back(Value::DoubleOf(defaults[i - (count - defaults.size())]));
            }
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

int32_t FlagArg(Args& a, size_t i, int32_t fallback) {
  if (i >= a.v.size()) return fallback;
  return a.LongArg(i);
}

}  // namespace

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
    t["numbertotext"] = {
        1, 2, "NumberToText(x[, padded])", [](Args& a) {
          Value x = a.v[0];
          if (!x.IsNumber() && x.kind != Kind::kBoolean) {
            throw ExpressionError{a.Column(0), "NumberToText takes a number or a Boolean"};
          }
          const bool padded = a.v.size() > 1 && a.LongArg(1) != 0;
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
                    if (x.kind == Kind::kLong && k != Kind::kLong)
                      x = a.e.Convert(x, Kind::kDouble, a.Column(0));
                    return a.e.Round(x, digits, k, a.call.column);
                  }};
    t["nextrandom"] = {
        0, 0, "NextRandom()", [](Args& a) {
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_NEXT_RANDOM);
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
                         const int32_t seed = a.LongArg(0);
                         Session& s = a.e.session();
                         Session::Call c = s.Begin(NUMRT_SLOT_SEED_RANDOM);
                         c.args = {"Long " + std::to_string(seed)};
                         s.Slot<NumrtSeedRandomFn>(c.slot)(s.instance(), seed);
                         s.End(c, "", a.call.column);
                         return Value();
                       }};
    const auto render = [](int slot, const char* usage) {
      return Operation{
          1, 5, usage, [=](Args& a) {
            const int32_t flags[4] = {FlagArg(a, 1, -1), FlagArg(a, 2, NUMRT_FLAG_DEFAULT),
                                      FlagArg(a, 3, NUMRT_FLAG_DEFAULT),
                                      FlagArg(a, 4, NUMRT_FLAG_DEFAULT)};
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
    t["textisnumber"] = {
        1, 1, "TextIsNumber(text)", [](Args& a) {
          if (a.v[0].kind != Kind::kText)
            throw ExpressionError{a.Column(0), "TextIsNumber takes a text"};
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_TEXT_IS_NUMBER);
          c.args = {Describe(a.v[0])};
          NumrtHostString* text = s.host().NewString(std::u16string_view(a.v[0].text));
          const int32_t b = s.Slot<NumrtTextIsNumberFn>(c.slot)(s.instance(), text);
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
    t["rateperperiod"] = {3, 6, "RatePerPeriod(nper, pmt, pv[, fv[, type[, estimate]]])",
                          [](Args& a) {
                            std::vector<std::unique_ptr<double>> keep;
                            if (a.v.size() < 4) a.v.push_back(Value::DoubleOf(0.0));
                            const double* p[4];
                            for (size_t i = 0; i < 4; ++i) p[i] = a.DoubleArg(i, keep);
                            const int32_t type = a.v.size() > 4 ? a.LongArg(4) : 0;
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
            ch = a.v[0].text.empty() ? 0 : a.v[0].text[0];
          } else {
            ch = static_cast<uint32_t>(a.LongArg(0));
          }
          const int32_t base = a.LongArg(1);
          Session& s = a.e.session();
          Session::Call c = s.Begin(NUMRT_SLOT_IS_DIGIT_OF_BASE);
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
    for (const auto& [alias, name] : aliases) t[alias] = t.at(name);
    return t;
  }();
  return table;
}

}  // namespace numrt::cli
