// Values of the calculator: the host language's numbers, truth values,
// texts, dates and cash-flow arrays, as the command holds them between slot
// calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::expression {

enum class Kind { kLong, kSingle, kDouble, kCurrency, kBoolean, kText, kDate, kArray, kEmpty };

struct Value {
  Kind kind = Kind::kEmpty;
  int32_t i32 = 0;                // Long, Boolean (-1 or 0)
  uint32_t bits32 = 0;            // Single
  uint64_t bits64 = 0;            // Double bits, Currency raw value
  std::u16string text;            // Text
  NumrtHostDate* date = nullptr;  // Date: owned by the evaluation's arena; may be null
  std::vector<double> array;      // Array of Double

  static Value Long(int32_t v);
  static Value Single(uint32_t bits);
  static Value SingleOf(float v);
  static Value Double(uint64_t bits);
  static Value DoubleOf(double v);
  static Value Currency(int64_t raw);
  static Value Boolean(bool v);
  static Value Text(std::u16string t);
  static Value Date(NumrtHostDate* d);

  bool IsNumber() const {
    return kind == Kind::kLong || kind == Kind::kSingle || kind == Kind::kDouble ||
           kind == Kind::kCurrency;
  }
};

// Type codes of the TypeWord for the four numeric kinds.
uint32_t TypeCodeOf(Kind kind);
Kind KindOfTypeCode(uint32_t code);
const char* KindName(Kind kind);
// "Long", "single", ... (case-insensitive) to a kind.
std::optional<Kind> KindFromName(const std::string& name);

// The value in the form used by --explain and by vector files:
// "Double 0x400C000000000000 (3.5)", "Currency raw 15000 (1.5)", "Long 3".
std::string Describe(const Value& v);
// The bit pattern alone: 0x... for Single and Double, the raw integer for
// Currency, the integer for Long and Boolean.
std::string BitsText(const Value& v);

// The bits of any value for -b: Long, Boolean and Single as 0x and eight
// hex digits, Double and Currency (its raw integer) as sixteen, a text as
// its UTF-16 code units, a date as its serial's bits (given), an array
// element by element.
std::string BitPattern(const Value& v);

// ASCII lower case, for names that are case-insensitive.
std::string Lower(std::string s);

// The UTF-8 sequence at pos: its length and code point, or 0 when the bytes
// there start no well-formed character.
size_t DecodeUtf8(const std::string& s, size_t pos, uint32_t* codePoint);

// UTF-8 <-> UTF-16 for texts crossing the command line.
std::u16string FromUtf8(const std::string& s);
std::string ToUtf8(const std::u16string& s);
std::string QuoteText(const std::u16string& s);  // "..." with escapes

// A Currency written as a decimal with at most four decimals, exactly.
std::optional<int64_t> ParseCurrencyLiteral(const std::string& text);
std::string CurrencyDecimal(int64_t raw);

std::string DateText(const refhost::DateParts& parts);

}  // namespace numrt::expression
