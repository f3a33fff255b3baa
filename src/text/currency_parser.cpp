// ParseCurrency: the exact Currency grammar, straight into the raw value
// (the number times 10000) with integer arithmetic.
//
// 1. Load the locale and both separators (the defaults when the locale is
//    missing; that is no error here).
// 2. Skip blanks and "$" in any order; then "+" or "-" may follow.
// 3. Digits: value = value * 10 + digit.  After the decimal separator the
//    fourth fraction digit ends the scan, rounding on the one character
//    after it: "6".."9" add 1, "5" adds 1 only to an odd value (ties to
//    even on that single character), anything else adds nothing.
//    The decimal separator counts once; the grouping separator is ignored
//    anywhere; any other character raises 13 and ends the scan, keeping
//    what was read.
// 4. Unless four fraction digits were read, scale by 10 for each one
//    missing.
// 5. Apply the sign.
//
// Range: the magnitude is kept as an unsigned 64-bit number, and every
// digit, rounding or scaling step whose result leaves the Currency range
// for the number's sign (above 922337203685477.5807, or above
// 922337203685477.5808 for a negative number) raises 6 and goes on with the
// wrapped value.  A step that starts above 0x0CCCCCCCCCCCCCCC
// (922337203685477580, the largest value that can take a factor 10)
// overflows that way too.  Checking the result and not only the start
// catches the last step: "922337203685477.5808" raises 6 instead of coming
// out as -922337203685477.5808, while "-922337203685477.5808" is the
// minimum and parses exactly.
#include "frame/float_semantics.h"

#include "text/locale_separators.h"
#include "text/number_parsing.h"

namespace numrt {
namespace {

constexpr uint64_t kTimesTenBound = 0x0CCCCCCCCCCCCCCCu;
constexpr uint64_t kLargestPositive = 0x7FFFFFFFFFFFFFFFu;
constexpr uint64_t kLargestNegative = 0x8000000000000000u;  // magnitude of the minimum
constexpr int32_t kFractionDigits = 4;

struct CurrencyParse {
  uint64_t magnitude = 0;
  uint64_t limit = kLargestPositive;
  bool fraction = false;
  int32_t fractionDigits = 0;
  bool negative = false;
};

// magnitude * 10 + addend, modulo 2^64; raises 6 when the step overflows.
void ScaleAndAdd(LibInstance* self, CurrencyParse* p, uint64_t addend) {
  const uint64_t before = p->magnitude;
  p->magnitude = before * 10u + addend;
  if (before > kTimesTenBound || p->magnitude > p->limit) RaiseError(self, ErrorNumber::kOverflow);
}

void RoundUp(LibInstance* self, CurrencyParse* p) {
  p->magnitude = p->magnitude + 1u;
  if (p->magnitude > p->limit || p->magnitude == 0) RaiseError(self, ErrorNumber::kOverflow);
}

}  // namespace

void ParseCurrency(LibInstance* self, HostString* text, int64_t* out) {
  EnsureLocale(self);
  LoadThousandsSeparator(self);
  LoadDecimalSeparator(self);
  *out = 0;
  if (text == nullptr) return;
  // A text that reports a negative length cannot be read: 0, nothing raised
  // (the host knows its own fault).
  int32_t n = 0;
  if (!TextLength(text, &n)) return;

  CurrencyParse p;
  int32_t i = 0;
  while (i < n && (IsBlank(CodeUnitAt(text, i)) || CodeUnitAt(text, i) == '$')) ++i;
  if (i < n && CodeUnitAt(text, i) == '+') {
    ++i;
  } else if (i < n && CodeUnitAt(text, i) == '-') {
    p.negative = true;
    p.limit = kLargestNegative;
    ++i;
  }

  bool rounded = false;
  for (; i < n; ++i) {
    const uint32_t c = CodeUnitAt(text, i);
    if (c >= '0' && c <= '9') {
      ScaleAndAdd(self, &p, c - '0');
      if (!p.fraction) continue;
      if (++p.fractionDigits < kFractionDigits) continue;
      const uint32_t next = i + 1 < n ? CodeUnitAt(text, i + 1) : 0;
      if ((next >= '6' && next <= '9') || (next == '5' && (p.magnitude & 1u) != 0)) {
        RoundUp(self, &p);
      }
      rounded = true;
      break;
    }
    if (c == self->decimalSeparator && !p.fraction) {
      p.fraction = true;
    } else if (c == self->thousandsSeparator) {
      // Grouping is never checked: the separator is passed over anywhere.
    } else {
      RaiseError(self, ErrorNumber::kTypeMismatch);
      break;
    }
  }

  if (!rounded) {
    for (int32_t k = p.fractionDigits; k < kFractionDigits; ++k) ScaleAndAdd(self, &p, 0);
  }
  const uint64_t bits = p.negative ? 0u - p.magnitude : p.magnitude;
  *out = static_cast<int64_t>(bits);
}

}  // namespace numrt
