// The floating-point semantics every library source is compiled under,
// whatever flags the build that vendors it passes.  Included first by every
// .cpp under src/, before any other header, so that the pragmas also cover
// the inline functions of the headers that follow.
//
// Results are defined bit for bit by single IEEE-754 operations in the order
// written, so:
// - a*b+c must not become one fused multiply-add.  GCC contracts by default
//   in its GNU modes (-ffp-contract=fast) and honours an optimize pragma;
//   clang contracts by default (-ffp-contract=on) and honours the standard
//   pragma.  clang's -ffp-contract=fast overrides every pragma and defines
//   no macro to detect it: it is not supported.
// - -ffast-math and -ffinite-math-only let the compiler reorder operations
//   and assume NaNs and infinities away: refused.
// - x87 arithmetic (FLT_EVAL_METHOD 2) computes in extended precision and
//   rounds twice: refused; 32-bit x86 builds use -msse2 -mfpmath=sse.
#pragma once

#if defined(__FAST_MATH__)
#error "numrt must not be compiled with -ffast-math: its results are defined bit for bit"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "numrt must not be compiled with -ffinite-math-only: it delivers NaNs and infinities"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 2
#error "numrt must not be compiled for x87 arithmetic: use -msse2 -mfpmath=sse"
#endif

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
