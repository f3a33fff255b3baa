// Character classes of the number grammars.  Characters are whole UTF-16
// code units: a code unit outside 7-bit ASCII is never a blank or a digit,
// whatever its low byte.
#include "frame/slots.h"
#include "text/number_parsing.h"

namespace numrt {

bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDigitOfBase(uint32_t c, int32_t base) {
  if (c >= '0' && c <= '9') return true;
  if (base != 16) return false;
  return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint32_t DigitValue(uint32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Slot 80.
int32_t IsDigitOfBaseEntry(LibInstance*, uint32_t character, int32_t base) {
  return IsDigitOfBase(character & 0xFFFFu, base) ? 1 : 0;
}

}  // namespace numrt
