// Dates to serials and back, as a host sees them: slot 28 reads a date as a
// Double serial, slot 30 turns a Double serial into a new date.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "date/date_serial.h"
#include "date_test_support.h"

namespace numrt::testing {
namespace {

// Pins the date conversions through tables of literal cases run by DateSlotTest's helpers.
// SerialOf makes a host date, sends it through slot 28 and releases it; PartsOf runs slot 30,
// reads the new date's components and releases it. The tests then inspect the fixture's shared
// host for recorded errors and for objects left alive.
struct SerialCase {
  DateParts parts;
  double serial;
};

// Components to serial, compared as bit patterns.
TEST_F(DateSlotTest, DateToSerialOfValidDates) {
  // Below day 0 the time's fraction is subtracted from the whole day rather than added: 1899-12-29
  // 06:00 is day -1 with 0.25 of a day, giving -1.25 and not -0.75. Years 0 to 99 convert here,
  // although slot 30 refuses their serials.
  const SerialCase cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1899, 12, 29, 6, 0, 0}, -1.25},
      {{1899, 12, 31, 6, 0, 0}, 1.25},
      {{1899, 12, 30, 23, 59, 59}, 0.9999884259259259},
      {{1899, 12, 29, 23, 59, 59}, -1.9999884259259257},
      {{2000, 2, 29, 12, 0, 0}, 36585.5},
      {{2000, 1, 1, 12, 0, 0}, 36526.5},
      {{1900, 2, 28, 0, 0, 0}, 60.0},
      {{1900, 3, 1, 0, 0, 0}, 61.0},
      {{100, 1, 1, 0, 0, 0}, -657434.0},
      {{9999, 12, 31, 0, 0, 0}, 2958465.0},
      {{0, 1, 1, 0, 0, 0}, -693959.0},
      {{0, 2, 29, 0, 0, 0}, -693900.0},  // year 0 is a leap year
      {{0, 3, 1, 0, 0, 0}, -693899.0},
      {{1, 1, 1, 0, 0, 0}, -693593.0},
      {{1600, 2, 29, 0, 0, 0}, -109512.0},
      {{1600, 3, 1, 0, 0, 0}, -109511.0},
  };
  for (const SerialCase& c : cases) {
    // Comparing bits makes the match exact and tells -0.0 from +0.0, which == would not.
    EXPECT_EQ(Bits(SerialOf(c.parts)), Bits(c.serial)) << c.parts;
  }
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// Out-of-range components read as +0.0 (1899-12-30), with no error.
TEST_F(DateSlotTest, InvalidComponentsReadAsZero) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // One component is wrong in each row. The int32 extremes catch arithmetic done before the range
  // check, since kMin - 1 or kMax + 1 would overflow.
  const DateParts cases[] = {
      {1900, 2, 29, 0, 0, 0},  // 1900 is a common year
      {2001, 2, 29, 0, 0, 0}, {2000, 2, 30, 0, 0, 0},   {2000, 0, 1, 0, 0, 0},
      {2000, 13, 1, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},    {2000, 4, 31, 0, 0, 0},
      {2000, 1, 32, 0, 0, 0}, {2000, 1, 1, 24, 0, 0},   {2000, 1, 1, 0, 60, 0},
      {2000, 1, 1, 0, 0, 60}, {10000, 1, 1, 0, 0, 0},   {-1, 1, 1, 0, 0, 0},
      {kMin, 1, 1, 0, 0, 0},  {kMax, 1, 1, 0, 0, 0},    {2000, -1, 1, 0, 0, 0},
      {2000, 1, -1, 0, 0, 0}, {2000, 1, 1, -1, 0, 0},   {2000, 1, 1, 0, -1, 0},
      {2000, 1, 1, 0, 0, -1}, {2000, kMin, 1, 0, 0, 0}, {2000, 1, 1, 0, 0, kMax},
  };
  for (const DateParts& p : cases) {
    EXPECT_EQ(Bits(SerialOf(p)), Bits(0.0)) << p;
  }
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.LiveObjects(), 0);
}

struct DateCase {
  double serial;
  DateParts parts;
};

TEST_F(DateSlotTest, SerialToDateSplitsDayAndTime) {
  // The whole part, cut toward zero, picks the day and the fraction's magnitude the time, so -0.5
  // and 0.5 are both noon on day 0. Rounding can carry into the day: 0.999999 * 86400 is 86399.91,
  // which rounds to 86400 seconds and so to the next midnight, while -0.999999 carries to day -1.
  const DateCase cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0}},
      {-0.0, {1899, 12, 30, 0, 0, 0}},
      {0.5, {1899, 12, 30, 12, 0, 0}},
      {-0.5, {1899, 12, 30, 12, 0, 0}},
      {1.25, {1899, 12, 31, 6, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0}},
      {36526.5, {2000, 1, 1, 12, 0, 0}},
      {36585.5, {2000, 2, 29, 12, 0, 0}},
      {36586.0, {2000, 3, 1, 0, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0}},
      {-657434.0, {100, 1, 1, 0, 0, 0}},
      {-657433.5, {100, 1, 2, 12, 0, 0}},
      // Rounding to the nearest second, half a second away from zero.
      {5.7e-6, {1899, 12, 30, 0, 0, 0}},
      {5.8e-6, {1899, 12, 30, 0, 0, 1}},
      {0.99999, {1899, 12, 30, 23, 59, 59}},
      {0.999999, {1899, 12, 31, 0, 0, 0}},
      {-0.999999, {1899, 12, 29, 0, 0, 0}},
      {0.9999884259259259, {1899, 12, 30, 23, 59, 59}},
      {-1.9999884259259257, {1899, 12, 29, 23, 59, 59}},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(PartsOf(c.serial), c.parts) << c.serial;
  }
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// Outside 0100-01-01 00:00:00 .. 9999-12-31 00:00:00 (NaN included): error 6
// and still a date, of all-zero components.
TEST_F(DateSlotTest, SerialOutOfRangeRaisesSixAndGivesZeroDate) {
  // The nearest misses lie one second past either limit. NaN needs its own care, because it
  // compares false with both bounds and would slip past a plain "below or above" test.
  const double cases[] = {2958465.5,
                          2958465.0 + 1.0 / 86400,
                          -657434.5,
                          -657434.0 - 1.0 / 86400,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
  for (double serial : cases) {
    // Errors accumulate in the host, so clearing them lets the check below demand exactly one per
    // serial.
    host_.ClearErrors();
    // PartsOf gives all -1 when no date was written, so zeros prove that a date was created.
    EXPECT_EQ(PartsOf(serial), (DateParts{0, 0, 0, 0, 0, 0})) << serial;
    EXPECT_EQ(host_.errors, std::vector<int32_t>{NUMRT_ERROR_OVERFLOW}) << serial;
  }
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// The half-second and one-second constants are the Doubles nearest their
// fractions.
TEST(DateConstants, TimeOfDayConstants) {
  EXPECT_EQ(Bits(1.0 / 86400.0), 0x3EE845C8A0CE5129u);
  // Half of the constant above, hence the same mantissa with the exponent one lower.
  EXPECT_EQ(Bits(1.0 / 172800.0), 0x3ED845C8A0CE5129u);
  // Common-year running totals indexed from January = 0: entry 2 is 31 + 28 = 59, and entry 12
  // closes the year. Leap days are not included.
  const int32_t expected[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(DaysBeforeMonth[i], expected[i]) << i;
}

}  // namespace
}  // namespace numrt::testing
