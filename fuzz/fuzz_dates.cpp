// Random dates (any components, null), serials and operands through the
// date slots 28, 29, 30, 65 and 66.  Invariants: input dates keep their one
// reference; a result date carries exactly one; AddToDate releases a date
// it finds in its out location; only error 6 (and 5, 13 where the
// conversions raise them) is raised.  Values: a Double serial in range
// becomes the date a plain day count gives (the proleptic Gregorian
// calendar, worked from days since 1970 by eras of 400 years), rounded to
// the second, and that date converts back to the serial of its day and
// second; a whole serial comes back unchanged.
#include "fuzz_support.h"

using namespace numrt::fuzz;
namespace refhost = numrt::refhost;

namespace {

constexpr uint32_t kAllowed = Errors({5, 6, 13});

refhost::DateParts TakeParts(FuzzedDataProvider& in) {
  refhost::DateParts p;
  if (in.ConsumeBool()) {
    p.year = in.ConsumeIntegral<int32_t>();
    p.month = in.ConsumeIntegral<int32_t>();
    p.day = in.ConsumeIntegral<int32_t>();
    p.hour = in.ConsumeIntegral<int32_t>();
    p.minute = in.ConsumeIntegral<int32_t>();
    p.second = in.ConsumeIntegral<int32_t>();
  } else {
    p.year = in.ConsumeIntegralInRange<int32_t>(0, 10000);
    p.month = in.ConsumeIntegralInRange<int32_t>(0, 13);
    p.day = in.ConsumeIntegralInRange<int32_t>(0, 32);
    p.hour = in.ConsumeIntegralInRange<int32_t>(0, 24);
    p.minute = in.ConsumeIntegralInRange<int32_t>(0, 60);
    p.second = in.ConsumeIntegralInRange<int32_t>(0, 60);
  }
  return p;
}

// A date operand the fuzz target holds: null now and then.
NumrtHostDate* TakeDate(Harness& h, FuzzedDataProvider& in) {
  if (in.ConsumeIntegral<uint8_t>() < 16) return nullptr;
  h.Hold(1);
  NumrtHostDate* d = h.host().NewDate(TakeParts(in));
  h.host().Guard(d);  // lent to the call: an edit or a release of it is a fault
  return d;
}

void Drop(Harness& h, NumrtHostDate* d, const char* what) {
  if (d == nullptr) return;
  Check(ReferenceHost::RefCount(d) == 1, what, "an input date lost or gained a reference");
  h.host().Unguard(d);
  d->methods->Release(d);
  h.Hold(-1);
}

// After a call that may leave a result date: checks the call, then the
// date (one reference), and releases it.
void AfterDateCall(Harness& h, NumrtHostDate* out, const char* what) {
  if (out == nullptr) {
    Check(!h.host().errors.empty() || !h.HostSucceeded(), what, "no date and no error");
    h.AfterCall(what, kAllowed);
    return;
  }
  h.Hold(1);
  h.AfterCall(what, kAllowed);
  Check(ReferenceHost::RefCount(out) == 1, what, "a result date carries one reference");
  out->methods->Release(out);
  h.Hold(-1);
  h.AfterCall(what, kAllowed);
}

// A date in the out location before the call, which the call must release.
NumrtHostDate* Prefill(Harness& h, FuzzedDataProvider& in) {
  h.Hold(1);
  return h.host().NewDate(TakeParts(in));
}

void CheckReleased(Harness& h, NumrtHostDate* previous, const char* what) {
  if (previous == nullptr) return;
  if (OnlyNotBuilt(h.host()) || !h.HostSucceeded()) {
    // Not built, or the host failed before the call took the date over: it
    // stayed where it was and is ours to release.
    if (ReferenceHost::RefCount(previous) == 1) previous->methods->Release(previous);
  }
  Check(ReferenceHost::RefCount(previous) == 0, what, "the date in the out location is released");
  h.Hold(-1);
}

// A numeric operand: serial-like values most of the time.
Operand TakeNumber(FuzzedDataProvider& in, uint32_t type) {
  if (in.ConsumeBool()) return TakeOperand(in, type);
  Operand op;
  op.type = type;
  const int32_t day = in.ConsumeIntegralInRange<int32_t>(-700000, 3000000);
  const double value =
      static_cast<double>(day) + static_cast<double>(in.ConsumeIntegral<uint16_t>()) / 65536.0;
  switch (type) {
    case kLong: op.bits = static_cast<uint32_t>(day); break;
    case kSingle: op.bits = std::bit_cast<uint32_t>(static_cast<float>(value)); break;
    case kDouble: op.bits = std::bit_cast<uint64_t>(value); break;
    default: op.bits = static_cast<uint64_t>(static_cast<int64_t>(day) * 10000); break;
  }
  return op;
}

// The civil date of a day count from 1970-01-01, by eras of 400 years
// that begin on March 1 (so the leap day ends a year).
refhost::DateParts CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  refhost::DateParts p;
  p.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int32_t>(yoe + era * 400 + (p.month <= 2));
  return p;
}

