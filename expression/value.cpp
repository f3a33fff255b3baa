/*
 * Builds tagged values, names their kinds, prints them as bits or readable text, and converts text
 * between UTF-8 and UTF-16. Each factory sets the tag and the one payload field that goes with it,
 * and the printing functions switch on that tag to choose the field to read. The printers build on
 * each other: the readable form and the full bit pattern both call the plain bits form, and
 * quoting goes through the UTF-8 conversion. No state is kept between calls, and input that cannot
 * be parsed is reported through the return value, not by an exception.
 */
#include "expression/value.h"

#include <bit>
#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace numrt::expression {

Value Value::Long(int32_t v) {
  Value r;
  r.kind = Kind::kLong;
  r.i32 = v;
  return r;
}
// Takes the raw bit pattern, not a number: 1.0 is 0x3F800000, while passing 1 gives the smallest
// subnormal. SingleOf takes the number. Keeping bits preserves signed zeros and NaN payloads
// exactly.
Value Value::Single(uint32_t bits) {
  Value r;
  r.kind = Kind::kSingle;
  r.bits32 = bits;
  return r;
}
Value Value::SingleOf(float v) { return Single(std::bit_cast<uint32_t>(v)); }
Value Value::Double(uint64_t bits) {
  Value r;
  r.kind = Kind::kDouble;
  r.bits64 = bits;
  return r;
}
Value Value::DoubleOf(double v) { return Double(std::bit_cast<uint64_t>(v)); }
Value Value::Currency(int64_t raw) {
  Value r;
  r.kind = Kind::kCurrency;
  // Currency shares bits64 with Double, so the field means nothing until kind is checked. Readers
  // cast it back to int64_t to recover the sign.
  r.bits64 = static_cast<uint64_t>(raw);
  return r;
}
Value Value::Boolean(bool v) {
  Value r;
  r.kind = Kind::kBoolean;
  r.i32 = v ? -1 : 0;
  return r;
}
Value Value::Text(std::u16string t) {
  Value r;
  r.kind = Kind::kText;
  r.text = std::move(t);
  return r;
}
Value Value::Date(NumrtHostDate* d) {
  Value r;
  r.kind = Kind::kDate;
  r.date = d;
  return r;
}

// Text, Array and Empty all give 0xFF, so the kind cannot be recovered from that result.
uint32_t TypeCodeOf(Kind kind) {
  switch (kind) {
    case Kind::kLong: return NUMRT_TYPE_LONG;
    case Kind::kSingle: return NUMRT_TYPE_SINGLE;
    case Kind::kDouble: return NUMRT_TYPE_DOUBLE;
    case Kind::kCurrency: return NUMRT_TYPE_CURRENCY;
    case Kind::kBoolean: return NUMRT_TYPE_BOOLEAN;
    case Kind::kDate: return NUMRT_TYPE_DATE;
    default: return 0xFF;
  }
}

// An unknown code gives kEmpty instead of failing, so a caller has to test for it.
Kind KindOfTypeCode(uint32_t code) {
  switch (code) {
    case NUMRT_TYPE_LONG: return Kind::kLong;
    case NUMRT_TYPE_SINGLE: return Kind::kSingle;
    case NUMRT_TYPE_DOUBLE: return Kind::kDouble;
    case NUMRT_TYPE_CURRENCY: return Kind::kCurrency;
    case NUMRT_TYPE_BOOLEAN: return Kind::kBoolean;
    case NUMRT_TYPE_DATE: return Kind::kDate;
    default: return Kind::kEmpty;
  }
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kLong: return "Long";
    case Kind::kSingle: return "Single";
    case Kind::kDouble: return "Double";
    case Kind::kCurrency: return "Currency";
    case Kind::kBoolean: return "Boolean";
    case Kind::kText: return "Text";
    case Kind::kDate: return "Date";
    case Kind::kArray: return "Array";
    case Kind::kEmpty: return "Empty";
  }
  return "?";
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes above 0x7F become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Not a full inverse of KindName: "array" and "empty" give nullopt, as does any unknown name.
std::optional<Kind> KindFromName(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "long") return Kind::kLong;
  if (n == "single") return Kind::kSingle;
  if (n == "double") return Kind::kDouble;
  if (n == "currency") return Kind::kCurrency;
  if (n == "boolean") return Kind::kBoolean;
  if (n == "text") return Kind::kText;
  if (n == "date") return Kind::kDate;
  return std::nullopt;
}

std::string CurrencyDecimal(int64_t raw) {
  const bool negative = raw < 0;
  // Negating in unsigned arithmetic keeps the lowest int64_t defined, since its magnitude does not
  // fit the signed type. The sign is printed separately because the whole part may be zero: -5
  // becomes "-0.0005".
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%04" PRIu64, negative ? "-" : "", magnitude / 10000,
                magnitude % 10000);
  return buf;
}

std::string BitsText(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case Kind::kSingle: std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v.bits32); return buf;
    case Kind::kDouble: std::snprintf(buf, sizeof buf, "0x%016" PRIX64, v.bits64); return buf;
    case Kind::kCurrency:
      std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(v.bits64));
      return buf;
    case Kind::kLong:
    case Kind::kBoolean: std::snprintf(buf, sizeof buf, "%" PRId32, v.i32); return buf;
    default: return "";
  }
}

