// DateToSerial and SerialToDate: host date components to a date serial and
// back.
//
// DateToSerial:
//   1. Read year, month, day and hour, minute, second from the date object.
//   2. Check every component as an unsigned 32-bit number (a negative one
//      fails as if huge): year <= 9999, 1 <= month <= 12, 1 <= day <= the
//      month's length (29 February only in a leap year), hour <= 23,
//      minute <= 59, second <= 59.  Any failure gives +0.0 and nothing else.
//   3. Absolute day n = 365 y + y/4 - y/100 + y/400 + DaysBeforeMonth[m-1]
//      + day, one less for January and February of a leap year (the leap day
//      counted by y/4 - y/100 + y/400 has not happened yet).  Serial day =
//      n - 693959.
//   4. t = seconds of the day times the stored 1/86400 (a multiplication,
//      not a division); negated below day 0.
//   5. Result Double(days) + t.
//
// SerialToDate:
//   1. Outside -657434.0 .. 2958465.0 (NaN too): runtime error 6, then a
//      date of all-zero components.
//   2. Move half a second away from zero (0 itself goes down), so that the
//      truncations below round to the nearest second.
//   3. Absolute day = trunc(x) + 693959; second of the day = trunc of the
//      fraction of |x| times 86400.
//   4. Split the absolute day into 400-year cycles, centuries, four-year
//      blocks and years, then the day of the year into month and day.
//   5. Hand the components to HostServices.CreateDate.
//
// Constants:
//   kOneSecond  = 1/86400  = 0x3EE845C8A0CE5129 (1.1574074074074073e-05)
//   kHalfSecond = 1/172800 = 0x3ED845C8A0CE5129 (5.787037037037037e-06)
//
// All integer arithmetic is 32-bit; divisions truncate toward zero.
#include "date/date_serial.h"

#include <bit>

#include "frame/host_interface.h"
#include "frame/numeric_types.h"

namespace numrt {

namespace {

constexpr double kOneSecond = std::bit_cast<double>(uint64_t{0x3EE845C8A0CE5129});
constexpr double kHalfSecond = std::bit_cast<double>(uint64_t{0x3ED845C8A0CE5129});
constexpr double kSecondsPerDay = 86400.0;

constexpr int32_t kDaysPer400Years = 146097;
constexpr int32_t kDaysPerCentury = 36524;  // a century not starting with a leap year
constexpr int32_t kDaysPer4Years = 1461;
constexpr int32_t kDaysPerYear = 365;

constexpr bool IsLeapYear(uint32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

double Magnitude(double x) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~uint64_t{0x8000000000000000});
}

struct Calendar {
  int32_t year, month, day, hour, minute, second;
};

// Unsigned comparisons, so that negative components fail with the huge ones.
bool IsValid(const Calendar& c) {
  const auto year = static_cast<uint32_t>(c.year);
  const auto month = static_cast<uint32_t>(c.month);
  const auto day = static_cast<uint32_t>(c.day);
  if (year > 9999 || month < 1 || month > 12) return false;
  uint32_t allowed = static_cast<uint32_t>(DaysBeforeMonth[month] - DaysBeforeMonth[month - 1]);
  if (IsLeapYear(year) && month == 2 && day == 29) allowed += 1;
  if (day < 1 || day > allowed) return false;
  return static_cast<uint32_t>(c.hour) <= 23 && static_cast<uint32_t>(c.minute) <= 59 &&
         static_cast<uint32_t>(c.second) <= 59;
}

int32_t SerialDay(const Calendar& c) {
  const int32_t y = c.year;
  int32_t n = y * 365 + y / 4 - y / 100 + y / 400 + DaysBeforeMonth[c.month - 1] + c.day;
  if (c.month <= 2 && IsLeapYear(static_cast<uint32_t>(y))) n -= 1;
  return n - kSerialEpochAbsoluteDay;
}

// Year, month and day of an absolute day number (>= 0).
void SplitAbsoluteDay(int32_t absolute, Calendar* c) {
  const int32_t cycles = absolute / kDaysPer400Years;
  int32_t d = absolute % kDaysPer400Years;
  // The first century of a cycle starts with a leap year and has one day
  // more; d - 1 moves the other three onto 36524-day boundaries (d = 0
  // gives -1 / 36524 = 0).
  const int32_t centuries = (d - 1) / kDaysPerCentury;
  bool leapBlock = true;
  int32_t blocks;
  int32_t e;
  if (centuries != 0) {
    // A later century: its first four-year block has no leap day.
    d = (d - 1) % kDaysPerCentury;
    blocks = (d + 1) / kDaysPer4Years;
    if (blocks != 0) {
      e = (d + 1) % kDaysPer4Years;
    } else {
      leapBlock = false;
      e = d;
    }
  } else {
    blocks = d / kDaysPer4Years;
    e = d % kDaysPer4Years;
  }
  int32_t years;
  if (leapBlock) {
    // The block starts with a 366-day year.
    years = (e - 1) / kDaysPerYear;
    if (years != 0) e = (e - 1) % kDaysPerYear;
  } else {
    years = e / kDaysPerYear;
    e = e % kDaysPerYear;
  }
  c->year = 400 * cycles + 100 * centuries + 4 * blocks + years;
  if (leapBlock && years == 0) {
    if (e == 59) {
      c->month = 2;
      c->day = 29;
      return;
    }
    if (e >= 60) e -= 1;
  }
  // Zero-based day of a common year from here on.
  const int32_t dd = e + 1;
  int32_t month = dd / 32 + 1;  // never past the right month; step forward
  while (dd > DaysBeforeMonth[month]) month += 1;
  c->month = month;
  c->day = dd - DaysBeforeMonth[month - 1];
}

}  // namespace

double DateToSerial(HostDate* date) {
  Calendar c{};
  host::GetDate(date, &c.year, &c.month, &c.day);
  host::GetTime(date, &c.hour, &c.minute, &c.second);
  if (!IsValid(c)) return 0.0;
  const int32_t days = SerialDay(c);
  double t = static_cast<double>((c.hour * 60 + c.minute) * 60 + c.second) * kOneSecond;
  if (days < 0) t = -t;
  return static_cast<double>(days) + t;
}

int32_t SerialToDate(LibInstance* self, double serial, HostDate** out) {
  if (!(serial <= kLastSerial && serial >= kFirstSerial)) {
    RaiseError(self, ErrorNumber::kOverflow);
    return host::CreateDate(Services(self), 0, 0, 0, 0, 0, 0, out);
  }
  // Half a second away from zero: 0.999999 becomes 1899-12-31 00:00:00 and
  // -0.999999 becomes 1899-12-29 00:00:00.
  const double x = serial > 0 ? serial + kHalfSecond : serial - kHalfSecond;
  const int32_t absolute = TruncateToInt32(x) + kSerialEpochAbsoluteDay;
  const double a = Magnitude(x);
  const int32_t secs =
      TruncateToInt32((a - static_cast<double>(TruncateToInt32(a))) * kSecondsPerDay);

  Calendar c{};
  SplitAbsoluteDay(absolute, &c);
  if (secs != 0) {
    const int32_t minutes = secs / 60;
    c.hour = minutes / 60;
    c.minute = minutes % 60;
    c.second = secs % 60;
  }
  return host::CreateDate(Services(self), c.year, c.month, c.day, c.hour, c.minute, c.second,
                          out);
}

}  // namespace numrt
