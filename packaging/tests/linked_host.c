/* A host that links the library (on Windows its import library) instead of
 * loading it: Long 3 + Double 0.5 as a Double through slot 1, from an
 * instance whose memory comes from a static block.  It exits with 0 when the
 * sum is 3.5, 1 when it is not, 2 when no instance was made.
 *
 * Built with NUMRT_NO_C_RUNTIME it uses no C runtime at all (its entry point
 * is numrt_host_start, for lld-link /entry): the release check links it that
 * way against numrt.lib.  Otherwise it is a plain C11 program that also
 * prints "3 + 0.5 = 3.5". */
#include <stdint.h>

#include <numrt/numrt.h>

#ifndef NUMRT_NO_C_RUNTIME
#include <stdio.h>
#endif

/* The instance's memory: a block the library asks for once. */
static _Alignas(16) unsigned char arena[1 << 16];
static uint32_t arena_used;

static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
  (void)self;
  const uint32_t rounded = (size + 15u) & ~15u;
  if (rounded < size || rounded > sizeof arena - arena_used) return -1;
  *outBlock = arena + arena_used;
  arena_used += rounded;
  return 0;
}

static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
  (void)self;
  *addressOfVariable = 0;
  return 0;
}

static int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t number, int32_t zero2) {
  (void)context, (void)zero, (void)number, (void)zero2;
  return 0;
}

/* Static, so zeroed without a call to memset. */
static NumrtHostServicesMethods methods;
static NumrtHostServices services;
static NumrtHostContext context;

static int Run(double* sum) {
  methods.Allocate = Allocate;
  methods.Free = Free;
  services.methods = &methods;
  context.services = &services;
  context.raiseError = RaiseError;
  NumrtLibInstance* inst = 0;
  _libConstructor(&context, &inst);
  if (inst == 0) return 2;
  double half = 0.5;
  NUMRT_SLOT(inst, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn)
  (inst, 3, (NumrtOperandWord)(uintptr_t)&half,
   NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), sum);
  NUMRT_SLOT(inst, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(inst);
  return *sum == 3.5 ? 0 : 1;
}

#ifdef NUMRT_NO_C_RUNTIME
/* MSVC-style compilers mark a program that uses floating point with a
 * reference to _fltused, which the C runtime would define. */
int _fltused = 0;

int numrt_host_start(void) {
  double sum = 0;
  return Run(&sum);
}
#else
int main(void) {
  double sum = 0;
  const int status = Run(&sum);
  if (status != 2) printf("3 + 0.5 = %g\n", sum);
  return status;
}
#endif
