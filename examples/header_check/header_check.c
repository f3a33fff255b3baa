/* Compiled as strict C11 with every warning an error: the public header,
 * its macros and its inline function must be clean for C hosts. */
#include <numrt/numrt.h>
#include <numrt/numrt.h> /* the guard holds */

#include <stddef.h>

_Static_assert(sizeof(NumrtOperandWord) == sizeof(void*), "an operand word is a machine word");
_Static_assert(sizeof(NumrtDateOrDouble) == 8, "the slot 66 out location is 8 bytes");
_Static_assert(offsetof(NumrtHostContext, raiseError) == 11 * sizeof(void*), "word 11");
_Static_assert(NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE) == 0x00000202u,
               "the TypeWord of Long + Double as Double");
_Static_assert(NUMRT_TYPEWORD_LEFT(0x00030201u) == 3 && NUMRT_TYPEWORD_RIGHT(0x00030201u) == 2 &&
                   NUMRT_TYPEWORD_RESULT(0x00030201u) == 1,
               "TypeWord fields");

static const NumrtGuid kClass = NUMRT_LOCALE_CLASS_ID_INIT;
static const NumrtGuid kInterface = NUMRT_LOCALE_INTERFACE_ID_INIT;

int CallAdd(NumrtLibInstance* instance, const double* right, double* out);
int CallAdd(NumrtLibInstance* instance, const double* right, double* out) {
  NumrtBinaryWideFn add = NUMRT_SLOT(instance, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn);
  return add(instance, (NumrtOperandWord)3, (NumrtOperandWord)(uintptr_t)right,
             NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), out) +
         (int)(kClass.data1 != kInterface.data1);
}
