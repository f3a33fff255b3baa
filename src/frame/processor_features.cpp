// The processor feature query behind ProcessorHasDigitRounding.
#include "frame/float_semantics.h"

#include "frame/processor_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace numrt {

bool ProcessorHasDigitRounding() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // CPUID leaf 1 reports SSE4.1 in bit 19 of ECX.
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & (1u << 19)) != 0;
#else
  return false;
#endif
}

}  // namespace numrt
