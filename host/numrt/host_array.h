// A host cash-flow array as a host lays it out: the three 32-bit words
// upperBound, lowerBound and dimensionCount (NumrtHostArrayHeader) stand
// right before the first Double, which is 8-aligned; the financial slots
// take the address of that first Double.  Used by the numrt command, the
// Python package, the npm package and the tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "numrt/numrt.h"

namespace numrt::refhost {

class HostArray {
 public:
  // No array yet: data() is null until Reset.
  HostArray() = default;
  HostArray(std::initializer_list<double> values) : HostArray(std::vector<double>(values)) {}
  // One dimension from lowerBound; the slots read only the count.
  explicit HostArray(const std::vector<double>& values, int32_t lowerBound = 0) {
    double* first = Reset(values.size());
    SetHeader(1, lowerBound, lowerBound + static_cast<int32_t>(values.size()) - 1);
    if (!values.empty()) std::memcpy(first, values.data(), values.size() * sizeof(double));
  }

  // n elements, all 0, one dimension from 0, for a host that writes the
  // elements in place; the block is kept for the next Reset that fits.
  double* Reset(size_t n) {
    const size_t doubles = kFirst + n + 1;  // the header's Doubles, the elements, a spare
    if (doubles > capacity_) {
      block_ = std::make_unique<double[]>(doubles);
      capacity_ = doubles;
    } else {
      std::fill(block_.get(), block_.get() + doubles, 0.0);
    }
    SetHeader(1, 0, static_cast<int32_t>(n) - 1);
    return block_.get() + kFirst;
  }

  // Rewrites the header, for arrays a host should not pass.
  void SetHeader(int32_t dimensionCount, int32_t lowerBound, int32_t upperBound) {
    if (!block_) return;  // no array yet
    const NumrtHostArrayHeader h{upperBound, lowerBound, dimensionCount};
    std::memcpy(reinterpret_cast<char*>(block_.get()) + kHeaderOffset, &h, sizeof h);
  }

  const double* data() const { return block_ ? block_.get() + kFirst : nullptr; }
  double* data() { return block_ ? block_.get() + kFirst : nullptr; }

 private:
  // The header's 12 bytes fit in the two Doubles before the first element.
  static constexpr size_t kFirst = 2;
  static constexpr size_t kHeaderOffset = kFirst * sizeof(double) - sizeof(NumrtHostArrayHeader);
  static_assert(sizeof(NumrtHostArrayHeader) <= kFirst * sizeof(double));
  std::unique_ptr<double[]> block_;
  size_t capacity_ = 0;
};

}  // namespace numrt::refhost
