// Compiled as C++20 with every warning an error: the public header, its
// macros and its inline function must be clean for C++ hosts.
#include <numrt/numrt.h>
#include <numrt/numrt.h>  // the guard holds

#include <cstddef>
#include <type_traits>

static_assert(sizeof(NumrtOperandWord) == sizeof(void*));
static_assert(sizeof(NumrtDateOrDouble) == 8);
static_assert(std::is_standard_layout_v<NumrtHostContext>);
static_assert(offsetof(NumrtHostContext, raiseError) == 11 * sizeof(void*));
static_assert(NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE) == 0x00000202u);
static_assert(NUMRT_TYPEWORD_LEFT(0x00030201u) == 3 && NUMRT_TYPEWORD_RIGHT(0x00030201u) == 2 &&
              NUMRT_TYPEWORD_RESULT(0x00030201u) == 1);

constexpr NumrtGuid kClass = NUMRT_LOCALE_CLASS_ID_INIT;
constexpr NumrtGuid kInterface = NUMRT_LOCALE_INTERFACE_ID_INIT;
static_assert(kClass.data1 == 0x530E18D0u && kInterface.data4[7] == 0xF3);

int CallAdd(NumrtLibInstance* instance, const double* right, double* out);
int CallAdd(NumrtLibInstance* instance, const double* right, double* out) {
  auto add = NUMRT_SLOT(instance, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn);
  return add(instance, NumrtOperandWord{3}, reinterpret_cast<NumrtOperandWord>(right),
             NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), out);
}
