// An exact 128-bit reference for the Int128 kit, written independently of
// it: the compiler's 128-bit integers where it has them, otherwise a
// 16-bit-digit schoolbook product and a bit-by-bit restoring division, so
// the comparisons also run on 32-bit targets.
#pragma once

#include <cstdint>
#include <ostream>

#include "arith/int128.h"

namespace numrt {

// Found by argument-dependent lookup from the assertions.
inline bool operator==(const Int128& a, const Int128& b) {
  return a.high == b.high && a.low == b.low;
}
inline void PrintTo(const Int128& x, std::ostream* os) {
  *os << "{high " << x.high << ", low 0x" << std::hex << x.low << std::dec << "}";
}

namespace testing {

inline Int128 Make(uint64_t high, uint64_t low) { return Int128{static_cast<int64_t>(high), low}; }

// NUMRT_PORTABLE_REFERENCE selects the portable path on any target.
#if defined(__SIZEOF_INT128__) && !defined(NUMRT_PORTABLE_REFERENCE)
using Wide = __int128;
using UWide = unsigned __int128;
inline Wide ToWide(const Int128& x) {
  return static_cast<Wide>((static_cast<UWide>(static_cast<uint64_t>(x.high)) << 64) | x.low);
}
inline Int128 FromWide(Wide w) {
  const UWide u = static_cast<UWide>(w);
  return Make(static_cast<uint64_t>(u >> 64), static_cast<uint64_t>(u));
}
inline Int128 ReferenceProduct(int64_t a, int64_t b) { return FromWide(static_cast<Wide>(a) * b); }
inline Int128 ReferenceSum(const Int128& a, const Int128& b) {
  return FromWide(static_cast<Wide>(static_cast<UWide>(ToWide(a)) + static_cast<UWide>(ToWide(b))));
}
// n = -2^127 with d = -1 overflows here; callers leave that pair out.
inline void ReferenceDivide(const Int128& n, const Int128& d, Int128* q, Int128* r) {
  *q = FromWide(ToWide(n) / ToWide(d));
  *r = FromWide(ToWide(n) % ToWide(d));
}
#else
inline Int128 Negated(const Int128& x) {
  const uint64_t low = ~x.low + 1;
  return Make(~static_cast<uint64_t>(x.high) + (low == 0 ? 1 : 0), low);
}
// Magnitudes as four 16-bit digits each, least significant first.
inline Int128 ReferenceProduct(int64_t a, int64_t b) {
  const uint64_t ma = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  const uint64_t mb = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  uint64_t acc[8] = {};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      acc[i + j] += ((ma >> (16 * i)) & 0xFFFF) * ((mb >> (16 * j)) & 0xFFFF);
    }
  }
  for (int k = 0; k < 7; ++k) {
    acc[k + 1] += acc[k] >> 16;
    acc[k] &= 0xFFFF;
  }
  uint64_t low = 0, high = 0;
  for (int k = 0; k < 4; ++k) low |= acc[k] << (16 * k);
  for (int k = 0; k < 4; ++k) high |= (acc[k + 4] & 0xFFFF) << (16 * k);
  const Int128 m = Make(high, low);
  return (a < 0) != (b < 0) ? Negated(m) : m;
}
inline Int128 ReferenceSum(const Int128& a, const Int128& b) {
  const uint64_t low = a.low + b.low;
  return Make(static_cast<uint64_t>(a.high) + static_cast<uint64_t>(b.high) + (low < a.low), low);
}
inline void ReferenceDivide(const Int128& n, const Int128& d, Int128* q, Int128* r) {
  const Int128 mn = n.high < 0 ? Negated(n) : n;
  const Int128 md = d.high < 0 ? Negated(d) : d;
  uint64_t qh = 0, ql = 0, rh = 0, rl = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const uint64_t in =
        bit >= 64 ? (static_cast<uint64_t>(mn.high) >> (bit - 64)) & 1 : (mn.low >> bit) & 1;
    rh = (rh << 1) | (rl >> 63);
    rl = (rl << 1) | in;
    const uint64_t dh = static_cast<uint64_t>(md.high);
    const bool fits = rh > dh || (rh == dh && rl >= md.low);
    qh = (qh << 1) | (ql >> 63);
    ql <<= 1;
    if (fits) {
      rh = rh - dh - (rl < md.low ? 1 : 0);
      rl -= md.low;
      ql |= 1;
    }
  }
  *q = Make(qh, ql);
  *r = Make(rh, rl);
  if (n.high < 0) *r = Negated(*r);
  if ((n.high < 0) != (d.high < 0)) *q = Negated(*q);
}
#endif

}  // namespace testing
}  // namespace numrt
