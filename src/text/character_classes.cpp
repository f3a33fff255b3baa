// Slot 80, IsDigitOfBase: the digit test of the number grammars (inline in
// text/number_parsing.h) on the low 16 bits of the character.
#include "frame/float_semantics.h"

#include "frame/slots.h"
#include "text/number_parsing.h"

namespace numrt {

int32_t IsDigitOfBaseEntry(LibInstance*, uint32_t character, int32_t base) {
  return IsDigitOfBase(character & 0xFFFFu, base) ? 1 : 0;
}

}  // namespace numrt
