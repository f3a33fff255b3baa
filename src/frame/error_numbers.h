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

// The one wording of each error number, for the hosts that show errors
// (the numrt command, the Python package, the browser page and the npm
// package take it from here).  The library itself shows no text.
struct ErrorDescriptionEntry {
  ErrorNumber number;
  const char* description;
};
inline constexpr ErrorDescriptionEntry kErrorDescriptions[] = {
    {ErrorNumber::kInvalidArgument, "invalid argument"},
    {ErrorNumber::kOverflow, "overflow"},
    {ErrorNumber::kDivisionByZero, "division by zero"},
    {ErrorNumber::kTypeMismatch, "type mismatch (text that is not a number)"},
};

// The description of a number, "runtime error" for one the library does
// not raise.
constexpr const char* ErrorDescription(int32_t number) {
  for (const ErrorDescriptionEntry& e : kErrorDescriptions) {
    if (ToInt(e.number) == number) return e.description;
  }
  return "runtime error";
}

// A status reports failure when it is negative.
constexpr bool Failed(int32_t status) { return status < 0; }

}  // namespace numrt
