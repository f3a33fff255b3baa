// The Python classes: numrt.Runtime with every operation of the table by a
// Python name, and the module itself.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "expression/evaluator.h"
#include "expression/syntax.h"
#include "expression/value.h"
#include "frame/error_numbers.h"
#include "numrt/host_array.h"
#include "runtime.h"

namespace numrt::python {

using refhost::DateParts;
using refhost::ReferenceHost;

namespace {

// The flags of the renderers: None is the slot's default, a bool off or on,
// an int as it is.
int32_t Flag(py::handle v) {
  if (v.is_none()) return NUMRT_FLAG_DEFAULT;
  if (PyBool_Check(v.ptr())) return v.ptr() == Py_True ? -1 : 0;
  return v.cast<int32_t>();
}

// A Long operand of the functions that compute in their operand's own type
// becomes a Double first: the library takes no Long there.
Number OwnType(Runtime& rt, const Number& x) {
  return x.type == kLong ? rt.Convert(x, kDouble) : x;
}

using refhost::HostArray;

std::vector<double> CashFlows(Runtime& rt, py::handle values) {
  std::vector<double> out;
  if (py::isinstance<py::array>(values) &&
      py::str(values.attr("dtype")).cast<std::string>() == "float64") {
    py::array_t<double, py::array::c_style | py::array::forcecast> a(values.cast<py::array>());
    out.assign(a.data(), a.data() + a.size());
    return out;
  }
  for (py::handle v : values) out.push_back(rt.ToDouble(ToNumber(v)));
  return out;
}

// The numeric value of an argument as the Double the finance slots take.
double D(Runtime& rt, py::handle v) { return rt.ToDouble(ToNumber(v)); }

template <typename F>
py::object Scalar(Runtime& rt, F&& call) {
  rt.Begin();
  auto result = call();
  rt.Check();
  if constexpr (std::is_base_of_v<py::handle, decltype(result)>) {
    return result;
  } else {
    return py::cast(result);
  }
}

py::object Evaluate(Runtime& rt, const std::string& text) {
  cli::Session& s = rt.session();
  s.stopAtErrors = true;
  rt.Begin();
  cli::Evaluator evaluator(s);
  cli::Value v;
  try {
    const cli::NodePtr tree = cli::ParseExpression(text);
    v = evaluator.Evaluate(*tree);
  } catch (const cli::ExpressionError& e) {
    rt.host().ClearErrors();
    py::object error =
        py::module_::import("numrt").attr("ExpressionError")(e.message, text, e.column);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
  } catch (const cli::RuntimeError&) {
    rt.Check();
  }
  rt.Check();
  switch (v.kind) {
    case cli::Kind::kLong: return py::int_(v.i32);
    case cli::Kind::kSingle: return MakeSingle(v.bits32);
    case cli::Kind::kDouble: return py::float_(std::bit_cast<double>(v.bits64));
    case cli::Kind::kCurrency: return MakeCurrency(static_cast<int64_t>(v.bits64));
    case cli::Kind::kBoolean: return py::bool_(v.i32 != 0);
    case cli::Kind::kText: return FromText(v.text);
    case cli::Kind::kDate:
      return FromDateParts(v.date ? std::optional<DateParts>(ReferenceHost::Parts(v.date))
                                  : std::nullopt);
    case cli::Kind::kArray: return py::cast(v.array);
    default: return py::none();
  }
}

}  // namespace

void DefineRuntime(py::module_& m) {
  py::class_<Runtime> c(m, "Runtime",
                        R"(One instance of the library: its random generator and its locale.

Every operation is one call of the instance's function table (obtained through
_libConstructor) with the operand types and the wanted result type in the
TypeWord. A runtime error the call raises becomes an exception of numrt.NumrtError
(one class per error number); `errors` on it lists every error the call raised.
One Runtime serves one call at a time; use one per thread.)");
  c.def(py::init([](py::object decimal, py::object grouping, py::object currency_symbol,
                    py::object currency_digits) {
          auto rt = std::make_unique<Runtime>();
          refhost::LocaleSettings& l = rt->host().locale;
          if (!decimal.is_none()) l.decimalSeparator = ToText(decimal);
          if (!grouping.is_none()) l.thousandsSeparator = ToText(grouping);
          if (!currency_symbol.is_none()) l.currencySymbol = ToText(currency_symbol);
          if (!currency_digits.is_none()) l.currencyDigits = currency_digits.cast<int32_t>();
          return rt;
        }),
        py::kw_only(), py::arg("decimal") = py::none(), py::arg("grouping") = py::none(),
        py::arg("currency_symbol") = py::none(), py::arg("currency_digits") = py::none());

