// Status values of the financial routines and the shared small helpers.
// Internal routines report success as 0 and failure as 0x80004005; callers
// test a status for being negative.
#pragma once

#include <bit>
#include <cstdint>

namespace numrt::finance {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = std::bit_cast<int32_t>(0x80004005u);

constexpr bool Failed(int32_t status) { return status < 0; }

// The runtime error of every argument the financial functions reject.
constexpr int32_t kInvalidArgument = 5;

}  // namespace numrt::finance
