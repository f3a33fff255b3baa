// The JavaScript benchmark's yardstick (bench.mjs): a binary slot over
// Doubles in a plain wasm loop through an instance's function table, no
// stride and no error stop.  A wasm module of its own, built on demand by
// bench.sh with the npm module's compile and link options; the package does
// not carry it.  It holds its own host and instance: JavaScript writes the
// operands into the block numrt_bench_operands gives, calls the loop and
// times it.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

struct Bench {
  numrt::refhost::ReferenceHost host;
  numrt::refhost::Instance instance{host, &_libConstructor};
  std::vector<double> values;  // the left operands, the right ones, the results: n each
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

}  // namespace

extern "C" {

// Room for n left operands, n right ones and n results, in that order.
EMSCRIPTEN_KEEPALIVE double* numrt_bench_operands(uint32_t n) {
  Bench& b = TheBench();
  b.values.assign(3 * size_t{n}, 0.0);
  return b.values.data();
}

// The wide slot over the n pairs of Doubles, each result a Double.
EMSCRIPTEN_KEEPALIVE void numrt_bench_binary_loop(int32_t wideSlot, uint32_t n) {
  Bench& b = TheBench();
  const auto fn = b.instance.Slot<NumrtBinaryWideFn>(wideSlot);
  NumrtLibInstance* in = b.instance.get();
  const double* x = b.values.data();
  const double* y = x + n;
  double* out = b.values.data() + 2 * size_t{n};
  const uint32_t tw = NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE);
  for (uint32_t i = 0; i < n; ++i) {
    fn(in, reinterpret_cast<NumrtOperandWord>(&x[i]), reinterpret_cast<NumrtOperandWord>(&y[i]), tw,
       &out[i]);
  }
}

}  // extern "C"
