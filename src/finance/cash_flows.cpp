// Reading the host's cash-flow arrays, and the discounted sums over them.
//
// The sums are defined with every discount factor computed afresh:
//
//   DiscountedSum = sum over i = 1..count of
//                     v[i-1] / IntegerPower(rate + 1.0, i)
//   slope         = sum over i = 1..count of
//                     ((i * v[i-1]) * -1.0) / IntegerPower(rate + 1.0, i + 1)
//
// each term added to the left of the running sum.  IntegerPower multiplies
// 1.0 by its base n times, one rounded product after another, so the factor
// of element i + 1 is exactly the factor of element i times the base once
// more.  Keeping one running product across the elements therefore rounds
// the very same products in the same order and gives identical bits, in time
// linear in count instead of count^2 / 2 multiplications.
#include "frame/float_semantics.h"

#include "finance/cash_flows.h"

#include <cstring>

#include "frame/error_numbers.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"

namespace numrt::finance {

static_assert(sizeof(NumrtHostArrayHeader) == 12);

int32_t ArrayElementCount(const double* values) {
  NumrtHostArrayHeader header;
  std::memcpy(&header, reinterpret_cast<const unsigned char*>(values) - sizeof header,
              sizeof header);
  if (header.dimensionCount != 1) return -1;
  // upperBound = lowerBound - 1 is the empty array.  Bounds further apart
  // the wrong way round, or a count beyond 32 bits, describe no array the
  // host can hold; reading by them would leave the array.
  const int64_t count = int64_t{header.upperBound} - int64_t{header.lowerBound} + 1;
  if (count < 0 || count > INT32_MAX) return -1;
  return static_cast<int32_t>(count);
}

int32_t RequireElementCount(LibInstance* self, const double* values, int32_t* count) {
  const int32_t n = ArrayElementCount(values);
  if (n == -1) {
    RaiseError(self, ErrorNumber::kInvalidArgument);
    return NUMRT_E_FAIL;
  }
  *count = n;
  return NUMRT_S_OK;
}

int32_t DiscountedSum(double rate, int32_t count, const double* values, double* out) {
  const double base = rate + 1.0;
  double factor = 1.0;  // IntegerPower(base, i) after i steps
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    factor = factor * base;
    sum = (LoadDouble(values + i) / factor) + sum;
  }
  *out = sum;
  return NUMRT_S_OK;
}

namespace {

// Two Doubles divided lane by lane: each lane is the one IEEE-754 division
// it would be alone, but the two share one pass through the divider.
// Targets without a vector divider divide the lanes one after the other.
typedef double DoublePair __attribute__((vector_size(2 * sizeof(double))));

}  // namespace

// Both sums in one pass.  The slope's factor for element i,
// IntegerPower(base, i + 2), is the value's factor for element i + 1, so one
// running product serves both, and each element's two divisions (flow by
// its factor, weighted flow by the next factor) are independent of each
// other and of both sums; they go through the divider as a pair.  Each sum
// is still added in its own order, term by term.
int32_t DiscountedSumAndSlope(double rate, int32_t count, const double* values, double* sum,
                              double* slope) {
  const double base = rate + 1.0;
  double factor = 1.0 * base;  // IntegerPower(base, i + 1) for element i
  double valueSum = 0.0;
  double slopeSum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double next = factor * base;
    const double v = LoadDouble(values + i);
    const double weighted = (static_cast<double>(i + 1) * v) * -1.0;
    const DoublePair terms = DoublePair{v, weighted} / DoublePair{factor, next};
    valueSum = terms[0] + valueSum;
    slopeSum = terms[1] + slopeSum;
    factor = next;
  }
  *sum = valueSum;
  *slope = slopeSum;
  return count == 0 || slopeSum == 0.0 ? NUMRT_E_FAIL : NUMRT_S_OK;
}

double DiscountedSignedSum(double rate, int32_t count, const double* values, bool positives) {
  const double f = rate + 1.0;
  double acc = 1.0;
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double v = LoadDouble(values + i);
    acc = acc * f;  // every element advances the factor, selected or not
    const bool selected = positives ? !(v < 0.0) : v < 0.0;
    if (selected) sum = (v / acc) + sum;
  }
  return sum;
}

}  // namespace numrt::finance
