// numrt.Runtime: numbers as texts (slot 25), the renderers (60, 61, 63),
// texts as numbers (23, 24, 64) and digits of a base (80).
#include <array>
#include <string>

#include "runtime_methods.h"

namespace numrt::python {

namespace {

// The flags of the renderers: None is the slot's default, a bool off or on,
// an int as it is.
int32_t Flag(py::handle v) {
  if (v.is_none()) return NUMRT_FLAG_DEFAULT;
  // The bool test has to come before the cast, since a Python bool is also an int: True would
  // otherwise arrive as 1. Here True gives -1 and False 0, the host's truth values, while the int
  // 1 stays 1.
  if (PyBool_Check(v.ptr())) return v.ptr() == Py_True ? -1 : 0;
  return v.cast<int32_t>();
}

}  // namespace

void DefineText(RuntimeClass& c) {
  c.def(
      "to_text",
      [](Runtime& rt, py::object x, bool padded) {
        return Elementwise(rt, x, [padded](Runtime& r, const Cell& in) {
          Number n = NumberOf(in, "to_text");
          // Marks a truth value as Boolean with its bits unchanged. As a Long it would be turned
          // into a Double by NumberToText and reach the slot as a number.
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
          // The order is fixed by Render, which passes flags[0] to flags[3] on to the slot.
          // digits=2, leading_zero=True and grouping=False give {2, -1, NUMRT_FLAG_DEFAULT, 0}.
          const int32_t flags[4] = {digits, Flag(leadingZero), Flag(parentheses), Flag(grouping)};
          // The cell function carries its own copy of the flags, worked out once before
          // Elementwise runs; data() gives Render the pointer it takes.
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
        // None gives Double. TextToNumber uses the wide slot for Double and Currency and the
        // narrow one for Long and Single, so the type chosen here also picks the slot.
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
      "is_digit_of_base",
      [](Runtime& rt, py::object character, int32_t base) {
        uint32_t ch = 0;
        if (PyUnicode_Check(character.ptr())) {
          const std::u16string t = ToText(character);
          // The length counts UTF-16 code units, so besides the empty string and longer texts this
          // refuses a character outside the basic plane, which takes a surrogate pair, that is two
          // units.
          if (t.size() != 1) ThrowTypeError("is_digit_of_base takes one character");
          ch = t[0];
        } else {
          // An int is taken as the code unit itself: 55 asks the same as the string "7".
          ch = character.cast<uint32_t>();
        }
        // The slot answers with an integer; comparing it with 0 turns it into a bool for Python.
        return Scalar(rt, [&] {
          return rt.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(rt.instance(), ch,
                                                                            base) != 0;
        });
      },
      py::arg("character"), py::arg("base"),
      SlotDoc("Whether the character (a str of one, or a UTF-16 code unit) is a digit of base 8, "
              "10 or 16 ({slots}).",
              NUMRT_SLOT_IS_DIGIT_OF_BASE)
          .c_str());
}

}  // namespace numrt::python
