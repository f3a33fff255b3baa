// Every day from 0100-01-01 to 9999-12-31 through slots 30 and 28, checked
// against a calendar walked one day at a time here (month lengths and the
// Gregorian leap rule, nothing of the library's), starting from 0100-01-01
// at serial -657434.
#include <gtest/gtest.h>

#include <cstdint>

#include "date_test_support.h"

namespace numrt::testing {
namespace {

struct CivilDay {
  int32_t year = 100, month = 1, day = 1;

  static bool Leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
  int32_t MonthLength() const {
    static constexpr int32_t kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : kLength[month - 1];
  }
  void Next() {
    if (++day <= MonthLength()) return;
    day = 1;
    if (++month <= 12) return;
    month = 1;
    ++year;
  }
};

TEST_F(DateSlotTest, EveryDayRoundTripsAtMidnightAndAtATimeOfDay) {
  constexpr int32_t kFirst = -657434;
  constexpr int32_t kLast = 2958465;
  CivilDay civil;
  int failures = 0;
  double previous = 0.0;
  bool sawEpoch = false;
  for (int32_t serial = kFirst; serial <= kLast && failures < 10; ++serial, civil.Next()) {
    const DateParts midnight{civil.year, civil.month, civil.day, 0, 0, 0};
    sawEpoch |= serial == 0 && midnight == DateParts{1899, 12, 30, 0, 0, 0};

    const DateParts fromSerial = PartsOf(static_cast<double>(serial));
    const double back = SerialOf(midnight);
    if (fromSerial != midnight || Bits(back) != Bits(static_cast<double>(serial)) ||
        (serial != kFirst && back - previous != 1.0)) {
      ADD_FAILURE() << "day " << serial << ": expected " << midnight << ", got " << fromSerial
                    << " and back " << back;
      ++failures;
    }
    previous = back;

    // A time of day that moves through the whole day as the walk goes on.
    // The first and last day of the range hold only their midnight.
    if (serial != kFirst && serial != kLast) {
      const int32_t secs = static_cast<int32_t>((int64_t{serial - kFirst} * 7919 + 3) % 86400);
      const DateParts timed{civil.year,  civil.month,    civil.day,
                            secs / 3600, secs / 60 % 60, secs % 60};
      const double timedSerial = SerialOf(timed);
      const DateParts again = PartsOf(timedSerial);
      const bool sameDay = serial < 0 ? (timedSerial <= serial && timedSerial > serial - 1)
                                      : (timedSerial >= serial && timedSerial < serial + 1);
      if (again != timed || !sameDay) {
        ADD_FAILURE() << timed << " reads as " << timedSerial << " and comes back as " << again;
        ++failures;
      }
    }
    if ((serial & 0xFFF) == 0) host_.Collect();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(sawEpoch);
  EXPECT_EQ(civil.year, 10000);  // walked past 9999-12-31 exactly at the end
  EXPECT_EQ(civil.month, 1);
  EXPECT_EQ(civil.day, 1);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.LiveObjects(), 0);
}

}  // namespace
}  // namespace numrt::testing
