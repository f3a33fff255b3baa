// A host cash-flow array as a host lays it out: the three 32-bit words
// upperBound, lowerBound and dimensionCount (NumrtHostArrayHeader) stand
// right before the first Double, which is 8-aligned; the financial slots
// take the address of that first Double.  Used by the numrt command, the
// Python package and the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "numrt/numrt.h"

namespace numrt::refhost {

class HostArray {
 public:
  HostArray(std::initializer_list<double> values) : HostArray(std::vector<double>(values)) {}
  // One dimension from lowerBound; the slots read only the count.
  explicit HostArray(const std::vector<double>& values, int32_t lowerBound = 0)
      // The header's Doubles, the elements, a spare; all zero to begin with.
      : block_(std::make_unique<double[]>(kFirst + values.size() + 1)) {
    SetHeader(1, lowerBound, lowerBound + static_cast<int32_t>(values.size()) - 1);
    if (!values.empty()) {
      std::memcpy(block_.get() + kFirst, values.data(), values.size() * sizeof(double));
    }
  }

  // Rewrites the header, for arrays a host should not pass.
  void SetHeader(int32_t dimensionCount, int32_t lowerBound, int32_t upperBound) {
    const NumrtHostArrayHeader h{upperBound, lowerBound, dimensionCount};
    std::memcpy(reinterpret_cast<char*>(block_.get()) + kHeaderOffset, &h, sizeof h);
  }

  const double* data() const { return block_.get() + kFirst; }

 private:
  // The header's 12 bytes fit in the two Doubles before the first element.
  static constexpr size_t kFirst = 2;
  static constexpr size_t kHeaderOffset = kFirst * sizeof(double) - sizeof(NumrtHostArrayHeader);
  static_assert(sizeof(NumrtHostArrayHeader) <= kFirst * sizeof(double));
  std::unique_ptr<double[]> block_;
};

}  // namespace numrt::refhost