  c.def(
       "close", &Runtime::Close,
       SlotDoc("Destroys the instance ({slots}); later calls raise ValueError.", NUMRT_SLOT_DESTROY)
           .c_str())
      .def_property_readonly("closed", &Runtime::closed)
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](Runtime& rt, py::args) {
        rt.Close();
        return false;
      });

  // The locale the host reports; read by the library at each operation that
  // needs it.  None: the locale reports nothing for that setting.
  const auto textSetting = [&c](const char* name,
                                std::optional<std::u16string> refhost::LocaleSettings::*field,
                                const char* doc) {
    c.def_property(
        name,
        [field](Runtime& rt) -> py::object {
          const auto& v = rt.host().locale.*field;
          return v ? py::object(FromText(*v)) : py::none();
        },
        [field](Runtime& rt, py::object v) {
          if (v.is_none()) {
            rt.host().locale.*field = std::nullopt;
          } else {
            rt.host().locale.*field = ToText(v);
          }
        },
        doc);
  };
  textSetting("decimal", &refhost::LocaleSettings::decimalSeparator,
              "The locale's decimal separator (default '.').");
  textSetting("grouping", &refhost::LocaleSettings::thousandsSeparator,
              "The locale's grouping separator (default ',').");
  textSetting("currency_symbol", &refhost::LocaleSettings::currencySymbol,
              "The locale's currency symbol (default '$').");
  c.def_property(
      "currency_digits",
      [](Runtime& rt) -> py::object {
        const auto& v = rt.host().locale.currencyDigits;
        return v ? py::object(py::int_(*v)) : py::none();
      },
      [](Runtime& rt, py::object v) {
        rt.host().locale.currencyDigits =
            v.is_none() ? std::nullopt : std::optional<int32_t>(v.cast<int32_t>());
      },
      "The locale's number of currency decimals (default 2).");

  // Operators (slots 1-14) and comparisons (15-20).
  for (const OperatorSlot& op : kOperators) {
    const int slot = op.wideSlot;
    const PromotionMask mask = op.mask;
    const std::string doc =
        SlotDoc(op.doc, slot) +
        " result: the wanted type (int, numrt.Single, float, numrt.Currency); by default "
        "the working type of the operator's promotion.";
    c.def(
        op.method,
        [slot, mask](Runtime& rt, py::object a, py::object b, py::object result) {
          const Number l = ToNumber(a), r = ToNumber(b);
          const uint32_t type =
              result.is_none() ? DefaultResult(mask, l.type, r.type) : ResultType(result);
          return Scalar(rt, [&] { return FromNumber(rt.Binary(slot, l, r, type)); });
        },
        py::arg("a"), py::arg("b"), py::arg("result") = py::none(), doc.c_str());
  }
  for (const ComparisonSlot& cmp : kComparisons) {
    const int slot = cmp.slot;
    const std::string doc = SlotDoc("Whether a " + std::string(cmp.dunder).substr(2, 2) +
                                        " b ({slots}), compared in the working type of the "
                                        "comparison.",
                                    slot);
    c.def(
        cmp.method,
        [slot](Runtime& rt, py::object a, py::object b) {
          const Number l = ToNumber(a), r = ToNumber(b);
          return Scalar(rt, [&] { return rt.Compare(slot, l, r); });
        },
        py::arg("a"), py::arg("b"), doc.c_str());
  }

  // Elementwise operations: a scalar, or an array or list of them.
  c.def(
      "convert",
      [](Runtime& rt, py::object x, py::object to) {
        const uint32_t type = ResultType(to);
        return Elementwise(rt, x, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.Convert(NumberOf(in, "convert"), type));
        });
      },
      py::arg("x"), py::arg("to"),
      SlotDoc("x as the type `to` ({slots}).", NUMRT_SLOT_CONVERT_WIDE).c_str());

  c.def(
      "round",
      [](Runtime& rt, py::object x, int32_t digits, py::object result) {
        const std::optional<uint32_t> wanted = OptionalResultType(result);
        return Elementwise(rt, x, [digits, wanted](Runtime& r, const Cell& in) {
          Number n = NumberOf(in, "round");
          const uint32_t type = wanted.value_or(n.type);
          if (n.type == kLong && type != kLong) n = r.Convert(n, kDouble);
          return NumberCell(r.RoundTo(n, digits, type));
        });
      },
      py::arg("x"), py::arg("digits") = 0, py::arg("result") = py::none(),
      SlotDoc("x rounded half to even at `digits` decimals ({slots}); result: the type, by "
              "default x's.",
              NUMRT_SLOT_ROUND_WIDE)
          .c_str());

  struct Math {
    const char* name;
    int wideSlot;
    const char* doc;
  };
  static const Math maths[] = {
      {"sin", NUMRT_SLOT_SINE_WIDE, "Sine ({slots})."},
      {"cos", NUMRT_SLOT_COSINE_WIDE, "Cosine ({slots})."},
      {"tan", NUMRT_SLOT_TANGENT_WIDE, "Tangent ({slots})."},
      {"atan", NUMRT_SLOT_ARC_TANGENT_WIDE, "Arctangent ({slots})."},
      {"log", NUMRT_SLOT_NATURAL_LOG_WIDE, "Natural logarithm ({slots})."},
      {"exp", NUMRT_SLOT_EXPONENTIAL_WIDE, "Exponential ({slots})."},
      {"sqrt", NUMRT_SLOT_SQUARE_ROOT_WIDE, "Square root ({slots})."},
  };
  for (const Math& f : maths) {
    const int slot = f.wideSlot;
    const std::string doc = SlotDoc(f.doc, slot) + " result: the type, by default float.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, py::object result) {
          const uint32_t type = OptionalResultType(result).value_or(kDouble);
          return Elementwise(rt, x, [slot, type](Runtime& r, const Cell& in) {
            return NumberCell(r.Unary(slot, NumberOf(in, "the math functions"), type));
          });
        },
        py::arg("x"), py::arg("result") = py::none(), doc.c_str());
  }

  static const Math signs[] = {
      {"abs", NUMRT_SLOT_ABSOLUTE_WIDE, "Absolute value ({slots})."},
      {"negate", NUMRT_SLOT_NEGATE_WIDE, "-x ({slots})."},
      {"floor", NUMRT_SLOT_FLOOR_WIDE, "The greatest whole number not above x ({slots})."},
      {"truncate", NUMRT_SLOT_TRUNCATE_WIDE, "x without its fraction ({slots})."},
  };
  for (const Math& f : signs) {
    const int slot = f.wideSlot;
    const std::string doc =
        SlotDoc(f.doc, slot) +
        " Computed in x's own type (an int through its float); result: the type, by default that.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, py::object result) {
          const std::optional<uint32_t> wanted = OptionalResultType(result);
          return Elementwise(rt, x, [slot, wanted](Runtime& r, const Cell& in) {
            const Number n = OwnType(r, NumberOf(in, "this function"));
            return NumberCell(r.Unary(slot, n, wanted.value_or(n.type)));
          });
        },
        py::arg("x"), py::arg("result") = py::none(), doc.c_str());
  }
  c.def(
      "sign",
      [](Runtime& rt, py::object x, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kLong);
        return Elementwise(rt, x, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.Unary(NUMRT_SLOT_SIGN_WIDE, NumberOf(in, "sign"), type));
        });
      },
      py::arg("x"), py::arg("result") = py::none(),
      SlotDoc("-1, 0 or 1 ({slots}); result by default int.", NUMRT_SLOT_SIGN_WIDE).c_str());

  c.def(
      "to_text",
      [](Runtime& rt, py::object x, bool padded) {
        return Elementwise(rt, x, [padded](Runtime& r, const Cell& in) {
          Number n = NumberOf(in, "to_text");
          if (in.kind == Cell::Kind::kBoolean) n = {kBoolean, n.bits};
          return TextCell(r.NumberToText(n, padded));
        });
      },
      py::arg("x"), py::arg("padded") = false,
      SlotDoc("The host's text of a number or bool ({slots}); padded: a blank before non-negative "
              "values and no 0 before the separator.",
              NUMRT_SLOT_NUMBER_TO_TEXT)
          .c_str());

  struct Renderer {
    const char* name;
    int slot;
    const char* doc;
  };
  static const Renderer renderers[] = {
      {"render_number", NUMRT_SLOT_RENDER_NUMBER, "x with the locale's separators ({slots})."},
      {"render_currency", NUMRT_SLOT_RENDER_CURRENCY,
       "x as a currency amount of the locale ({slots})."},
      {"render_percent", NUMRT_SLOT_RENDER_PERCENT, "x as a percentage ({slots})."},
  };
  for (const Renderer& f : renderers) {
    const int slot = f.slot;
    const std::string doc =
        SlotDoc(f.doc, slot) +
        " digits: decimals (-1 the locale's); leading_zero, parentheses (for negatives), "
        "grouping: True, False or None for the locale's default.";
    c.def(
        f.name,
        [slot](Runtime& rt, py::object x, int32_t digits, py::object leadingZero,
               py::object parentheses, py::object grouping) {
          const int32_t flags[4] = {digits, Flag(leadingZero), Flag(parentheses), Flag(grouping)};
          std::array<int32_t, 4> f{flags[0], flags[1], flags[2], flags[3]};
          return Elementwise(rt, x, [slot, f](Runtime& r, const Cell& in) {
            return TextCell(r.Render(slot, NumberOf(in, "the renderers"), f.data()));
          });
        },
        py::arg("x"), py::arg("digits") = -1, py::arg("leading_zero") = py::none(),
        py::arg("parentheses") = py::none(), py::arg("grouping") = py::none(), doc.c_str());
  }

  c.def(
      "parse",
      [](Runtime& rt, py::object text, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kDouble);
        return Elementwise(rt, text, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.TextToNumber(TextOf(in, "parse"), type));
        });
      },
      py::arg("text"), py::arg("result") = py::none(),
      SlotDoc("The number a text stands for, with the locale's separators ({slots}); result by "
              "default float.",
              NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)
          .c_str());
  c.def(
      "text_is_number",
      [](Runtime& rt, py::object text) {
        return Elementwise(rt, text, [](Runtime& r, const Cell& in) {
          return BooleanCell(r.TextIsNumber(TextOf(in, "text_is_number")));
        });
      },
      py::arg("text"),
      SlotDoc("Whether parse would read the text ({slots}).", NUMRT_SLOT_TEXT_IS_NUMBER).c_str());
  c.def(
      "to_bool",
      [](Runtime& rt, py::object x) {
        return Elementwise(rt, x, [](Runtime& r, const Cell& in) {
          return BooleanCell(r.NumberToBoolean(NumberOf(in, "to_bool")));
        });
      },
      py::arg("x"),
      SlotDoc("The truth value of a number ({slots}).", NUMRT_SLOT_NUMBER_TO_BOOLEAN).c_str());
  c.def(
      "from_bool",
      [](Runtime& rt, py::object b, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kDouble);
        if (type == kLong) ThrowTypeError("from_bool gives numrt.Single, float or numrt.Currency");
        return Elementwise(rt, b, [type](Runtime& r, const Cell& in) {
          return NumberCell(r.BooleanToNumber(NumberOf(in, "from_bool").Long(), type));
        });
      },
      py::arg("b"), py::arg("result") = py::none(),
      SlotDoc("The number of a truth value, -1 or 0 ({slots}); result by default float.",
              NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)
          .c_str());
  c.def(
      "date_to_number",
      [](Runtime& rt, py::object date, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kDouble);
        return Elementwise(rt, date, [type](Runtime& r, const Cell& in) {
          if (in.kind != Cell::Kind::kDate) ThrowTypeError("date_to_number takes datetime");
          return NumberCell(r.DateToNumber(in.date, type));
        });
      },
      py::arg("date"), py::arg("result") = py::none(),
      SlotDoc("The date serial of a datetime: days since 1899-12-30 and the time as a fraction "
              "({slots}).",
              NUMRT_SLOT_DATE_TO_NUMBER_WIDE)
          .c_str());
  c.def(
      "number_to_date",
      [](Runtime& rt, py::object x) {
        return Elementwise(rt, x, [](Runtime& r, const Cell& in) {
          return DateCell(r.NumberToDate(NumberOf(in, "number_to_date")));
        });
      },
      py::arg("x"),
      SlotDoc("The datetime of a date serial ({slots}); arrays give datetime64[s].",
              NUMRT_SLOT_NUMBER_TO_DATE)
          .c_str());

  c.def(
      "add_to_date",
      [](Runtime& rt, py::object a, py::object b) {
        const auto operand = [](py::handle v) {
          return IsDate(v) || v.is_none() ? Cell{Cell::Kind::kDate, {}, false, {}, ToDateParts(v)}
                                          : NumberCell(ToNumber(v));
        };
        const Cell l = operand(a), r = operand(b);
        rt.Begin();
        LentDate ld(rt.host(), l.date), rd(rt.host(), r.date);
        const auto word = [](const Cell& c, const LentDate& d) {
          return c.kind == Cell::Kind::kDate ? reinterpret_cast<NumrtOperandWord>(d.get())
                                             : c.number.Word();
        };
        const auto type = [](const Cell& c) {
          return c.kind == Cell::Kind::kDate ? kDateObject : c.number.type;
        };
        NumrtHostDate* out = nullptr;
        rt.Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE)(
            rt.instance(), word(l, ld), word(r, rd), NUMRT_TYPEWORD(type(l), type(r), kDateObject),
            &out);
        const auto parts = Runtime::TakeDate(out);
        rt.Check();
        return FromDateParts(parts);
      },
      py::arg("a"), py::arg("b"),
      SlotDoc("A date plus a number of days, either way round ({slots}).", NUMRT_SLOT_ADD_TO_DATE)
          .c_str());
  c.def(
      "subtract_from_date",
      [](Runtime& rt, py::object date, py::object x) -> py::object {
        const std::optional<DateParts> l = ToDateParts(date);
        const bool difference = IsDate(x) || x.is_none();
        const std::optional<DateParts> rDate = difference ? ToDateParts(x) : std::nullopt;
        const Number rNumber = difference ? Number{} : ToNumber(x);
        rt.Begin();
        LentDate ld(rt.host(), l), rd(rt.host(), rDate);
        const uint32_t tw = NUMRT_TYPEWORD(kDateObject, difference ? kDateObject : rNumber.type,
                                           difference ? kDouble : kDateObject);
        NumrtDateOrDouble out;
        out.bits = 0;
        rt.Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE)(
            rt.instance(), ld.get(),
            difference ? reinterpret_cast<NumrtOperandWord>(rd.get()) : rNumber.Word(), tw, &out);
        if (difference) {
          rt.Check();
          return py::float_(out.value);
        }
        const auto parts = Runtime::TakeDate(out.date);
        rt.Check();
        return FromDateParts(parts);
      },
      py::arg("date"), py::arg("x"),
      SlotDoc("date minus a number of days (a datetime), or minus a date (the days between, a "
              "float) ({slots}).",
              NUMRT_SLOT_SUBTRACT_FROM_DATE)
          .c_str());

  // The random generator (slots 51-53).
  c.def(
      "next_random",
      [](Runtime& rt) {
        return Scalar(rt, [&] {
          return MakeSingle(static_cast<uint32_t>(
              rt.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(rt.instance())));
        });
      },
      SlotDoc("The next number of the instance's generator, a Single in [0, 1) ({slots}).",
              NUMRT_SLOT_NEXT_RANDOM)
          .c_str());
  c.def(
      "seed_random_from_clock",
      [](Runtime& rt) {
        return Scalar(rt, [&] {
          return rt.Slot<NumrtSeedRandomFromClockFn>(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(
              rt.instance());
        });
      },
      SlotDoc("Seeds the generator from the tick count and returns the tick ({slots}).",
              NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)
          .c_str());
  c.def(
      "seed_random",
      [](Runtime& rt, py::object seed) {
        const int32_t s = ToNumber(seed).type == kLong ? ToNumber(seed).Long()
                                                       : rt.Convert(ToNumber(seed), kLong).Long();
        rt.Begin();
        rt.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(rt.instance(), s);
        rt.Check();
      },
      py::arg("seed"), SlotDoc("Seeds the generator ({slots}).", NUMRT_SLOT_SEED_RANDOM).c_str());

  // Financial functions (slots 67-79): numbers as the Doubles they take.
  using A = py::arg;
  // Four amounts and the timing flag (type 1: payments at the start of periods).
  const auto annuity = [&c](const char* name, int slot, std::array<const char*, 4> names,
                            const char* doc) {
    c.def(
        name,
        [slot](Runtime& rt, py::object p0, py::object p1, py::object p2, py::object p3,
               int32_t type) {
          const double a[4] = {D(rt, p0), D(rt, p1), D(rt, p2), D(rt, p3)};
          return Scalar(rt, [&] {
            double out = 0;
            rt.Slot<NumrtAnnuityFn>(slot)(rt.instance(), &a[0], &a[1], &a[2], &a[3], type, &out);
            return out;
          });
        },
        A(names[0]), A(names[1]), A(names[2]), A(names[3]) = 0.0, A("type") = 0,
        SlotDoc(doc, slot).c_str());
  };
  annuity("fv", NUMRT_SLOT_FUTURE_VALUE, {"rate", "nper", "pmt", "pv"},
          "Future value of an annuity ({slots}).");
  annuity("pv", NUMRT_SLOT_PRESENT_VALUE, {"rate", "nper", "pmt", "fv"},
          "Present value of an annuity ({slots}).");
  annuity("pmt", NUMRT_SLOT_PAYMENT, {"rate", "nper", "pv", "fv"}, "Payment per period ({slots}).");
  annuity("nper", NUMRT_SLOT_PERIOD_COUNT, {"rate", "pmt", "pv", "fv"},
          "Number of periods ({slots}).");
  // The parts of one payment: rate, period, periods, present and future value, timing.
  const auto paymentPart = [&c](const char* name, int slot, const char* doc) {
    c.def(
        name,
        [slot](Runtime& rt, py::object rate, py::object per, py::object nper, py::object pv,
               py::object fv, int32_t type) {
          const double a[5] = {D(rt, rate), D(rt, per), D(rt, nper), D(rt, pv), D(rt, fv)};
          return Scalar(rt, [&] {
            double out = 0;
            rt.Slot<NumrtAnnuityPeriodFn>(slot)(rt.instance(), &a[0], &a[1], &a[2], &a[3], &a[4],
                                                type, &out);
            return out;
          });
        },
        A("rate"), A("per"), A("nper"), A("pv"), A("fv") = 0.0, A("type") = 0,
        SlotDoc(doc, slot).c_str());
  };
  paymentPart("ipmt", NUMRT_SLOT_INTEREST_PAYMENT, "Interest part of payment `per` ({slots}).");
  paymentPart("ppmt", NUMRT_SLOT_PRINCIPAL_PAYMENT, "Principal part of payment `per` ({slots}).");
  c.def(
      "rate",
      [](Runtime& rt, py::object nper, py::object pmt, py::object pv, py::object fv, int32_t type,
         py::object guess) {
        const double a[5] = {D(rt, nper), D(rt, pmt), D(rt, pv), D(rt, fv), D(rt, guess)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], type, &a[4], &out);
          return out;
        });
      },
      A("nper"), A("pmt"), A("pv"), A("fv") = 0.0, A("type") = 0, A("guess") = 0.1,
      SlotDoc("Interest rate per period ({slots}).", NUMRT_SLOT_RATE_PER_PERIOD).c_str());
  c.def(
      "npv",
      [](Runtime& rt, py::object rate, py::object values) {
        const double r = D(rt, rate);
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE)(rt.instance(), &r,
                                                                        flows.data(), &out);
          return out;
        });
      },
      A("rate"), A("values"),
      SlotDoc("Net present value of cash flows at the ends of periods ({slots}).",
              NUMRT_SLOT_NET_PRESENT_VALUE)
          .c_str());
  c.def(
      "irr",
      [](Runtime& rt, py::object values, py::object guess) {
        const double g = D(rt, guess);
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)(
              rt.instance(), flows.data(), &g, &out);
          return out;
        });
      },
      A("values"), A("guess") = 0.1,
      SlotDoc("Internal rate of return of cash flows ({slots}).",
              NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)
          .c_str());
  c.def(
      "mirr",
      [](Runtime& rt, py::object values, py::object financeRate, py::object reinvestRate) {
        const double f = D(rt, financeRate), r = D(rt, reinvestRate);
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)(
              rt.instance(), flows.data(), &f, &r, &out);
          return out;
        });
      },
      A("values"), A("finance_rate"), A("reinvest_rate"),
      SlotDoc("Modified internal rate of return ({slots}).",
              NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)
          .c_str());
  c.def(
      "ddb",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life, py::object period,
         py::object factor) {
        const double a[5] = {D(rt, cost), D(rt, salvage), D(rt, life), D(rt, period),
                             D(rt, factor)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], &a[4], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"), A("period"), A("factor") = 2.0,
      SlotDoc("Declining-balance depreciation ({slots}).", NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)
          .c_str());
  c.def(
      "sln",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life) {
        const double a[3] = {D(rt, cost), D(rt, salvage), D(rt, life)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
              rt.instance(), &a[0], &a[1], &a[2], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"),
      SlotDoc("Straight-line depreciation per period ({slots}).",
              NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)
          .c_str());
  c.def(
      "syd",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life, py::object period) {
        const double a[4] = {D(rt, cost), D(rt, salvage), D(rt, life), D(rt, period)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"), A("period"),
      SlotDoc("Sum-of-years'-digits depreciation ({slots}).", NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)
          .c_str());

  c.def(
      "is_digit_of_base",
      [](Runtime& rt, py::object character, int32_t base) {
        uint32_t ch = 0;
        if (PyUnicode_Check(character.ptr())) {
          const std::u16string t = ToText(character);
          if (t.size() != 1) ThrowTypeError("is_digit_of_base takes one character");
          ch = t[0];
        } else {
          ch = character.cast<uint32_t>();
        }
        return Scalar(rt, [&] {
          return rt.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(rt.instance(), ch,
                                                                            base) != 0;
        });
      },
      A("character"), A("base"),
      SlotDoc("Whether the character (a str of one, or a UTF-16 code unit) is a digit of base 8, "
              "10 or 16 ({slots}).",
              NUMRT_SLOT_IS_DIGIT_OF_BASE)
          .c_str());

  c.def("eval", &Evaluate, A("expression"),
        "Evaluates an expression of the numrt command's grammar on this instance: eval('3 + 0.5') "
        "is 3.5.");

  // For replaying recorded calls: switches of the reference host that make
  // its calls fail (createObject, getLocaleInfo, createDate, allocate).
  c.def("_host_failure", [](Runtime& rt, const std::string& name, bool on) {
    refhost::FailureSwitches& f = rt.host().fail;
    if (name == "createObject")
      f.createObject = on;
    else if (name == "getLocaleInfo")
      f.getLocaleInfo = on;
    else if (name == "createDate")
      f.createDate = on;
    else
      throw py::value_error("no such host failure: " + name);
  });
  // The reference host's failure schedule: the fail_at-th host call with a
  // failure path fails (and every later one, from_then_on) in a style (0: a
  // failure status and null out, 1: a failure status and the out kept, 2: a
  // success status and null out).  Returns nothing; _injected_host_failures
  // says how many calls it made fail since.
  c.def(
      "_arm_host_failure",
      [](Runtime& rt, int64_t failAt, bool fromThenOn, int32_t style) {
        if (style < 0 || style > 2) throw py::value_error("a failure style is 0, 1 or 2");
        rt.host().Arm({failAt, fromThenOn, static_cast<refhost::FailureStyle>(style),
                       refhost::kEveryHostCall});
      },
      py::arg("fail_at"), py::arg("from_then_on") = false, py::arg("style") = 0);
  c.def("_injected_host_failures", [](Runtime& rt) { return rt.host().injectedFailures; });
  c.def(
      "_live_host_objects", [](Runtime& rt) { return rt.host().LiveObjects(); },
      "Host texts, dates and locale objects alive (the locale's two, once used, until close).");
  c.def("_host_faults", [](Runtime& rt) { return rt.host().faults; });
  InstallFastMethods(c);
}

}  // namespace numrt::python

PYBIND11_MODULE(_numrt, m) {
  m.doc() = "The numrt library through its function table, with the reference host.";
  numrt::python::DefineValues(m);
  numrt::python::DefineRuntime(m);
  // The one wording of each runtime error number: the exception classes of
  // the package take theirs from here.
  namespace py = pybind11;
  py::dict descriptions;
  for (const numrt::ErrorDescriptionEntry& e : numrt::kErrorDescriptions) {
    descriptions[py::int_(numrt::ToInt(e.number))] = e.description;
  }
  m.attr("ERROR_DESCRIPTIONS") = descriptions;
  m.def("describe_error", &numrt::ErrorDescription, py::arg("number"),
        "The wording of a runtime error number; \"runtime error\" for one the library does not "
        "raise.");
  numrt::python::arrays::DefineArrays(m);
}
