// The arguments the benchmarks share, so that a routine's bound is counted
// on the very inputs its numrt benchmark is timed with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace numrt::bench {

// A spread of inputs so that branch predictors see realistic variety.
inline std::vector<double> SampleDoubles(size_t n, double low, double high) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> dist(low, high);
  std::vector<double> v(n);
  for (double& x : v) x = dist(rng);
  return v;
}

// The argument ranges of the elementary-function benchmarks.
struct ArgumentRange {
  double low, high;
};
inline constexpr ArgumentRange kLogArguments{1e-3, 1e6};
inline constexpr ArgumentRange kExpArguments{-50, 50};
inline constexpr ArgumentRange kAtanArguments{-50, 50};

// "123456789123..." of the given length, with a decimal point in the middle
// from five characters on.
inline std::string DigitsText(int64_t length) {
  std::string s;
  for (int64_t i = 0; i < length; ++i) s.push_back(static_cast<char>('1' + i % 9));
  if (length > 4) s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), '.');
  return s;
}

// Short texts with exponents (each letter the grammar reads).
inline constexpr const char* kExponentTexts[8] = {"1.5E10",   "-2.25e-7", "3E300",    "6.02D23",
                                                  "7.5e-300", "12e5",     "9.99E-99", "4E0"};

}  // namespace numrt::bench
