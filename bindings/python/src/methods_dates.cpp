// numrt.Runtime: dates and numbers (slots 28-30), adding to and subtracting
// from dates (65, 66).
#include <optional>

#include "runtime_methods.h"

namespace numrt::python {

using refhost::DateParts;

// The two conversions run cell by cell through Elementwise. The two date operations take one pair
// of operands and call the slot here in a fixed order: convert the operands, Begin, lend the dates
// to the host, call, take the result, Check.
void DefineDates(RuntimeClass& c) {
  c.def(
      "date_to_number",
      [](Runtime& rt, py::object date, py::object result) {
        const uint32_t type = OptionalResultType(result).value_or(kDouble);
        return Elementwise(rt, date, [type](Runtime& r, const Cell& in) {
          // Tested for each cell, so a plain number is refused rather than read as a serial.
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
        // None counts as a date operand here, not as a number; what is neither a date nor None
        // must convert through ToNumber.
        const auto operand = [](py::handle v) {
          return IsDate(v) || v.is_none() ? Cell{Cell::Kind::kDate, {}, false, {}, ToDateParts(v)}
                                          : NumberCell(ToNumber(v));
        };
        // Converted before Begin, so an operand of a wrong type raises before the slot call
        // starts.
        const Cell l = operand(a), r = operand(b);
        const auto call = rt.Begin();
        // The operand words carry the raw pointers of these two, so both must outlive the slot
        // call. For a number operand the lent date goes unread.
        LentDate ld(rt.host(), l.date), rd(rt.host(), r.date);
        const auto word = [](const Cell& c, const LentDate& d) {
          return c.kind == Cell::Kind::kDate ? reinterpret_cast<NumrtOperandWord>(d.get())
                                             : c.number.Word();
        };
        // Must choose by the same test as word: the type tells the library whether the operand
        // word is a pointer or a number's bits.
        const auto type = [](const Cell& c) {
          return c.kind == Cell::Kind::kDate ? kDateObject : c.number.type;
        };
        NumrtHostDate* out = nullptr;
        rt.Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE)(
            rt.instance(), word(l, ld), word(r, rd), NUMRT_TYPEWORD(type(l), type(r), kDateObject),
            &out);
        // Taken before Check, which throws when the host has errors; in the other order a date
        // handed out along with an error would never be taken.
        const auto parts = refhost::ReferenceHost::TakeDate(out);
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
        // Decides the whole call: the second operand's word, the result type and which member of
        // out is read. None counts as a date, so it gives a float.
        const bool difference = IsDate(x) || x.is_none();
        const std::optional<DateParts> rDate = difference ? ToDateParts(x) : std::nullopt;
        const Number rNumber = difference ? Number{} : ToNumber(x);
        const auto call = rt.Begin();
        LentDate ld(rt.host(), l), rd(rt.host(), rDate);
        // Date minus date is typed (kDateObject, kDateObject, kDouble); date minus a Double is
        // (kDateObject, kDouble, kDateObject).
        const uint32_t tw = NUMRT_TYPEWORD(kDateObject, difference ? kDateObject : rNumber.type,
                                           difference ? kDouble : kDateObject);
        NumrtDateOrDouble out;
        // Cleared first, so that out has a defined value even if the slot fails without writing
        // it.
        out.bits = 0;
        rt.Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE)(
            rt.instance(), ld.get(),
            difference ? reinterpret_cast<NumrtOperandWord>(rd.get()) : rNumber.Word(), tw, &out);
        // A difference is a plain double with nothing to take from the host, so Check can come
        // first; the date below is taken before it.
        if (difference) {
          rt.Check();
          return py::float_(out.value);
        }
        const auto parts = refhost::ReferenceHost::TakeDate(out.date);
        rt.Check();
        return FromDateParts(parts);
      },
      py::arg("date"), py::arg("x"),
      SlotDoc("date minus a number of days (a datetime), or minus a date (the days between, a "
              "float) ({slots}).",
              NUMRT_SLOT_SUBTRACT_FROM_DATE)
          .c_str());
}

}  // namespace numrt::python
