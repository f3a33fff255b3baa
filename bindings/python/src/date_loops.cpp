// The loops of dates: datetime64 and datetime elements to host dates and
// back (seconds since 1970, proleptic Gregorian), serials to dates, and the
// date arithmetic of slots 65 and 66.
#include "loop_support.h"

namespace numrt::python::arrays {

using refhost::DateParts;

namespace {

// Days since 1970-01-01 of a date of the years 1 to 9999 (the host's dates
// lie in 100 to 9999): unsigned 32-bit steps, the divisions by constants.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
  const uint32_t y = static_cast<uint32_t>(year) - (month <= 2 ? 1u : 0u);
  const uint32_t m = static_cast<uint32_t>(month);
  const uint32_t era = y / 400;
  const uint32_t yoe = y - era * 400;
  const uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<uint32_t>(day) - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The seconds of a datetime64 element of a unit (ticks per second, or
// negated, seconds per tick); false when it has a fraction of a second or
// lies beyond the dates of the library.
bool SecondsOfTicks(int64_t perSecond, int64_t ticks, int64_t& seconds) {
  if (perSecond > 0) {
    if (ticks % perSecond != 0) return false;
    seconds = ticks / perSecond;
    return true;
  }
  const int64_t perTick = -perSecond;  // a unit of whole seconds
  const int64_t limit = int64_t{400} * 366 * 86400 * 100;
  if (ticks > limit / perTick || ticks < -limit / perTick) return false;
  seconds = ticks * perTick;
  return true;
}

}  // namespace

int64_t SecondsOfParts(const DateParts& p) {
  return DaysFromCivil(p.year, p.month, p.day) * 86400 + int64_t{p.hour} * 3600 +
         int64_t{p.minute} * 60 + p.second;
}

DateParts PartsOfSeconds(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t rest = seconds - days * 86400;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  DateParts p;
  p.year = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
  p.month = static_cast<int32_t>(m);
  p.day = static_cast<int32_t>(d);
  p.hour = static_cast<int32_t>(rest / 3600);
  p.minute = static_cast<int32_t>(rest / 60 % 60);
  p.second = static_cast<int32_t>(rest % 60);
  return p;
}

namespace {

// Serials to datetime64[s]: the serial's word straight from the element.
template <Kind In>
void NumberToDateShort(LoopContext& c, char** args, Index n, const Index* steps) {
  NumrtLibInstance* self = c.instance;
  const std::vector<int32_t>& errors = c.host->errors;
  const auto f = NUMRT_SLOT(self, NUMRT_SLOT_NUMBER_TO_DATE, NumrtNumberToDateFn);
  const uint32_t tw = NUMRT_TYPEWORD(LibraryType(In), 0, kDateObject);
  const char* in = args[0];
  char* out = args[1];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, in += steps[0], out += steps[1]) {
    NumrtOperandWord w;
    const bool ok = WordOf<In>(in, w);
    NumrtHostDate* d = nullptr;
    if (ok) [[likely]]
      f(self, w, tw, &d);
    const std::optional<DateParts> parts = refhost::ReferenceHost::TakeDate(d);
    // A call that raised gives no date (what it hands back is no day of the
    // calendar): NaT, under every policy.
    Store<int64_t>(out, parts && errors.empty() ? SecondsOfParts(*parts) : kNaT);
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  c.seen = base + n;
}

// A date element (datetime64 of a unit, or an object array's datetime or
// None) as date parts, NaT and None the null date; false when the call
// faults on it (a Python error of the object, a date the host cannot carry).
bool ReadDate(LoopContext& c, Kind k, const char* at, int64_t perSecond,
              std::optional<DateParts>& parts) {
  if (k == Kind::kObjectDate) {
    PyObject* o = Load<PyObject*>(at);
    try {
      parts = ToDateParts(o == nullptr ? Py_None : o);
    } catch (py::error_already_set& e) {
      c.pending = std::move(e);
      c.failedSeen = c.seen;
      c.stopped = true;
      return false;
    }
  } else {
    const int64_t ticks = Load<int64_t>(at);
    if (ticks != kNaT) {
      int64_t seconds = 0;
      if (!SecondsOfTicks(perSecond, ticks, seconds)) {
        Fault(c, PyExc_ValueError,
              "the host's dates carry whole seconds from the year 100 to 9999; this datetime64 "
              "has a fraction of a second or lies beyond them");
        return false;
      }
      parts = PartsOfSeconds(seconds);
      if (parts->year < 100 || parts->year > 9999) {
        Fault(c, PyExc_ValueError,
              "the library's dates run from the year 100 to 9999, not " +
                  std::to_string(parts->year));
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void DateUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  if (p.op == Op::kNumberToDate && c.policy != ErrorPolicy::kMask &&
      WithKind(p.in[0], [&]<Kind In>() { NumberToDateShort<In>(c, args, n, steps); })) {
    return;
  }
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  if (p.op == Op::kNumberToDate) {
    const auto f = s.Get<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE);
    Run<1>(c, args, n, steps, [&](char** in, char* out) {
      Number x;
      NumrtHostDate* d = nullptr;
      if (Read(p.in[0], in[0], x, host)) {
        f(c.instance, x.Word(), NUMRT_TYPEWORD(x.type, 0, kDateObject), &d);
      }
      const std::optional<DateParts> parts = refhost::ReferenceHost::TakeDate(d);
      Store<int64_t>(out, parts && host.errors.empty() ? SecondsOfParts(*parts) : kNaT);
      return true;
    });
    return;
  }
  // Dates to numbers.
  const SlotPair<PairShape::kDateToNumber> toNumber(c.instance, NUMRT_SLOT_DATE_TO_NUMBER_WIDE);
  Run<1>(c, args, n, steps, [&](char** in, char* out) {
    std::optional<DateParts> parts;
    if (!ReadDate(c, p.in[0], in[0], p.dateTicksPerSecond, parts)) return false;
    const LentDate d(host, parts);
    Write(p.out, out, Number{p.result, toNumber(p.typeWord, d.get())});
    return true;
  });
}

// A date and a number added either way round, a date minus a number, or a
// date minus a date (the days between, a Double): the operands as a scalar
// call lends them (a date as a host date, NaT the null date), the result a
// datetime64[s] element (the null date NaT) or a float64.
void DateArithmetic(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  refhost::ReferenceHost& host = *c.host;
  NumrtLibInstance* self = c.instance;
  const Slots s(self);
  const auto add = s.Get<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE);
  const auto subtract = s.Get<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE);
  const int64_t perSecond[2] = {p.dateTicksPerSecond, p.dateTicksPerSecondB};
  Run<2>(c, args, n, steps, [&](char** in, char* out) {
    std::optional<DateParts> dates[2];
    Number numbers[2];
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
      if (IsDateKind(p.in[i])) {
        if (!ReadDate(c, p.in[i], in[i], perSecond[i], dates[i])) return false;
      } else if (ok) {
        ok = Read(p.in[i], in[i], numbers[i], host);
      }
    }
    const LentDate l(host, dates[0]), r(host, dates[1]);
    const LentDate* lent[2] = {&l, &r};
    const auto word = [&](int i) {
      return IsDateKind(p.in[i]) ? reinterpret_cast<NumrtOperandWord>(lent[i]->get())
                                 : numbers[i].Word();
    };
    const auto type = [&](int i) { return IsDateKind(p.in[i]) ? kDateObject : numbers[i].type; };
    NumrtHostDate* d = nullptr;
    if (p.op == Op::kAddToDate) {
      if (ok) add(self, word(0), word(1), NUMRT_TYPEWORD(type(0), type(1), kDateObject), &d);
    } else {
      NumrtDateOrDouble result;
      result.bits = 0;
      if (ok)
        subtract(self, l.get(), word(1), NUMRT_TYPEWORD(kDateObject, type(1), p.result), &result);
      if (p.result == kDouble) {
        Store<double>(out, result.value);
        return true;
      }
      d = result.date;
    }
    const std::optional<DateParts> parts = refhost::ReferenceHost::TakeDate(d);
    Store<int64_t>(out, parts && host.errors.empty() ? SecondsOfParts(*parts) : kNaT);
    return true;
  });
}
}  // namespace numrt::python::arrays