std::string BitPattern(const Value& v) {
  char buf[32];
  switch (v.kind) {
    case Kind::kLong:
    case Kind::kBoolean:
      // The cast shows negatives in two's complement, so a Boolean True (-1) prints as 0xFFFFFFFF.
      std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(v.i32));
      return buf;
    case Kind::kSingle:
    case Kind::kDouble: return BitsText(v);
    case Kind::kCurrency: std::snprintf(buf, sizeof buf, "0x%016" PRIX64, v.bits64); return buf;
    case Kind::kText: {
      std::string s;
      for (char16_t c : v.text) {
        std::snprintf(buf, sizeof buf, "%s0x%04X", s.empty() ? "" : " ", static_cast<unsigned>(c));
        s += buf;
      }
      return s;
    }
    case Kind::kArray: {
      std::string s = "[";
      for (size_t i = 0; i < v.array.size(); ++i) {
        s += (i ? ", " : "") + BitsText(Value::DoubleOf(v.array[i]));
      }
      return s + "]";
    }
    default: return "";
  }
}

std::string DateText(const refhost::DateParts& p) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return buf;
}

std::string Describe(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case Kind::kLong: return "Long " + BitsText(v);
    case Kind::kBoolean:
      if (v.i32 == -1 || v.i32 == 0)
        return std::string("Boolean ") + (v.i32 != 0 ? "True" : "False");
      return "Boolean word " + BitsText(v);  // a nonzero word other than -1 is true too
    case Kind::kSingle:
      // Nine significant digits are enough to tell any two Singles apart; Doubles need the
      // seventeen used below.
      std::snprintf(buf, sizeof buf, " (%.9g)",
                    static_cast<double>(std::bit_cast<float>(v.bits32)));
      return "Single " + BitsText(v) + buf;
    case Kind::kDouble:
      std::snprintf(buf, sizeof buf, " (%.17g)", std::bit_cast<double>(v.bits64));
      return "Double " + BitsText(v) + buf;
    case Kind::kCurrency:
      return "Currency raw " + BitsText(v) + " (" +
             CurrencyDecimal(static_cast<int64_t>(v.bits64)) + ")";
    case Kind::kText: return "Text " + QuoteText(v.text);
    case Kind::kDate:
      // Parts is called only for a non-null date.
      if (v.date == nullptr) return "Date null";
      return "Date " + DateText(refhost::ReferenceHost::Parts(v.date));
    case Kind::kArray: {
      std::string s = "Array [";
      for (size_t i = 0; i < v.array.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.17g", i ? ", " : "", v.array[i]);
        s += buf;
      }
      return s + "]";
    }
    case Kind::kEmpty: return "Empty";
  }
  return "?";
}

// pos must be below s.size(); at the end, the string's terminating null would decode as a one-byte
// character. On failure *codePoint is left untouched.
size_t DecodeUtf8(const std::string& s, size_t pos, uint32_t* codePoint) {
  const unsigned char c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    *codePoint = c;
    return 1;
  }
  size_t extra = 0;
  uint32_t cp = 0, least = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards only values past U+10FFFF, so
  // they are refused here. least is the smallest code point that needs this length.
  if (c >= 0xC2 && c < 0xE0) {
    extra = 1, cp = c & 0x1Fu, least = 0x80;
  } else if (c >= 0xE0 && c < 0xF0) {
    extra = 2, cp = c & 0x0Fu, least = 0x800;
  } else if (c >= 0xF0 && c < 0xF5) {
    extra = 3, cp = c & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  // pos + extra is the index of the last byte, so a sequence cut off by the end of the string is
  // refused before it is read.
  if (pos + extra >= s.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[pos + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 97 starts with 3, then (3 << 6) | 0x17 gives 0xD7.
    cp = (cp << 6) | (d & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  *codePoint = cp;
  return extra + 1;
}

std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0xFFFD;
    const size_t length = DecodeUtf8(s, i, &cp);
    // A malformed byte is skipped alone and becomes one U+FFFD, so the loop always advances and
    // decoding resumes at the next byte.
    i += length == 0 ? 1 : length;
    if (length == 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and
      // lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(const std::u16string& s) {
  return refhost::ReferenceHost::Utf8(std::u16string_view(s));
}

std::string QuoteText(const std::u16string& s) {
  std::string out = "\"";
  for (char16_t c : s) {
    if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c < 0x20 || (c >= 0xD800 && c < 0xE000)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += ToUtf8(std::u16string(1, c));
    }
  }
  return out + "\"";
}

// Accepts an optional sign and digits on either side of the point, so ".5" and "5." pass but "."
// does not. Spaces, exponents and any other trailing characters give nullopt.
std::optional<int64_t> ParseCurrencyLiteral(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t whole = 0;
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    whole = whole * 10 + static_cast<uint64_t>(text[i++] - '0');
    digits = true;
    // Checked after every digit so that whole cannot wrap, however long the input. The bound also
    // keeps whole * 10000 + 9999 within uint64_t below.
    if (whole > 922337203685477ull) return std::nullopt;
  }
  uint64_t fraction = 0;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // A fifth decimal is refused even when it is zero; nothing is rounded.
      if (decimals == 4) return std::nullopt;
      fraction = fraction * 10 + static_cast<uint64_t>(text[i++] - '0');
      ++decimals;
      digits = true;
    }
  }
  if (!digits || i != text.size()) return std::nullopt;
  // Scales the fraction to ten-thousandths: "1.5" has fraction 5, which becomes 5000, and the
  // result is 15000.
  while (decimals < 4) {
    fraction *= 10;
    ++decimals;
  }
  const uint64_t magnitude = whole * 10000 + fraction;
  if (negative) {
    // The negative range reaches one further: "-922337203685477.5808" is accepted, while the same
    // digits without the minus are refused.
    if (magnitude > 9223372036854775808ull) return std::nullopt;
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > 9223372036854775807ull) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

}  // namespace numrt::expression
