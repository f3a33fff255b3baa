// numrt.Runtime: construction, close, the locale the host reports, and
// pickling.
#include <optional>
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

namespace {

// Pickling: the locale settings as the host reports them (None: reports
// nothing) and the generator's record, which the copy replays: its seed and
// as many draws (None: never seeded).
void DefineRuntimeState(RuntimeClass& c) {
  using Setting = std::optional<std::u16string>;
  // An absent setting becomes None while an empty string stays a string, so the two states remain
  // distinct through the round trip.
  const auto text = [](const Setting& v) -> py::object {
    return v ? py::object(FromText(*v)) : py::none();
  };
  const auto setting = [](py::handle v) -> Setting {
    return v.is_none() ? std::nullopt : Setting(ToText(v));
  };
  // The two callables must agree on the layout: decimal separator, thousands separator, currency
  // symbol, currency digits, generator record. An entry added to one needs its place in the other
  // and a new count in the size check.
  c.def(py::pickle(
      [text](Runtime& rt) {
        rt.instance();  // a closed runtime raises
        const refhost::LocaleSettings& l = rt.host().locale;
        const GeneratorRecord& g = rt.generator();
        return py::make_tuple(
            text(l.decimalSeparator), text(l.thousandsSeparator), text(l.currencySymbol),
            l.currencyDigits ? py::object(py::int_(*l.currencyDigits)) : py::none(),
            g.seeded ? py::object(py::make_tuple(g.seed, g.draws)) : py::none());
      },
      [setting](const py::tuple& state) {
        if (state.size() != 5) ThrowValueError("not the state of a numrt.Runtime");
        auto rt = std::make_unique<Runtime>();
        refhost::LocaleSettings& l = rt->host().locale;
        l.decimalSeparator = setting(state[0]);
        l.thousandsSeparator = setting(state[1]);
        l.currencySymbol = setting(state[2]);
        l.currencyDigits =
            state[3].is_none() ? std::nullopt : std::optional<int32_t>(state[3].cast<int32_t>());
        // A None record leaves the new runtime unseeded, so its first draw seeds it from the
        // clock.
        if (!state[4].is_none()) {
          const py::tuple g = state[4];
          // The generator's state is rebuilt by replay: SeedRandom sets the record to the seed
          // with 0 draws, and the loop counts the draws back up. Seed 7 with 3 draws ends as
          // {true, 7, 3}. The time this takes grows with the number of draws.
          rt->SeedRandom(g[0].cast<int32_t>());
          for (uint64_t i = 0, n = g[1].cast<uint64_t>(); i < n; ++i) rt->NextRandom();
        }
        return rt;
      }));
}

}  // namespace

void DefineLifecycle(RuntimeClass& c) {
  c.def(py::init([](py::object decimal, py::object grouping, py::object currency_symbol,
                    py::object currency_digits) {
          auto rt = std::make_unique<Runtime>();
          refhost::LocaleSettings& l = rt->host().locale;
          // None here means not given and keeps what the host starts with; assigning None to the
          // property of the same name clears the setting instead.
          if (!decimal.is_none()) l.decimalSeparator = ToText(decimal);
          if (!grouping.is_none()) l.thousandsSeparator = ToText(grouping);
          if (!currency_symbol.is_none()) l.currencySymbol = ToText(currency_symbol);
          if (!currency_digits.is_none()) l.currencyDigits = currency_digits.cast<int32_t>();
          return rt;
        }),
        py::kw_only(), py::arg("decimal") = py::none(), py::arg("grouping") = py::none(),
        py::arg("currency_symbol") = py::none(), py::arg("currency_digits") = py::none());
  DefineRuntimeState(c);

  // Close may be called again, since resetting an empty session pointer does nothing; a with block
  // can thus end on a runtime that its body has closed already.
  c.def(
       "close", &Runtime::Close,
       SlotDoc("Destroys the instance ({slots}); later calls raise ValueError.", NUMRT_SLOT_DESTROY)
           .c_str())
      .def_property_readonly("closed", &Runtime::closed)
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](Runtime& rt, py::args) {
        // Returning false lets an exception from the with block go on to the caller once the
        // instance is gone.
        rt.Close();
        return false;
      });

  // The locale the host reports; read by the library at each operation that
  // needs it.  None: the locale reports nothing for that setting.
  const auto textSetting = [&c](const char* name,
                                std::optional<std::u16string> refhost::LocaleSettings::*field,
                                const char* doc) {
    // One getter and setter pair serves the three text settings: field is a pointer to member,
    // captured by value, that picks the setting from the host's locale at call time. It works on a
    // closed runtime too, as host() needs no session.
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
        // The cast runs before the assignment, so a value that does not fit an int32_t throws and
        // leaves the old setting in place.
        rt.host().locale.currencyDigits =
            v.is_none() ? std::nullopt : std::optional<int32_t>(v.cast<int32_t>());
      },
      "The locale's number of currency decimals (default 2).");
}

}  // namespace numrt::python
