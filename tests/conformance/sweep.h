// The conformance sweep: a fixed, large set of slot calls over every
// subsystem, made through _libConstructor and the table with the reference
// host, and written one call per line.  The set depends only on the seed, so
// every architecture makes the same calls and must print the same lines.
//
// The sweep is shared by the cross-architecture comparison (tests/conformance)
// and the thread stress test (tests/stress).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace numrt::sweep {

struct Options {
  uint64_t seed = 0x6E756D7274535750u;  // "numrtSWP"
  // Multiplies the number of random cases per slot and type combination.
  int scale = 1;
};

struct Result {
  std::string lines;  // one call per line, in a fixed order
  int64_t calls = 0;
  int64_t faults = 0;  // host misuse seen (over-release, call after release)
  int64_t leaks = 0;   // calls after which a host object stayed alive
};

// Runs the whole sweep on a fresh host and instance per locale.
Result Run(const Options& options);

// 64-bit FNV-1a of a text: the hash compared across targets.
uint64_t Hash(std::string_view text);

}  // namespace numrt::sweep
