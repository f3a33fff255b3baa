// The runtime error numbers the library reports through the host's
// RaiseError, as one enumeration over the public header's numbers.  Plain
// definitions, so that the numrt command and the tests use them too.
//
// Statuses are the public NUMRT_S_* and NUMRT_E_* values as they stand:
// 0 success, 1 overflow (or "not found"), negative failure.
#pragma once

#include <cstdint>

#include <numrt/numrt.h>

namespace numrt {

enum class ErrorNumber : int32_t {
  // An invalid argument, or a mathematical result that is infinite or NaN.
  kInvalidArgument = NUMRT_ERROR_INVALID_ARGUMENT,
  // Overflow, a date out of range, a non-finite number to render.
  kOverflow = NUMRT_ERROR_OVERFLOW,
  kDivisionByZero = NUMRT_ERROR_DIVISION_BY_ZERO,
  // A text that is not a number.
  kTypeMismatch = NUMRT_ERROR_TYPE_MISMATCH,
};

constexpr int32_t ToInt(ErrorNumber e) { return static_cast<int32_t>(e); }

// A status reports failure when it is negative.
constexpr bool Failed(int32_t status) { return status < 0; }

}  // namespace numrt
