// The renderers and the two grammars written out the plain way: digit text
// built in an 8-bit buffer with its trims, its separator removal and its
// prefix, and the parsers as one loop with one branch per rule.  Shared by
// the tests that hold the library to these steps and by the fuzz targets
// that do the same over inputs a fuzzer finds.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt::written {

using std::string;

// Computes, one plain step at a time, the text a number should give and the number a text should
// give. The floating-point renderers scale the value by repeated multiplication, add half a unit,
// then peel digits into a Buffer; the Currency functions stay in 64-bit integers scaled by 10000.
// For parsing, WideDoubleSteps calls DoubleSteps, which hands the tail after an exponent mark to
// ExponentSteps, and turns the Status into error numbers. The order of floating-point operations
// is part of the result: a mathematically equal rewrite can change the last bits.
inline bool Finite(double x) {
  return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000u) != 0x7FF0000000000000u;
}

// ---- The renderers, step by step --------------------------------------

struct Buffer {
  char chars[16384];
  int length = 0;
  Buffer() { chars[0] = 0; }
  void Put(char c) {
    chars[length++] = c;
    chars[length] = 0;
  }
  bool DropLast(char c) {
    if (length == 0 || chars[length - 1] != c) return false;
    chars[--length] = 0;
    return true;
  }
};

// Needs a value from 0 up to but not including 10; 2.5 writes 2 and leaves 5.0, ready for the next
// call.
inline uint32_t EmitDigit(double* value, Buffer* buffer) {
  const uint32_t d = static_cast<uint32_t>(*value);
  buffer->Put(static_cast<char>('0' + d));
  *value = (*value - d) * 10.0;
  return d;
}

// Adds half a unit of the last kept digit: with digits 3, r is about 0.005. A carry moves the
// point: 9.996 becomes 10.001, then about 1.0001 with exp10 one higher.
inline void RoundMantissaSteps(double* value, int32_t* exp10, int32_t digits) {
  double r = 5.0;
  for (int32_t i = 0; i < digits; ++i) r = r * 0.1;
  *value = *value + r;
  if (*value >= 10.0) {
    *value = *value * 0.1;
    *exp10 += 1;
  }
}

inline string IntegerSteps(int64_t value, bool plus, int32_t minimum) {
  if (value == 0) return "0";
  string text;
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    text += '-';
    // Negating as unsigned also covers INT64_MIN, whose magnitude 2^63 has no int64_t form.
    magnitude = 0u - magnitude;
  } else if (plus) {
    text += '+';
  }
  const size_t at = text.size();
  int32_t count = 0;
  // Inserting at a fixed place puts higher digits in front but behind the sign. The minimum counts
  // digits only, so 5 with plus and minimum 2 gives +05.
  do {
    text.insert(at, 1, static_cast<char>('0' + magnitude % 10u));
    magnitude /= 10u;
    ++count;
  } while (magnitude != 0 || count < minimum);
  return text;
}

// Into an empty text, so the prepends of the sign and of the small-number
// prefix put them in front of the digits.
inline string SignificantSteps(double value, int32_t p, char separator, bool leadingZero) {
  bool negative = false;
  if (value < 0.0) {
    negative = true;
    value = -value;
  } else if (value == 0.0) {
    return "0";
  }
  // The value must be finite: an infinity would never fall below 10.
  int32_t exp10 = 0;
  while (value >= 10.0) {
    value = value * 0.1;
    ++exp10;
  }
  while (value < 1.0) {
    value = value * 10.0;
    --exp10;
  }
  RoundMantissaSteps(&value, &exp10, p);
  Buffer buffer;
  string text;
  if (exp10 >= 0 && exp10 < p) {
    for (int32_t i = 0; i < exp10 + 1; ++i) EmitDigit(&value, &buffer);
    buffer.Put(separator);
    for (int32_t i = 0; i < p - (exp10 + 1); ++i) EmitDigit(&value, &buffer);
    // The separator stops this trim, so zeros of the whole part stay: with p 6, 100.000 becomes
    // "100." and then 100.
    while (buffer.DropLast('0')) {
    }
    buffer.DropLast(separator);
    text = buffer.chars;
  } else {
    EmitDigit(&value, &buffer);
    buffer.Put(separator);
    for (int32_t i = 0; i < p - 1; ++i) EmitDigit(&value, &buffer);
    while (buffer.DropLast('0')) {
    }
    const int32_t kept = buffer.length;
    // kept counts the digits and the separator. With p 15, 0.00001 has kept 2, so the limit is -15
    // and exp10 -5 stays positional; 1.234567890123456e-5 has kept 16, the limit is -1 and the
    // exponent form is used.
    if (exp10 < 0 && exp10 >= kept - p - 2) {
      std::memmove(buffer.chars + 1, buffer.chars + 2, static_cast<size_t>(buffer.length - 1));
      --buffer.length;
      const string prefix = string("0") + separator + string(static_cast<size_t>(-exp10 - 1), '0');
      text = (leadingZero ? prefix : prefix.substr(1)) + buffer.chars;
    } else {
      buffer.DropLast(separator);
      buffer.Put('E');
      text = string(buffer.chars) + IntegerSteps(exp10, true, 2);
    }
  }
  return negative ? "-" + text : text;
}

