// One-character edits of host texts, shared by the digit renderers.
//
// Characters go to the host as a one-unit UTF-16 text, so any code unit,
// including a separator outside 7-bit ASCII, arrives unchanged.
#include "frame/float_semantics.h"

#include "text/digit_rendering.h"

namespace numrt {

void InsertChar(HostString* text, uint16_t character, int32_t index) {
  host::Insert(text, index, &character, 0, 1, host::kWide);
}

void PrependChar(HostString* text, uint16_t character) {
  host::Prepend(text, &character, 0, 1, host::kWide);
}

void AppendChar(HostString* text, uint16_t character) {
  host::Append(text, &character, 0, 1, host::kWide);
}

bool TextDropLast(HostString* text, uint16_t character) {
  const int32_t length = host::Length(text);
  // An empty text has no last character (CharAt would report 0 for it).
  if (length <= 0) return false;
  if ((host::CharAt(text, length - 1) & 0xFFFFu) != character) return false;
  host::Delete(text, length - 1, 1);
  return true;
}

bool TextTrimZeros(HostString* text, uint16_t separator) {
  while (TextDropLast(text, '0')) {
  }
  return TextDropLast(text, separator);
}

}  // namespace numrt
