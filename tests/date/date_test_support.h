// Helpers for the date tests: the five date slots as a host calls them, and
// a date object of the test's own that records how the library treats its
// references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "support/slot_test.h"

namespace numrt::refhost {
inline std::ostream& operator<<(std::ostream& os, const DateParts& p) {
  return os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':'
            << p.second;
}
}  // namespace numrt::refhost

namespace numrt::testing {

using refhost::DateParts;

inline void ReleaseDate(NumrtHostDate* d) { d->methods->Release(d); }

constexpr uint32_t kToDouble = NUMRT_TYPEWORD(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_DOUBLE);
constexpr uint32_t TypeWord(uint32_t left, uint32_t right, uint32_t result) {
  return NUMRT_TYPEWORD(left, right, result);
}

// A date whose every AddRef and Release is counted, and which notes the
// reference count it had when its components were read.
struct SpyDate {
  const NumrtHostDateMethods* methods;
  DateParts parts;
  int32_t refs = 1;
  int32_t addRefs = 0;
  int32_t releases = 0;
  int32_t refsWhenRead = -1;
  int32_t misuse = 0;  // calls after the last release, releases below zero

  explicit SpyDate(const DateParts& p) : methods(&kMethods), parts(p) {}
  NumrtHostDate* get() { return reinterpret_cast<NumrtHostDate*>(this); }

 private:
  static SpyDate* Of(NumrtHostDate* d) { return reinterpret_cast<SpyDate*>(d); }
  static int32_t AddRef(NumrtHostDate* d) {
    SpyDate* s = Of(d);
    s->misuse += s->refs <= 0;
    ++s->addRefs;
    return ++s->refs;
  }
  static int32_t Release(NumrtHostDate* d) {
    SpyDate* s = Of(d);
    s->misuse += s->refs <= 0;
    ++s->releases;
    return --s->refs;
  }
  static int32_t GetDate(NumrtHostDate* d, int32_t* y, int32_t* m, int32_t* day) {
    SpyDate* s = Of(d);
    s->misuse += s->refs <= 0;
    s->refsWhenRead = s->refs;
    *y = s->parts.year;
    *m = s->parts.month;
    *day = s->parts.day;
    return 0;
  }
  static int32_t GetTime(NumrtHostDate* d, int32_t* h, int32_t* mi, int32_t* sec, int32_t* x) {
    SpyDate* s = Of(d);
    s->misuse += s->refs <= 0;
    *h = s->parts.hour;
    *mi = s->parts.minute;
    *sec = s->parts.second;
    *x = 0;
    return 0;
  }
  static constexpr NumrtHostDateMethods kMethods = {nullptr,  &AddRef, &Release, nullptr,
                                                    &GetDate, nullptr, &GetTime};
};
static_assert(offsetof(SpyDate, methods) == 0);

class DateSlotTest : public SlotTest {
 protected:
  // Slot 28 with a Double result: the serial of a date.
  double SerialOf(NumrtHostDate* date) {
    double out = -12345.0;
    Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE)(inst(), date, kToDouble, &out);
    return out;
  }
  double SerialOf(const DateParts& parts) {
    NumrtHostDate* date = host_.NewDate(parts);
    const double serial = SerialOf(date);
    ReleaseDate(date);
    return serial;
  }
  // Slot 30 with a Double operand: the components of the date of a serial.
  DateParts PartsOf(double serial) {
    NumrtHostDate* out = nullptr;
    Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
        inst(), ops_.Double(serial), TypeWord(NUMRT_TYPE_DOUBLE, 0, NUMRT_TYPE_DATE), &out);
    if (out == nullptr) return DateParts{-1, -1, -1, -1, -1, -1};
    const DateParts parts = ReferenceHost::Parts(out);
    ReleaseDate(out);
    return parts;
  }
};

}  // namespace numrt::testing
