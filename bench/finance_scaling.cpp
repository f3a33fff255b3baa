// How the cash-flow slots grow with the number of flows.  NetPresentValue
// and InternalRateOfReturn keep one running discount factor, so their time
// grows linearly; the _quadratic anchors recompute every factor by
// IntegerPower, as the sums are defined, and give the same bits at
// count^2 / 2 multiplications per sum.
//
// Names follow scripts/bench: BM_<group>_<who>/<flows>.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "finance/cash_flows.h"
#include "finance/rate_search.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

using numrt::refhost::Instance;
using numrt::refhost::ReferenceHost;

// A host cash-flow array: an outlay of 100 and count - 1 returns of 8, whose
// rate of return is 8 percent to many digits for every count here; the
// search from 0.1 takes a few Newton steps.
class Flows {
 public:
  explicit Flows(int64_t count) : words_(4 + 2 * count) {
    const int32_t n = static_cast<int32_t>(count);
    words_[1] = static_cast<uint32_t>(n - 1);  // upperBound
    words_[2] = 0;                             // lowerBound
    words_[3] = 1;                             // dimensionCount
    for (int32_t i = 0; i < n; ++i) {
      const double v = i == 0 ? -100.0 : 8.0;
      std::memcpy(&words_[4 + 2 * i], &v, sizeof v);
    }
  }
  const double* data() const { return reinterpret_cast<const double*>(&words_[4]); }
  int32_t count() const { return static_cast<int32_t>((words_.size() - 4) / 2); }

 private:
  std::vector<uint32_t> words_;
};

struct Session {
  Session() : instance(host, &_libConstructor) { host.keepReleasedObjects = false; }
  ReferenceHost host;
  Instance instance;
};

// The sums as defined: every factor recomputed from 1.0.
double QuadraticSum(double rate, int32_t count, const double* v) {
  double sum = 0.0;
  for (int32_t i = 1; i <= count; ++i) {
    sum = (v[i - 1] / numrt::finance::IntegerPower(rate + 1.0, i)) + sum;
  }
  return sum;
}
double QuadraticSlope(double rate, int32_t count, const double* v) {
  double sum = 0.0;
  for (int32_t i = 1; i <= count; ++i) {
    sum = (((static_cast<double>(i) * v[i - 1]) * -1.0) /
           numrt::finance::IntegerPower(rate + 1.0, i + 1)) +
          sum;
  }
  return sum;
}

// The search of InternalRateOfReturn over the quadratic sums: the same
// steps, rounds and tolerances.
bool QuadraticSearch(double estimate, int32_t count, const double* v, double* out) {
  double x = estimate;
  for (int round = 0; round < 2; ++round) {
    if (round > 0) x = estimate * -1.0;
    double f = 0.0;
    bool slopeFailed = false;
    for (int step = 0; step < 20; ++step) {
      f = QuadraticSum(x, count, v);
      if ((f < 0.0 ? f * -1.0 : f) < 1e-10) {
        *out = x;
        return true;
      }
      const double s = QuadraticSlope(x, count, v);
      if (s == 0.0) {
        slopeFailed = true;
        break;
      }
      x = x - (f / s);
    }
    if (!slopeFailed && (f < 0.0 ? f * -1.0 : f) < 1e-6) {
      *out = x;
      return true;
    }
  }
  return false;
}

void BM_NetPresentValue_numrt(benchmark::State& state) {
  Session s;
  const Flows flows(state.range(0));
  auto npv = s.instance.Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE);
  const double rate = 0.01;
  double out = 0.0;
  for (auto _ : state) {
    npv(s.instance.get(), &rate, flows.data(), &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
  state.counters["ns_per_flow"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_NetPresentValue_quadratic(benchmark::State& state) {
  const Flows flows(state.range(0));
  for (auto _ : state) {
    double out = QuadraticSum(0.01, flows.count(), flows.data());
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
}

void BM_InternalRateOfReturn_numrt(benchmark::State& state) {
  Session s;
  const Flows flows(state.range(0));
  auto irr = s.instance.Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN);
  const double estimate = 0.1;
  double out = 0.0;
  for (auto _ : state) {
    irr(s.instance.get(), flows.data(), &estimate, &out);
    benchmark::DoNotOptimize(out);
  }
  if (!s.host.errors.empty()) state.SkipWithError("the search failed");
  state.SetComplexityN(state.range(0));
  state.counters["ns_per_flow"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_InternalRateOfReturn_quadratic(benchmark::State& state) {
  const Flows flows(state.range(0));
  for (auto _ : state) {
    double out = 0.0;
    if (!QuadraticSearch(0.1, flows.count(), flows.data(), &out)) {
      state.SkipWithError("the search failed");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_NetPresentValue_numrt)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_NetPresentValue_quadratic)
    ->RangeMultiplier(10)
    ->Range(1000, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_InternalRateOfReturn_numrt)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_InternalRateOfReturn_quadratic)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
