/*
 * Correctly rounded binary64 addition and subtraction for the armel build.
 *
 * Why: the soft-float __aeabi_dadd of the ARM C runtime (libgcc) rounds
 * wrongly when the exponents differ by exactly 33 and the difference loses
 * its leading bit: the second bit shifted out of the smaller operand (the
 * top bit of its low word) is folded into the sticky bit, but the one-bit
 * renormalisation then needs it as the guard bit.  Example:
 *   1.0 + (-1.722489234579072e-10)   (0x3FF0000000000000 + 0xBDE7AC7860000000)
 *   exact:   0x3FEFFFFFFFE85387 + 0.625 ulp
 *   IEEE:    0x3FEFFFFFFFE85388
 *   libgcc:  0x3FEFFFFFFFE85387
 * About half of all such subtractions come out one ulp low.  The device's
 * own routines are IEEE-754; so is every other target.  This build links
 * every program with -Wl,--wrap=__aeabi_dadd,--wrap=__aeabi_dsub (see
 * cmake/Flags.cmake), so that the compiler's calls come here.
 *
 * Method (integers only: a double operation here would call itself):
 *   1. NaN operands give a quiet NaN; infinities give infinity or, for
 *      inf - inf, the default NaN.
 *   2. Significands get the implicit bit and 10 extra low bits; the smaller
 *      one is shifted right to the larger exponent with every lost bit
 *      jammed into the lowest bit.
 *   3. Add or subtract the magnitudes; an exact zero difference is +0.
 *   4. Normalise and round to nearest, ties to even; overflow gives
 *      infinity, tiny results become subnormal.
 */
#include <stdint.h>

typedef union {
  double d;
  uint64_t u;
} Bits;

static uint64_t ShiftRightJamming(uint64_t v, int count) {
  if (count == 0) return v;
  if (count >= 64) return v != 0;
  return (v >> count) | ((v << (64 - count)) != 0);
}

static int LeadingZeros(uint64_t v) {
  int n = 0;
  while (!(v & 0x8000000000000000u)) {
    v <<= 1;
    ++n;
  }
  return n;
}

/* exponent: the biased exponent minus 1 (the leading one adds the 1 back
 * when the two are summed); sig: the leading one at bit 62, 10 rounding
 * bits below the 52 kept ones. */
static uint64_t RoundPack(uint64_t sign, int32_t exponent, uint64_t sig) {
  uint64_t roundBits = sig & 0x3FF;
  if ((uint32_t)exponent >= 0x7FD) {
    if (exponent > 0x7FD || (exponent == 0x7FD && (int64_t)(sig + 0x200) < 0)) {
      return sign | 0x7FF0000000000000u;
    }
    if (exponent < 0) {
      sig = ShiftRightJamming(sig, -exponent);
      exponent = 0;
      roundBits = sig & 0x3FF;
    }
  }
  sig = (sig + 0x200) >> 10;
  if (roundBits == 0x200) sig &= ~(uint64_t)1;
  if (sig == 0) exponent = 0;
  return sign + ((uint64_t)exponent << 52) + sig;
}

static uint64_t NormalizeRoundPack(uint64_t sign, int32_t exponent, uint64_t sig) {
  const int shift = LeadingZeros(sig) - 1;
  return RoundPack(sign, exponent - shift, sig << shift);
}

/* Magnitudes of the same sign. */
static uint64_t AddMagnitudes(uint64_t sign, int32_t expA, uint64_t sigA, int32_t expB,
                              uint64_t sigB) {
  int32_t diff = expA - expB;
  int32_t exponent;
  sigA <<= 9;
  sigB <<= 9;
  if (diff > 0) {
    if (expB == 0)
      --diff;
    else
      sigB |= 0x2000000000000000u;
    sigB = ShiftRightJamming(sigB, diff);
    exponent = expA;
  } else if (diff < 0) {
    if (expA == 0)
      ++diff;
    else
      sigA |= 0x2000000000000000u;
    sigA = ShiftRightJamming(sigA, -diff);
    exponent = expB;
  } else {
    if (expA == 0) return sign + ((sigA + sigB) >> 9);
    return RoundPack(sign, expA, 0x4000000000000000u + sigA + sigB);
  }
  sigA |= 0x2000000000000000u;
  uint64_t sig = (sigA + sigB) << 1;
  --exponent;
  if ((int64_t)sig < 0) {
    sig = sigA + sigB;
    ++exponent;
  }
  return RoundPack(sign, exponent, sig);
}

/* Magnitude of a minus magnitude of b; sign is a's. */
static uint64_t SubtractMagnitudes(uint64_t sign, int32_t expA, uint64_t sigA, int32_t expB,
                                   uint64_t sigB) {
  int32_t diff = expA - expB;
  sigA <<= 10;
  sigB <<= 10;
  if (diff == 0) {
    if (sigA == sigB) return 0; /* x - x is +0 when rounding to nearest */
    if (expA == 0) expA = expB = 1;
    if (sigA < sigB)
      diff = -1;
    else
      diff = 1;
    if (diff < 0) {
      return NormalizeRoundPack(sign ^ 0x8000000000000000u, expB - 1,
                                (sigB | 0x4000000000000000u) - (sigA | 0x4000000000000000u));
    }
    return NormalizeRoundPack(sign, expA - 1,
                              (sigA | 0x4000000000000000u) - (sigB | 0x4000000000000000u));
  }
  if (diff < 0) {
    if (expA == 0)
      ++diff;
    else
      sigA |= 0x4000000000000000u;
    sigA = ShiftRightJamming(sigA, -diff);
    sigB |= 0x4000000000000000u;
    return NormalizeRoundPack(sign ^ 0x8000000000000000u, expB - 1, sigB - sigA);
  }
  if (expB == 0)
    --diff;
  else
    sigB |= 0x4000000000000000u;
  sigB = ShiftRightJamming(sigB, diff);
  sigA |= 0x4000000000000000u;
  return NormalizeRoundPack(sign, expA - 1, sigA - sigB);
}

static uint64_t AddBits(uint64_t a, uint64_t b) {
  const uint64_t signA = a & 0x8000000000000000u, signB = b & 0x8000000000000000u;
  const int32_t expA = (int32_t)((a >> 52) & 0x7FF), expB = (int32_t)((b >> 52) & 0x7FF);
  const uint64_t sigA = a & 0x000FFFFFFFFFFFFFu, sigB = b & 0x000FFFFFFFFFFFFFu;
  if (expA == 0x7FF || expB == 0x7FF) {
    if (expA == 0x7FF && sigA) return a | 0x0008000000000000u;
    if (expB == 0x7FF && sigB) return b | 0x0008000000000000u;
    if (expA == 0x7FF && expB == 0x7FF && signA != signB) return 0x7FF8000000000000u;
    return expA == 0x7FF ? a : b;
  }
  if ((a << 1) == 0 && (b << 1) == 0) return signA & signB;
  if ((a << 1) == 0) return b;
  if ((b << 1) == 0) return a;
  if (signA == signB) return AddMagnitudes(signA, expA, sigA, expB, sigB);
  return SubtractMagnitudes(signA, expA, sigA, expB, sigB);
}

double __wrap___aeabi_dadd(double x, double y) {
  Bits a, b, r;
  a.d = x;
  b.d = y;
  r.u = AddBits(a.u, b.u);
  return r.d;
}

double __wrap___aeabi_dsub(double x, double y) {
  Bits a, b, r;
  a.d = x;
  b.d = y;
  r.u = AddBits(a.u, b.u ^ 0x8000000000000000u);
  return r.d;
}
