// Exact order between a Currency (a count of ten-thousandths) and the
// values Python compares it with, without rounding either side: what
// Python's own numbers do, so that equal values hash alike.
#pragma once

#include <bit>
#include <cstdint>

namespace numrt::python {

// -1, 0 or 1: the sign of a - b.
template <typename T>
inline int Order(T a, T b) {
  return (a > b) - (a < b);
}

// The order of raw / 10000 against the finite or infinite double d (not a
// NaN), exactly.  Steps:
//   1. Signs first: a difference of signs (or two zeros) decides.
//   2. Both positive: compare |raw| with 10000 * M * 2^E, where d = M * 2^E
//      with M the 53-bit mantissa, scaling whichever side needs it in 128
//      bits; a scale that leaves 128 bits decides on its own.
inline int CompareCurrencyDouble(int64_t raw, double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  const bool dNegative = (bits >> 63) != 0;
  const int exponentField = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const bool dZero = exponentField == 0 && fraction == 0;
  const int rawSign = Order<int64_t>(raw, 0);
  const int dSign = dZero ? 0 : (dNegative ? -1 : 1);
  if (rawSign != dSign || rawSign == 0) return Order(rawSign, dSign);
  // Same sign, both nonzero: order the magnitudes, then apply the sign.
  const int sign = rawSign;
  if (exponentField == 0x7FF) return -sign;  // an infinity beyond every Currency
  const uint64_t a =
      raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  const uint64_t mantissa = exponentField == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int e = exponentField == 0 ? -1074 : exponentField - 1075;
  using U128 = unsigned __int128;
  const U128 scaledMantissa = static_cast<U128>(mantissa) * 10000u;  // below 2^67
  int magnitude;
  if (e >= 0) {
    // 10000 * M * 2^e: beyond 2^63 once e > 60.
    magnitude = e > 60 ? -1 : Order<U128>(a, scaledMantissa << e);
  } else {
    const int k = -e;  // compare a * 2^k with 10000 * M
    if (k >= 67 || (k > 64 && (a >> (128 - k)) != 0)) {
      magnitude = 1;  // a * 2^k is at least 2^67
    } else {
      magnitude = Order<U128>(static_cast<U128>(a) << k, scaledMantissa);
    }
  }
  return sign * magnitude;
}

// The order of raw / 10000 against the whole number v, exactly.
inline int CompareCurrencyInteger(int64_t raw, int64_t v) {
  return Order<__int128>(raw, static_cast<__int128>(v) * 10000);
}

}  // namespace numrt::python
