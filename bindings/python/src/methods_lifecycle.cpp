// numrt.Runtime: construction, close, the locale the host reports, and
// pickling.
#include <optional>
#include <random>
#include <string>

#include "expression/vectors.h"
#include "runtime_methods.h"

namespace numrt::python {

namespace {

// The library shows the first UTF-16 unit of the locale's currency symbol
// (and "$" for an empty one): a longer text would render as a different
// symbol without a word, so it is refused.
std::u16string CurrencySymbol(py::handle value) {
  std::u16string text = ToText(value);
  if (text.size() != 1) {
    ThrowValueError(
        "the currency symbol is one UTF-16 unit (the library shows only the first, "
        "and '$' for an empty text), not " +
        py::repr(value).cast<std::string>());
  }
  return text;
}

// The same for a separator: the library uses its first UTF-16 unit, and its
// default for an empty text.
std::u16string Separator(py::handle value, const char* what, const char* fallback) {
  std::u16string text = ToText(value);
  if (text.size() != 1) {
    ThrowValueError(std::string("the ") + what +
                    " separator is one UTF-16 unit (the library uses only the first, and '" +
                    fallback + "' for an empty text), not " + py::repr(value).cast<std::string>());
  }
  return text;
}

// The digits the host reports: "none" is kCurrencyDigitsNone, which the
// library takes as its default where reporting nothing would keep the
// digits it read last; it reads back as None.
int32_t ReportedDigits(py::handle v) {
  return v.is_none() ? expression::kCurrencyDigitsNone : v.cast<int32_t>();
}
py::object DigitsSetting(const std::optional<int32_t>& v) {
  return v && *v != expression::kCurrencyDigitsNone ? py::object(py::int_(*v)) : py::none();
}

// A seed from the operating system's random source, in the generator's
// range 1 .. 2**31 - 2.
int32_t FreshSeed() {
  std::random_device source;
  std::uniform_int_distribution<int32_t> range(1, 2147483646);
  return range(source);
}

// Pickling: the locale settings as the host reports them (None: reports
// nothing) and the generator's record, which the copy replays: its seed and
// as many draws (None: never seeded).
void DefineRuntimeState(RuntimeClass& c) {
  using Setting = std::optional<std::u16string>;
  const auto text = [](const Setting& v) -> py::object {
    return v ? py::object(FromText(*v)) : py::none();
  };
  const auto setting = [](py::handle v) -> Setting {
    return v.is_none() ? std::nullopt : Setting(ToText(v));
  };
  c.def(py::pickle(
      [text](Runtime& rt) {
        const auto held = rt.Hold();
        rt.instance();  // a closed runtime raises
        const refhost::LocaleSettings& l = rt.host().locale;
        const GeneratorRecord& g = rt.generator();
        return py::make_tuple(text(l.decimalSeparator), text(l.thousandsSeparator),
                              text(l.currencySymbol), DigitsSetting(l.currencyDigits),
                              g.seeded ? py::object(py::make_tuple(g.seed, g.draws)) : py::none());
      },
      [setting](const py::tuple& state) {
        if (state.size() != 5) ThrowValueError("not the state of a numrt.Runtime");
        auto rt = std::make_unique<Runtime>();
        refhost::LocaleSettings& l = rt->host().locale;
        l.decimalSeparator = setting(state[0]);
        l.thousandsSeparator = setting(state[1]);
        l.currencySymbol = setting(state[2]);
        l.currencyDigits = ReportedDigits(state[3]);
        if (!state[4].is_none()) {
          const py::tuple g = state[4];
          rt->SeedRandom(g[0].cast<int32_t>());
          for (uint64_t i = 0, n = g[1].cast<uint64_t>(); i < n; ++i) rt->NextRandom();
        }
        return rt;
      }));
}

}  // namespace

void DefineLifecycle(RuntimeClass& c) {
  c.def(py::init([](py::object decimal, py::object grouping, py::object currency_symbol,
                    py::object currency_digits, py::object seed, py::object record) {
          // The seed first: a wrong one raises before an instance is made.
          std::optional<int32_t> first;
          if (py::isinstance<py::str>(seed)) {
            if (seed.cast<std::string>() != "fresh") {
              ThrowValueError("seed is None, 'fresh' or an int, not " +
                              py::repr(seed).cast<std::string>());
            }
            first = FreshSeed();
          } else if (!seed.is_none()) {
            // An int, or what stands for one (a NumPy integer): not a bool.
            if (PyBool_Check(seed.ptr()) || PyIndex_Check(seed.ptr()) == 0) {
              ThrowTypeError("seed is None, 'fresh' or an int, not " + TypeName(seed));
            }
            const py::object whole = py::reinterpret_steal<py::object>(PyNumber_Index(seed.ptr()));
            if (!whole) throw py::error_already_set();
            first = ToNumber(whole).Long();  // beyond 32 bits: error 6
          }
          std::shared_ptr<record::Sink> recording;
          if (!record.is_none()) {
            // A path (str or os.PathLike); a file that cannot be written is
            // reported once on standard error and the calls go on.
            record::SinkOptions options;
            options.path = py::module_::import("os").attr("fsdecode")(record).cast<std::string>();
            recording = record::OpenSink(options);
          }
          auto rt = std::make_unique<Runtime>(recording);
          refhost::LocaleSettings& l = rt->host().locale;
          if (!decimal.is_none()) l.decimalSeparator = Separator(decimal, "decimal", ".");
          if (!grouping.is_none()) l.thousandsSeparator = Separator(grouping, "grouping", ",");
          if (!currency_symbol.is_none()) l.currencySymbol = CurrencySymbol(currency_symbol);
          if (!currency_digits.is_none()) l.currencyDigits = currency_digits.cast<int32_t>();
          if (first) rt->SeedRandom(*first);
          return rt;
        }),
        py::kw_only(), py::arg("decimal") = py::none(), py::arg("grouping") = py::none(),
        py::arg("currency_symbol") = py::none(), py::arg("currency_digits") = py::none(),
        py::arg("seed") = py::none(), py::arg("record") = py::none(),
        "A new instance with the locale settings given (None: the host's defaults). record: a "
        "path to write every slot call to, as libnumrt_record does (docs/porting.md), flushed "
        "at close() and at exit. seed: "
        "None (the default) seeds the generator from the millisecond tick at its first draw, "
        "so two runtimes made in the same millisecond draw the same numbers; 'fresh' seeds it "
        "from the operating system's random source, an int with that seed.");
  DefineRuntimeState(c);

  c.def(
       "close",
       [](Runtime& rt) {
         const auto held = rt.Hold();  // after another thread's call
         rt.Close();
       },
       SlotDoc("Destroys the instance ({slots}); later calls raise ValueError.", NUMRT_SLOT_DESTROY)
           .c_str())
      .def_property_readonly("closed", &Runtime::closed)
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](Runtime& rt, py::args) {
        const auto held = rt.Hold();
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
          const auto held = rt.Hold();
          const auto& v = rt.host().locale.*field;
          return v ? py::object(FromText(*v)) : py::none();
        },
        [field](Runtime& rt, py::object v) {
          std::optional<std::u16string> text;
          if (!v.is_none()) {
            text = field == &refhost::LocaleSettings::currencySymbol ? CurrencySymbol(v)
                   : field == &refhost::LocaleSettings::decimalSeparator
                       ? Separator(v, "decimal", ".")
                       : Separator(v, "grouping", ",");
          }
          const auto held = rt.Hold();  // not under another thread's call
          rt.host().locale.*field = std::move(text);
        },
        doc);
  };
  textSetting("decimal", &refhost::LocaleSettings::decimalSeparator,
              "The locale's decimal separator (default '.').");
  textSetting("grouping", &refhost::LocaleSettings::thousandsSeparator,
              "The locale's grouping separator (default ',').");
  textSetting("currency_symbol", &refhost::LocaleSettings::currencySymbol,
              "The locale's currency symbol (default '$').");
  // Recorded calls replay locales whose symbol or separators are longer or
  // empty (the library's own rule is tested by them): the host then reports
  // the text as it is.
  const auto reported = [&c](const char* name,
                             std::optional<std::u16string> refhost::LocaleSettings::*field,
                             const char* doc) {
    c.def(
        name,
        [field](Runtime& rt, py::object v) {
          std::optional<std::u16string> text;
          if (!v.is_none()) text = ToText(v);
          const auto held = rt.Hold();
          rt.host().locale.*field = std::move(text);
        },
        py::arg("text"), doc);
  };
  reported("_report_currency_symbol", &refhost::LocaleSettings::currencySymbol,
           "The host reports this text as the currency symbol, whatever its length.");
  reported("_report_decimal", &refhost::LocaleSettings::decimalSeparator,
           "The host reports this text as the decimal separator, whatever its length.");
  reported("_report_grouping", &refhost::LocaleSettings::thousandsSeparator,
           "The host reports this text as the grouping separator, whatever its length.");
  c.def_property(
      "currency_digits",
      [](Runtime& rt) -> py::object {
        const auto held = rt.Hold();
        const auto& v = rt.host().locale.currencyDigits;
        return DigitsSetting(v);
      },
      [](Runtime& rt, py::object v) {
        const int32_t digits = ReportedDigits(v);
        const auto held = rt.Hold();
        rt.host().locale.currencyDigits = digits;
      },
      "The locale's number of currency decimals (default 2; None: the default again).");
}

}  // namespace numrt::python