// With the rounding below 1 at min(d, m) + 1 digits.
inline string FixedSteps(double value, int32_t d, int32_t m, bool leadingZero, char separator) {
  bool negative = false;
  if (value < 0.0) {
    negative = true;
    value = -value;
  }
  int32_t exp10 = 0;
  while (value >= 10.0) {
    value = value * 0.1;
    ++exp10;
  }
  // Below 1 the value is not scaled up, so one extra step makes r half a unit of the last decimal:
  // d 2 gives 0.005. From 1 up the whole digits count too, and m caps the significant digits.
  RoundMantissaSteps(&value, &exp10, value < 1.0 ? std::min(d, m) + 1 : std::min(exp10 + d + 1, m));
  Buffer buffer;
  int32_t count = 0;
  bool nonzero = false;
  auto digit = [&] {
    if (EmitDigit(&value, &buffer) != 0) nonzero = true;
    // After m digits the rest come out as 0: 12345 with d 0 and m 3 gives 12300.
    if (++count >= m) value = 0.0;
  };
  // Tested after rounding: 0.996 with d 2 and m 15 is now 1.001 and takes the other branch, giving
  // 1.00.
  if (value < 1.0) {
    if (leadingZero) buffer.Put('0');
    value = value * 10.0;
  } else {
    for (int32_t i = 0; i < exp10 + 1; ++i) digit();
  }
  if (d != 0) {
    buffer.Put(separator);
    for (int32_t i = 0; i < d; ++i) digit();
  }
  // The sign needs a nonzero digit in the text: -0.001 with d 2 gives 0.00.
  return negative && nonzero ? "-" + string(buffer.chars) : string(buffer.chars);
}

inline string CurrencySteps(int64_t raw, bool leadingZero, char separator) {
  if (raw == 0) return "0";
  string text = IntegerSteps(raw, false, leadingZero ? 5 : 4);
  // The minimum of 4 or 5 digits guarantees four places behind the separator: raw 1 becomes 00001
  // and then 0.0001, or .0001 without the leading zero.
  text.insert(text.size() - 4, 1, separator);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == separator) text.pop_back();
  return text;
}

// ---- The grammars, rule by rule ---------------------------------------

struct Expected {
  uint64_t bits;
  std::vector<int32_t> errors;
};