std::string Shown(const refhost::DateParts& p) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

// Serial to date to serial.  The serial is a day from 0100-01-01 to
// 9999-12-31 and a time of day (whole days half the time).
void SerialRoundTrip(Harness& h, FuzzedDataProvider& in) {
  auto* self = h.self();
  const int32_t day = in.ConsumeIntegralInRange<int32_t>(-657434, 2958465);
  const bool whole = in.ConsumeBool() || day == 2958465 || day == -657434;
  double serial = static_cast<double>(day);
  if (!whole) {
    const double t = static_cast<double>(in.ConsumeIntegral<uint32_t>()) / 4294967296.0;
    serial = day < 0 ? serial - t : serial + t;
  }
  // Rounded to the nearest second, away from zero, as the conversion does.
  const double half = std::bit_cast<double>(0x3ED845C8A0CE5129u);
  const double x = serial > 0 ? serial + half : serial - half;
  const int32_t days = static_cast<int32_t>(x);
  const double a = x < 0 ? -x : x;
  const int32_t seconds = static_cast<int32_t>((a - static_cast<int32_t>(a)) * 86400.0);
  refhost::DateParts want = CivilFromDays(static_cast<int64_t>(days) - 25569);
  want.hour = seconds / 3600;
  want.minute = seconds / 60 % 60;
  want.second = seconds % 60;

  NumrtHostDate* date = nullptr;
  h.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
      self, reinterpret_cast<NumrtOperandWord>(&serial), NUMRT_TYPEWORD(kDouble, 0, kDateObject),
      &date);
  if (!h.HostSucceeded()) {
    // A failure path: whatever date came back is ours.
    if (date != nullptr) {
      h.Hold(1);
      h.AfterCall("NumberToDate", kAllowed);
      date->methods->Release(date);
      h.Hold(-1);
    }
    h.AfterCall("NumberToDate", kAllowed);
    h.host().ClearErrors();
    return;
  }
  Check(date != nullptr && h.host().errors.empty(), "a serial in range gives a date");
  h.Hold(1);
  h.AfterCall("NumberToDate", kAllowed);
  const refhost::DateParts got = ReferenceHost::Parts(date);
  Check(got == want, "a serial gives its calendar date", Shown(got) + ", want " + Shown(want));

  uint64_t back = 0;
  h.Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE)(
      self, date, NUMRT_TYPEWORD(kDateObject, 0, kDouble), &back);
  h.AfterCall("DateToNumber", kAllowed);
  double t = static_cast<double>(seconds) * std::bit_cast<double>(0x3EE845C8A0CE5129u);
  if (days < 0) t = -t;
  const double wantBack = static_cast<double>(days) + t;
  if (h.HostSucceeded()) {
    Check(std::bit_cast<double>(back) == wantBack, "a date converts back to its serial",
          Shown(got));
  }
  if (whole && h.HostSucceeded())
    Check(std::bit_cast<double>(back) == serial, "a whole serial comes back unchanged", Shown(got));
  date->methods->Release(date);
  h.Hold(-1);
  h.AfterCall("release", kAllowed);
  h.host().ClearErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in);
  auto* self = h.self();

  while (in.remaining_bytes() > 0) {
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    switch (pick % 5) {
      case 0: {  // DateToNumber
        NumrtHostDate* d = TakeDate(h, in);
        const uint32_t result = (pick >> 2) % 4;
        const uint32_t tw = NUMRT_TYPEWORD(kDateObject, 0, result);
        if (result >= kDouble) {
          uint64_t out = 0;
          h.Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE)(self, d, tw, &out);
        } else {
          h.Slot<NumrtDateToNumberNarrowFn>(NUMRT_SLOT_DATE_TO_NUMBER_NARROW)(self, d, tw);
        }
        h.AfterCall("DateToNumber", kAllowed);
        Drop(h, d, "DateToNumber");
        break;
      }
      case 1: {  // NumberToDate
        const uint32_t type = (pick >> 2) % 4;
        Operand a = TakeNumber(in, type);
        NumrtHostDate* out = nullptr;
        h.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
            self, a.Word(), NUMRT_TYPEWORD(type, 0, kDateObject), &out);
        AfterDateCall(h, out, "NumberToDate");
        break;
      }
      case 2: {  // AddToDate: either side a date or a number
        const uint32_t left = (pick >> 2) % 5, right = (pick >> 5) % 5;
        const uint32_t types[] = {kLong, kSingle, kDouble, kCurrency, kDateObject};
        Operand a, b;
        NumrtHostDate* da = nullptr;
        NumrtHostDate* db = nullptr;
        NumrtOperandWord wa, wb;
        if (types[left] == kDateObject) {
          da = TakeDate(h, in);
          wa = reinterpret_cast<NumrtOperandWord>(da);
        } else {
          a = TakeNumber(in, types[left]);
          wa = a.Word();
        }
        if (types[right] == kDateObject) {
          db = TakeDate(h, in);
          wb = reinterpret_cast<NumrtOperandWord>(db);
        } else {
          b = TakeNumber(in, types[right]);
          wb = b.Word();
        }
        // Now and then the out location holds a date the call must release.
        NumrtHostDate* out = in.ConsumeBool() ? Prefill(h, in) : nullptr;
        NumrtHostDate* previous = out;
        h.Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE)(
            self, wa, wb, NUMRT_TYPEWORD(types[left], types[right], kDateObject), &out);
        CheckReleased(h, previous, "AddToDate");
        if (out == previous) out = nullptr;
        AfterDateCall(h, out, "AddToDate");
        Drop(h, da, "AddToDate");
        Drop(h, db, "AddToDate");
        break;
      }
      case 4: SerialRoundTrip(h, in); break;
      default: {  // SubtractFromDate: a date minus a number or a date
        const uint32_t types[] = {kLong, kSingle, kDouble, kCurrency, kDateObject};
        const uint32_t right = types[(pick >> 2) % 5];
        NumrtHostDate* left = TakeDate(h, in);
        Operand b;
        NumrtHostDate* db = nullptr;
        NumrtOperandWord wb;
        if (right == kDateObject) {
          db = TakeDate(h, in);
          wb = reinterpret_cast<NumrtOperandWord>(db);
        } else {
          b = TakeNumber(in, right);
          wb = b.Word();
        }
        NumrtDateOrDouble out;
        out.bits = 0;
        const bool prefilled = right != kDateObject && in.ConsumeBool();
        NumrtHostDate* previous = nullptr;
        if (prefilled) previous = out.date = Prefill(h, in);
        h.Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE)(
            self, left, wb, NUMRT_TYPEWORD(kDateObject, right, kDateObject), &out);
        CheckReleased(h, previous, "SubtractFromDate");
        if (right != kDateObject) {
          AfterDateCall(h, out.date == previous ? nullptr : out.date, "SubtractFromDate");
        } else {
          h.AfterCall("SubtractFromDate", kAllowed);
        }
        Drop(h, left, "SubtractFromDate");
        Drop(h, db, "SubtractFromDate");
        break;
      }
    }
    h.AfterCall("date call", kAllowed);
    h.host().ClearErrors();
  }
  return 0;
}
