// One-character edits of host texts, shared by the digit renderers.
//
// Characters go to the host as a one-unit UTF-16 text, so any code unit,
// including a separator outside 7-bit ASCII, arrives unchanged.
#include "frame/float_semantics.h"

#include "text/digit_rendering.h"

namespace numrt {

bool InsertChar(HostString* text, uint16_t character, int32_t index) {
  return host::Insert(text, index, &character, 0, 1, host::kWide) >= 0;
}

bool PrependChar(HostString* text, uint16_t character) {
  return host::Prepend(text, &character, 0, 1, host::kWide) >= 0;
}

bool AppendChar(HostString* text, uint16_t character) {
  return host::Append(text, &character, 0, 1, host::kWide) >= 0;
}

bool TextDropLast(HostString* text, uint16_t character, bool* dropped) {
  *dropped = false;
  int32_t length = 0;
  if (!TextLength(text, &length)) return false;
  // An empty text has no last character (CharAt would report 0 for it).
  if (length == 0) return true;
  if (CodeUnitAt(text, length - 1) != character) return true;
  if (host::Delete(text, length - 1, 1) < 0) return false;
  *dropped = true;
  return true;
}

bool TextTrimZeros(HostString* text, uint16_t separator) {
  bool dropped = true;
  while (dropped) {
    if (!TextDropLast(text, '0', &dropped)) return false;
  }
  return TextDropLast(text, separator, &dropped);
}

}  // namespace numrt