inline bool Blank(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool Digit(uint32_t c, int32_t base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}
inline uint32_t Value(uint32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

enum class Status { kOk, kOverflow, kInvalid };

inline Status ExponentSteps(const std::u16string& t, int32_t* out) {
  if (t.empty()) return Status::kInvalid;
  size_t i = 0;
  const bool negative = t[0] == '-';
  if (t[0] == '-' || t[0] == '+') i = 1;
  uint32_t value = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) value = value * 10u + (t[i] - '0');
  for (; i < t.size() && t[i] != 0; ++i) {
    if (!Blank(t[i])) return Status::kInvalid;
  }
  *out = static_cast<int32_t>(negative ? 0u - value : value);
  return Status::kOk;
}

inline Status DoubleSteps(LibInstance* self, const std::u16string& t, char16_t decimal,
                          char16_t grouping, double* out) {
  *out = 0.0;
  const int32_t n = static_cast<int32_t>(t.size());
  if (n == 0) return Status::kInvalid;
  int32_t i = 0;
  while (i < n && Blank(t[i])) ++i;
  double value = 0.0, weight = 0.1;
  int32_t base = 10;
  bool fraction = false, digitSeen = false, negative = false, signSeen = false;
  if (i < n) {
    const char16_t c = t[i];
    if (c == '-') {
      negative = signSeen = true;
      ++i;
    } else if (c == '+') {
      signSeen = true;
      ++i;
    } else if (c == '&') {
      ++i;
      const char16_t radix = i < n ? t[i] : 0;
      base = radix == 'h' || radix == 'H' ? 16 : 8;
      if (radix == 'h' || radix == 'H' || radix == 'o' || radix == 'O') ++i;
    } else if (c == grouping) {
      return Status::kInvalid;
    }
  }
  for (; i < n; ++i) {
    const char16_t c = t[i];
    // Digits are tested first so that D and E in hexadecimal text are digits; in octal text they
    // still mark an exponent.
    if (Digit(c, base)) {
      digitSeen = true;
      if (fraction) {
        value = value + Value(c) * weight;
        weight = weight * 0.1;
      } else {
        value = base * value + Value(c);
        if (!Finite(value)) return Status::kOverflow;
      }
    } else if (c == '$' && (i == 0 || i == n - 1)) {
    } else if ((c == '+' || c == '-') && i == n - 1 && !signSeen) {
      if (c == '-') negative = true;
    } else if (c == decimal || c == grouping) {
      // Inside the fraction a further separator is skipped if the two differ, so 1.2,3 reads as
      // 1.23; if they are the same character, a second one is an error.
      if (fraction && decimal == grouping) return Status::kInvalid;
      if (base == 16 || base == 8) return Status::kInvalid;
      if (c == decimal) fraction = true;
    } else if (i > 0 && (c == 'e' || c == 'E' || c == 'd' || c == 'D')) {
      int32_t e = 0;
      if (ExponentSteps(t.substr(static_cast<size_t>(i) + 1), &e) != Status::kOk || e > 308 ||
          e < -324) {
        return Status::kOverflow;
      }
      double power = 0.0;
      // Calling the library's own power keeps its rounding out of the comparison. The product may
      // be infinite and still return kOk; WideDoubleSteps then adds the 6.
      PowerWide(self, LongOperand(10), LongOperand(e), MakeTypeWord(kLong, kLong, kDouble), &power);
      value = value * power;
      break;
    } else {
      if (!Blank(c)) return Status::kInvalid;
      for (int32_t k = i + 1; k < n; ++k) {
        if (!Blank(t[k])) return Status::kInvalid;
      }
      break;
    }
  }
  if (!digitSeen) return Status::kInvalid;
  if (negative) value = -value;
  if (base != 10) {
    if (value > 4294967295.0) return Status::kInvalid;
    // Folds the upper half of the 32-bit range to negative numbers: 4294967295 becomes -1 and
    // 2147483648 becomes -2147483648.
    if (value >= 2147483648.0) value = value - 4294967295.0 - 1.0;
  }
  *out = value;
  return Status::kOk;
}

// Slot 23 with a Double result.
inline Expected WideDoubleSteps(LibInstance* self, const std::u16string& t, char16_t decimal,
                                char16_t grouping) {
  double v = 0.0;
  Expected o{0, {}};
  switch (DoubleSteps(self, t, decimal, grouping, &v)) {
    case Status::kInvalid:
      o.errors.push_back(13);
      v = 0.0;
      break;
    case Status::kOverflow:
      o.errors.push_back(6);
      v = 0.0;
      break;
    case Status::kOk: break;
  }
  o.bits = std::bit_cast<uint64_t>(v);
  if (!Finite(v)) o.errors.push_back(6);
  return o;
}

// Slot 23 with a Currency result, for texts whose value stays in range (no
// step raises 6 there).
inline Expected CurrencyParseSteps(const std::u16string& t, char16_t decimal, char16_t grouping) {
  Expected o{0, {}};
  uint64_t value = 0;
  bool fraction = false, negative = false, rounded = false;
  int32_t fractionDigits = 0;
  size_t i = 0;
  const size_t n = t.size();
  while (i < n && (Blank(t[i]) || t[i] == '$')) ++i;
  if (i < n && t[i] == '+') {
    ++i;
  } else if (i < n && t[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < n; ++i) {
    const char16_t c = t[i];
    if (c >= '0' && c <= '9') {
      value = value * 10u + (c - '0');
      if (fraction && ++fractionDigits == 4) {
        const char16_t next = i + 1 < n ? t[i + 1] : 0;
        // A half goes to even, judged by the one next digit: 1.23455 gives 12346, 1.23445 gives
        // 12344. Later characters are not read.
        if ((next >= '6' && next <= '9') || (next == '5' && (value & 1u) != 0)) ++value;
        rounded = true;
        break;
      }
    } else if (c == decimal && !fraction) {
      fraction = true;
    } else if (c != grouping) {
      // The digits read so far still count: 12x raises 13 and leaves 120000.
      o.errors.push_back(13);
      break;
    }
  }
  for (int32_t k = fractionDigits; !rounded && k < 4; ++k) value = value * 10u;
  o.bits = negative ? 0u - value : value;
  return o;
}

}  // namespace numrt::written
