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
//   4. Split the absolute day into year, month and day (by quotients of
//      days counted from 0000-03-01, see SplitAbsoluteDay).
//   5. Hand the components to HostServices.CreateDate.
//
// Constants:
//   kOneSecond  = 1/86400  = 0x3EE845C8A0CE5129 (1.1574074074074073e-05)
//   kHalfSecond = 1/172800 = 0x3ED845C8A0CE5129 (5.787037037037037e-06)
//
// All integer arithmetic is 32-bit; divisions truncate toward zero (the
// calendar split works on unsigned values, all of them non-negative).
#include "frame/float_semantics.h"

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

// Year, month and day of an absolute day number (>= 60, 0000-03-01).
// Counted from 0000-03-01, a year runs from March to February, so the leap
// day is the last day of its year and every split below is a plain
// quotient: 400-year eras of 146097 days, the year of the era (its day less
// one per four-year block, plus one per century, less one per era, over
// 365), the day of that year, and the month from the day, the months from
// March having 153 days in every five.  No step branches on the date: the
// month and the year's shift for January and February are selects.
void SplitAbsoluteDay(int32_t absolute, Calendar* c) {
  constexpr uint32_t kMarchFirstOfYear0 = 60;  // 31 days of January, 29 of February
  const uint32_t z = static_cast<uint32_t>(absolute) - kMarchFirstOfYear0;
  const uint32_t era = z / kDaysPer400Years;
  const uint32_t dayOfEra = z - era * kDaysPer400Years;  // 0 .. 146096
  const uint32_t yearOfEra = (dayOfEra - dayOfEra / (kDaysPer4Years - 1) +
                              dayOfEra / kDaysPerCentury - dayOfEra / (kDaysPer400Years - 1)) /
                             kDaysPerYear;  // 0 .. 399
  const uint32_t dayOfYear =
      dayOfEra - (kDaysPerYear * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const uint32_t monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0 .. 11
  const uint32_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  c->day = static_cast<int32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  c->month = static_cast<int32_t>(month);
  c->year = static_cast<int32_t>(era * 400 + yearOfEra + (month <= 2 ? 1u : 0u));
}

}  // namespace

double DateToSerial(HostDate* date, int32_t* status) {
  Calendar c{};
  *status = host::GetDate(date, &c.year, &c.month, &c.day);
  if (*status < 0) return 0.0;
  *status = host::GetTime(date, &c.hour, &c.minute, &c.second);
  if (*status < 0) return 0.0;
  *status = 0;
  if (!IsValid(c)) return 0.0;
  const int32_t days = SerialDay(c);
  double t = static_cast<double>((c.hour * 60 + c.minute) * 60 + c.second) * kOneSecond;
  if (days < 0) t = -t;
  return static_cast<double>(days) + t;
}

int32_t SerialToDate(LibInstance* self, double serial, HostDate** out) {
  if (!(serial <= kLastSerial && serial >= kFirstSerial)) {
    RaiseError(self, ErrorNumber::kOverflow);
    return CreateDate(self, 0, 0, 0, 0, 0, 0, out);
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
  return CreateDate(self, c.year, c.month, c.day, c.hour, c.minute, c.second, out);
}

}  // namespace numrt
