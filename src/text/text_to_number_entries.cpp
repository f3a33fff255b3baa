// The host's text-to-number slots: TextToNumber in its 8-byte (23) and
// 4-byte (24) forms, TextIsNumber (64) and IsDigitOfBase (80).  Currency results go through the
// exact Currency grammar; every other result through the general grammar.
#include "frame/float_semantics.h"

#include <limits>

#include "frame/double_bits.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"
#include "text/number_parsing.h"

namespace numrt {

// Narrowing a Double beyond the Single range gives the IEEE infinity here.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

namespace {
constexpr double kLongMinimum = -2147483648.0;
constexpr double kLongMaximum = 2147483647.0;
}  // namespace

// Slot 23.  A result type other than Double or Currency writes nothing.
int32_t TextToNumberWide(LibInstance* self, HostString* text, uint32_t typeWord, void* out) {
  if (text == nullptr) {
    RaiseError(self, ErrorNumber::kTypeMismatch);
    return 0;
  }
  switch (ResultType(typeWord)) {
    case kDouble: {
      const double value = ParseDoubleOrRaise(self, text);
      StoreComputedDouble(out, value);
      // An exponent can carry a valid text to infinity: it stays stored.
      if (IsNonFinite(value)) RaiseError(self, ErrorNumber::kOverflow);
      break;
    }
    case kCurrency: {
      int64_t raw = 0;
      ParseCurrency(self, text, &raw);
      StoreCurrency(out, raw);
      break;
    }
    default: break;
  }
  return 0;
}

// Slot 24.  Long results round half up for non-negative values and truncate
// negative ones toward zero (2.5 gives 3, -2.7 gives -2).  A value outside
// the Long range raises 6 and returns 0; a result type other than Long or
// Single returns 0 without parsing.
int32_t TextToNumberNarrow(LibInstance* self, HostString* text, uint32_t typeWord) {
  if (text == nullptr) {
    RaiseError(self, ErrorNumber::kTypeMismatch);
    return 0;
  }
  switch (ResultType(typeWord)) {
    case kLong: {
      const double value = ParseDoubleOrRaise(self, text);
      if (!(value >= kLongMinimum && value <= kLongMaximum)) {
        RaiseError(self, ErrorNumber::kOverflow);
        return 0;
      }
      const int32_t whole = TruncateToInt32(value);
      // whole + 1 cannot overflow: value <= 2147483647 keeps it below.
      return value >= static_cast<double>(whole) + 0.5 ? whole + 1 : whole;
    }
    case kSingle: {
      const float value = static_cast<float>(ParseDoubleOrRaise(self, text));
      if (IsNonFinite(value)) RaiseError(self, ErrorNumber::kOverflow);
      return SingleBits(value);
    }
    default: return 0;
  }
}

// Slot 64.  No error is raised; a text whose exponent overflows to infinity
// still counts as a number.
int32_t TextIsNumber(LibInstance* self, HostString* text) {
  if (text == nullptr) return 0;
  double scratch = 0.0;
  return ParseDouble(self, text, &scratch) == NUMRT_S_OK ? -1 : 0;
}

// Slot 80: the digit test of the number grammars (inline in
// text/number_parsing.h) on the low 16 bits of the character.
int32_t IsDigitOfBaseEntry(LibInstance*, uint32_t character, int32_t base) {
  return IsDigitOfBase(character & 0xFFFFu, base) ? 1 : 0;
}

}  // namespace numrt
