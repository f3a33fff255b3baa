// The range check of the host language's checked conversions.
#include "expression/conversion_range.h"

#include <bit>
#include <cstdint>

namespace numrt::expression {

namespace {

double AsDouble(const Value& n) {
  return n.kind == Kind::kSingle ? static_cast<double>(std::bit_cast<float>(n.bits32))
                                 : std::bit_cast<double>(n.bits64);
}

bool FitsLong(const Value& n) {
  if (n.kind == Kind::kLong) return true;
  if (n.kind == Kind::kCurrency) {
    const int64_t raw = static_cast<int64_t>(n.bits64);
    return raw >= -21474836485000LL && raw < 21474836475000LL;
  }
  // Halves round to even: -2147483648.5 still gives a Long, 2147483647.5
  // does not.  A NaN fits nowhere.
  const double x = AsDouble(n);
  return x >= -2147483648.5 && x < 2147483647.5;
}

bool FitsCurrency(const Value& n) {
  if (n.kind == Kind::kLong || n.kind == Kind::kCurrency) return true;
  // The value times 10000, in the operand's own type as the conversion
  // computes it, must be a 64-bit integer after truncation.
  const double scaled = n.kind == Kind::kSingle
                            ? static_cast<double>(std::bit_cast<float>(n.bits32) * 10000.0f)
                            : std::bit_cast<double>(n.bits64) * 10000.0;
  return scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0;
}

bool FitsSingle(const Value& n) {
  if (n.kind != Kind::kDouble) return true;  // Long, Single and Currency all fit
  // Doubles from 2^128 - 2^103 on round to infinity.
  const double x = AsDouble(n);
  return x > -0x1.ffffffp127 && x < 0x1.ffffffp127;
}

}  // namespace

bool ConversionFits(const Value& n, Kind to) {
  switch (to) {
    case Kind::kLong: return FitsLong(n);
    case Kind::kCurrency: return FitsCurrency(n);
    case Kind::kSingle: return FitsSingle(n);
    default: return true;
  }
}

}  // namespace numrt::expression
