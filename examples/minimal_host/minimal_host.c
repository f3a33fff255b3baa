/* The fewest lines of a complete host: load the library, give it a context
 * whose services allocate and free its instance and whose RaiseError
 * reports errors, then call one slot, Long 3 + Double 0.5 as a Double.
 * Usage: my_host [library file]; it prints "3 + 0.5 = 3.5". */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <numrt/numrt.h>

static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
  (void)self;
  *outBlock = malloc(size);
  return *outBlock != NULL ? 0 : -1;
}

static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
  (void)self;
  free(*addressOfVariable);
  *addressOfVariable = NULL;
  return 0;
}

static int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t number, int32_t zero2) {
  (void)context, (void)zero, (void)zero2;
  fprintf(stderr, "runtime error %d\n", (int)number);
  return 0;
}

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "libnumrt.so.0";
  void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  void* entry = lib != NULL ? dlsym(lib, NUMRT_CONSTRUCTOR_NAME) : NULL;
  if (entry == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", file, dlerror());
    return 2;
  }
  NumrtConstructorFn construct;
  memcpy(&construct, &entry, sizeof construct); /* ISO C: no object-to-function cast */

  /* Only the methods the library calls here are set; the rest stay null,
   * and the library declines a null one (docs/embedding.md has the table of
   * the host methods each slot calls, and what a null one gives). */
  static NumrtHostServicesMethods methods;
  methods.Allocate = Allocate;
  methods.Free = Free;
  NumrtHostServices services = {&methods};
  NumrtHostContext context;
  memset(&context, 0, sizeof context);
  context.services = &services;
  context.raiseError = RaiseError;

  NumrtLibInstance* inst = NULL;
  construct(&context, &inst); /* null when Allocate failed */
  if (inst == NULL) return 2;

  /* A Long travels in the operand word, a Double as a pointer to its 8 bytes. */
  double half = 0.5, sum = 0;
  NUMRT_SLOT(inst, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn)
  (inst, 3, (NumrtOperandWord)(uintptr_t)&half,
   NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), &sum);
  printf("3 + 0.5 = %g\n", sum);

  NUMRT_SLOT(inst, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(inst); /* slot 0 */
  dlclose(lib);
  return 0;
}
