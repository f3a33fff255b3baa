// The exact Currency product as a routine (no table, no promotion) beside
// the compiler's 128-bit multiply-and-divide, for raw factors that fit in
// 31 bits (argument 31: the 64-bit path) and for factors of 38 and 37 bits
// (argument 38: the 128-bit path, products still in range).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arith/currency_arith.h"
#include "numrt/reference_host.h"

namespace {

// Raw values of up to `bits` magnitude bits, either sign.
std::vector<int64_t> RawValues(int bits) {
  std::mt19937_64 rng(static_cast<uint64_t>(bits));
  std::vector<int64_t> v(1024);
  for (int64_t& x : v) {
    x = static_cast<int64_t>(rng() >> (64 - bits));
    if (rng() & 1) x = -x;
  }
  return v;
}

void BM_CurrencyProduct_numrt(benchmark::State& state) {
  numrt::refhost::ReferenceHost host;
  numrt::refhost::Instance instance(host, &_libConstructor);
  const auto a = RawValues(static_cast<int>(state.range(0)));
  const auto b = RawValues(static_cast<int>(state.range(0)) - 1);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    benchmark::DoNotOptimize(numrt::CurrencyMultiply(instance.get(), a[k], b[1023 - k]));
  }
}
BENCHMARK(BM_CurrencyProduct_numrt)->Arg(31)->Arg(38);

#ifdef __SIZEOF_INT128__
void BM_CurrencyProduct_int128(benchmark::State& state) {
  const auto a = RawValues(static_cast<int>(state.range(0)));
  const auto b = RawValues(static_cast<int>(state.range(0)) - 1);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    const __int128 p = static_cast<__int128>(a[k]) * b[1023 - k];
    __int128 q = p / 10000, r = p % 10000;
    if (r < 0) r = -r;
    if (r > 5000 || (r == 5000 && (q & 1))) q += p < 0 ? -1 : 1;
    benchmark::DoNotOptimize(static_cast<int64_t>(q));
  }
}
BENCHMARK(BM_CurrencyProduct_int128)->Arg(31)->Arg(38);
#endif

}  // namespace
