// What recording costs: the same numeric slot call made through a recording
// instance (the recorder writing to a file, buffered) and straight through
// the library's own.  BM_Recorded_numrt - BM_Recorded_unrecorded is the
// recorder's cost a call; docs/porting.md holds the figure.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "record/recording.h"

namespace {

using numrt::refhost::Instance;
using numrt::refhost::ReferenceHost;

std::shared_ptr<numrt::record::Sink> gBenchSink;

NumrtLibInstance* Recording(NumrtHostContext* context, NumrtLibInstance** out) {
  return numrt::record::Construct(&_libConstructor, gBenchSink, context, out);
}

// Double + Double into a Double, the operands changing every call.
void AddDoubles(benchmark::State& state, NumrtConstructorFn constructor) {
  ReferenceHost host;
  Instance instance(host, constructor);
  auto add = instance.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE);
  double left = 1.25, right = 0.5, out = 0;
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE);
  for (auto _ : state) {
    add(instance.get(), reinterpret_cast<NumrtOperandWord>(&left),
        reinterpret_cast<NumrtOperandWord>(&right), tw, &out);
    left = out * 0.5;
    benchmark::DoNotOptimize(out);
  }
  if (!host.errors.empty()) state.SkipWithError("the slot raised an error");
}

void BM_Recorded_numrt(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "numrt_record_bench.rec").string();
  numrt::record::SinkOptions options;
  options.path = path;
  gBenchSink = numrt::record::OpenSink(options);
  AddDoubles(state, &Recording);
  gBenchSink.reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_Recorded_numrt);

void BM_Recorded_unrecorded(benchmark::State& state) { AddDoubles(state, &_libConstructor); }
BENCHMARK(BM_Recorded_unrecorded);

}  // namespace
