// 32-bit ARM: the compiler's integer division routines call these two when
// the divisor is 0.  The C runtime's versions raise SIGFPE, which would make
// the library import raise(); the library checks its divisors itself, so
// these only hand back the value the division routine passes in, as the ARM
// run-time ABI allows.
#if defined(__arm__)
#include "frame/float_semantics.h"

#include <cstdint>

extern "C" {
int __aeabi_idiv0(int returnValue) { return returnValue; }
long long __aeabi_ldiv0(long long returnValue) { return returnValue; }
}
#endif
