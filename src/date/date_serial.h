// Calendar arithmetic between host date objects and date serials.
//
// A date serial is a Double: its integer part counts days from 1899-12-30
// (day 0), its fraction is the time of day as a part of 86400 seconds.
// Below day 0 the time of day is subtracted, so -1.25 is 1899-12-29 06:00:00
// and both 0.5 and -0.5 are 1899-12-30 12:00:00.  The calendar is the
// proleptic Gregorian one with a leap year 0; both directions work in whole
// seconds.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

// Days of a common year before the first of month m (entry m - 1); entry 12
// is the length of a common year.  February 29 is handled by the callers.
inline constexpr int32_t DaysBeforeMonth[13] = {0,   31,  59,  90,  120, 151, 181,
                                                212, 243, 273, 304, 334, 365};

// 0000-01-01 is absolute day 0; 1899-12-30, serial day 0, is absolute day
// 693959.
inline constexpr int32_t kSerialEpochAbsoluteDay = 693959;

// The range SerialToDate accepts: 0100-01-01 00:00:00 to 9999-12-31 00:00:00.
inline constexpr double kFirstSerial = -657434.0;
inline constexpr double kLastSerial = 2958465.0;

// The serial of a date object's components (years 0 to 9999).  Components
// out of range give +0.0, with no error.  The object must not be null; its
// references are left alone.  *status receives the first negative status of
// GetDate or GetTime (the date could not be read, and 0.0 is returned), else
// 0.
double DateToSerial(HostDate* date, int32_t* status);

// Creates a new date object from a serial through HostServices.CreateDate,
// stored in *out, and returns that call's status.  A serial outside the
// supported range (or NaN) raises runtime error 6 and yields a date of
// all-zero components.  What *out held before is neither read nor released.
int32_t SerialToDate(LibInstance* self, double serial, HostDate** out);

}  // namespace numrt
