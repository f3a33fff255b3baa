// The same slot calls timed in whichever build this is compiled for: the
// native build and the wasm build (run under node) print one table row per
// call, so that bench.sh can set the two side by side, one table per slot
// family.  Each call runs over 1024 prepared operands; the figure is the
// best of five rounds, in nanoseconds per call.  A call that raised an
// error, or a host that saw a misuse, fails the program: a failing slot
// returns early and would look fast.
//
//   numrt_slot_families [calls [name]]   (name: only the calls whose name
//                                        contains it, for a profile)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

using numrt::refhost::ReferenceHost;

constexpr uint32_t kL = NUMRT_TYPE_LONG, kD = NUMRT_TYPE_DOUBLE, kC = NUMRT_TYPE_CURRENCY;
// Must stay a power of two: the code wraps indexes with `& (kOperands - 1)`, so call 1025 uses
// operand 1. With another size the mask would skip some operands.
constexpr int kOperands = 1024;

// The word holds only the address, so the operand must outlive the call; the vectors and constants
// in main do.
NumrtOperandWord Ptr(const void* p) { return reinterpret_cast<NumrtOperandWord>(p); }

// Operands spread over a range, the same on every build (a plain LCG).
std::vector<double> Spread(double lo, double hi) {
  std::vector<double> v(kOperands);
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (double& d : v) {
    // Unsigned overflow wraps modulo 2^64, which the generator relies on. The seed is fixed, so
    // every Spread yields the same fractions and its vectors move in step: a fraction of 0.5 gives
    // 0 in x and 500.5 in y at the same index.
    x = x * 6364136223846793005u + 1442695040888963407u;
    // The shift leaves 53 bits, which a double holds exactly; scaling by 2^-53 gives a fraction in
    // [0, 1).
    d = lo + (hi - lo) * static_cast<double>(x >> 11) * 0x1p-53;
  }
  return v;
}

struct Bench {
  ReferenceHost host;
  numrt::refhost::Instance instance{host, &_libConstructor};
  // Writes to a volatile can't be dropped by the compiler, so storing each result here keeps the
  // timed work alive.
  volatile double sinkD = 0;
  volatile int64_t sinkI = 0;

  // Only the calls whose name contains this (all when empty): a profile
  // of one slot (docs/javascript.md).
  std::string only;

  Bench() { host.keepReleasedObjects = false; }

  template <typename Fn>
  Fn Slot(int slot) const {
    return instance.Slot<Fn>(slot);
  }

  // Best of five rounds of `calls` calls, in ns per call.  Each body is
  // its own instantiation, called directly in its loop: through a
  // std::function, the harness's own indirect call was timed with every
  // slot, and it costs three times as much in wasm as natively.  Each round
  // is a call of its own, after one round of warming: V8 moves a wasm
  // function to its optimizing tier between calls, never inside a running
  // loop, so a single long loop would be timed in the baseline tier.
  template <typename Body>
  void Time(const char* family, const char* name, int calls, Body body) {
    if (std::string_view(name).find(only) == std::string_view::npos) return;
    (void)Round(calls, body);  // warm
    double best = 1e300;
    for (int round = 0; round < 5; ++round) best = std::min(best, Round(calls, body));
    if (!host.errors.empty() || !host.faults.empty()) {
      std::fprintf(stderr, "%s: raised error %d or misused an object\n", name,
                   host.errors.empty() ? 0 : host.errors.front());
      std::exit(1);
    }
    std::printf("%s\t%s\t%.1f\n", family, name, best);
  }

  template <typename Body>
  [[gnu::noinline]] static double Round(int calls, Body& body) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) body(i & (kOperands - 1));
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
  Bench b;
  if (argc > 2) b.only = argv[2];
  const std::vector<double> x = Spread(-1e6, 1e6), y = Spread(1, 1e3), unit = Spread(0.01, 10);
  std::vector<int64_t> cx(kOperands), cy(kOperands);
  for (int i = 0; i < kOperands; ++i) {
    cx[i] = static_cast<int64_t>(x[i] * 10000.0);
    cy[i] = static_cast<int64_t>(y[i] * 10000.0);
  }
  double out = 0;
  int64_t cout = 0;

  auto add = b.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE);
  auto mul = b.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_MULTIPLY_WIDE);
  auto div = b.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_DIVIDE_WIDE);
  auto idiv = b.Slot<NumrtBinaryNarrowFn>(NUMRT_SLOT_INT_DIVIDE_NARROW);
  auto less = b.Slot<NumrtCompareFn>(NUMRT_SLOT_LESS_THAN);
  b.Time("arithmetic", "Add Double+Double", calls, [&](int i) {
    add(b.instance.get(), Ptr(&x[i]), Ptr(&y[i]), NUMRT_TYPEWORD(kD, kD, kD), &out);
    b.sinkD = out;
  });
  b.Time("arithmetic", "Add Long+Double", calls, [&](int i) {
    add(b.instance.get(), static_cast<uint32_t>(i), Ptr(&y[i]), NUMRT_TYPEWORD(kL, kD, kD), &out);
    b.sinkD = out;
  });
  b.Time("arithmetic", "Multiply Double*Double", calls, [&](int i) {
    mul(b.instance.get(), Ptr(&x[i]), Ptr(&y[i]), NUMRT_TYPEWORD(kD, kD, kD), &out);
    b.sinkD = out;
  });
  b.Time("arithmetic", "Divide Double/Double", calls, [&](int i) {
    div(b.instance.get(), Ptr(&x[i]), Ptr(&y[i]), NUMRT_TYPEWORD(kD, kD, kD), &out);
    b.sinkD = out;
  });
  b.Time("arithmetic", "Multiply Currency*Currency", calls, [&](int i) {
    mul(b.instance.get(), Ptr(&cy[i]), Ptr(&cy[(i + 1) & (kOperands - 1)]),
        NUMRT_TYPEWORD(kC, kC, kC), &cout);
    b.sinkI = cout;
  });
  b.Time("arithmetic", "Divide Currency/Currency", calls, [&](int i) {
    div(b.instance.get(), Ptr(&cx[i]), Ptr(&cy[i]), NUMRT_TYPEWORD(kC, kC, kC), &cout);
    b.sinkI = cout;
  });
  b.Time("arithmetic", "IntDivide Double\\Double", calls, [&](int i) {
    b.sinkI = idiv(b.instance.get(), Ptr(&x[i]), Ptr(&y[i]), NUMRT_TYPEWORD(kD, kD, kL));
  });
  b.Time("arithmetic", "LessThan Double<Currency", calls, [&](int i) {
    b.sinkI = less(b.instance.get(), Ptr(&x[i]), Ptr(&cy[i]), NUMRT_TYPEWORD(kD, kC, kL));
  });

  auto convert = b.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE);
  auto roundW = b.Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE);
  auto floorW = b.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_FLOOR_WIDE);
  b.Time("conversions", "Convert Double to Currency", calls, [&](int i) {
    convert(b.instance.get(), Ptr(&x[i]), NUMRT_TYPEWORD(kD, 0, kC), &cout);
    b.sinkI = cout;
  });
  b.Time("conversions", "Round Double, 2 digits", calls, [&](int i) {
    roundW(b.instance.get(), Ptr(&x[i]), 2, NUMRT_TYPEWORD(kD, 0, kD), &out);
    b.sinkD = out;
  });
  b.Time("conversions", "Round Currency, 2 digits", calls, [&](int i) {
    roundW(b.instance.get(), Ptr(&cx[i]), 2, NUMRT_TYPEWORD(kC, 0, kC), &cout);
    b.sinkI = cout;
  });
  b.Time("conversions", "Floor Double", calls, [&](int i) {
    floorW(b.instance.get(), Ptr(&x[i]), NUMRT_TYPEWORD(kD, 0, kD), &out);
    b.sinkD = out;
  });

  auto toText = b.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
  auto parse = b.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE);
  auto renderCurrency = b.Slot<NumrtRenderFn>(NUMRT_SLOT_RENDER_CURRENCY);
  NumrtHostString* text = b.host.NewString(std::string_view("1,234,567.891"));
  b.Time("text", "NumberToText Double", calls / 10, [&](int i) {
    NumrtHostString* s = nullptr;
    toText(b.instance.get(), Ptr(&x[i]), NUMRT_TYPEWORD(kD, 0, 0), &s);
    if (s != nullptr) s->methods->Release(s);
  });
  b.Time("text", "TextToNumber 1,234,567.891", calls / 10, [&](int) {
    parse(b.instance.get(), text, NUMRT_TYPEWORD(0, 0, kD), &out);
    b.sinkD = out;
  });
  b.Time("text", "RenderCurrency Currency", calls / 10, [&](int i) {
    NumrtHostString* s = nullptr;
    renderCurrency(b.instance.get(), Ptr(&cx[i]), -1, -2, -2, -2, NUMRT_TYPEWORD(kC, 0, 0), &s);
    if (s != nullptr) s->methods->Release(s);
  });
  // Not a slot: one call of a host method through its table, as the text
  // slots make one for every character they read (the yardstick of their
  // ratio, docs/javascript.md).
  b.Time("text", "host CharAt call (not a slot)", calls,
         [&](int i) { b.sinkI = text->methods->CharAt(text, i & 7); });
  text->methods->Release(text);

  auto toDate = b.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE);
  const std::vector<double> serials = Spread(-600000, 2900000);
  b.Time("dates", "NumberToDate Double", calls / 10, [&](int i) {
    NumrtHostDate* d = nullptr;
    toDate(b.instance.get(), Ptr(&serials[i]), NUMRT_TYPEWORD(kD, 0, NUMRT_TYPE_DATE), &d);
    if (d != nullptr) d->methods->Release(d);
  });

  struct Math {
    const char* name;
    int slot;
    const std::vector<double>* operands;
  };
  const Math maths[] = {{"Sine", NUMRT_SLOT_SINE_WIDE, &unit},
                        {"NaturalLog", NUMRT_SLOT_NATURAL_LOG_WIDE, &y},
                        {"Exponential", NUMRT_SLOT_EXPONENTIAL_WIDE, &unit},
                        {"SquareRoot", NUMRT_SLOT_SQUARE_ROOT_WIDE, &y},
                        {"ArcTangent", NUMRT_SLOT_ARC_TANGENT_WIDE, &unit}};
  for (const Math& m : maths) {
    auto fn = b.Slot<NumrtUnaryWideFn>(m.slot);
    const std::string name = std::string(m.name) + " Double";
    b.Time("math", name.c_str(), calls / 4, [&](int i) {
      fn(b.instance.get(), Ptr(&(*m.operands)[i]), NUMRT_TYPEWORD(kD, 0, kD), &out);
      b.sinkD = out;
    });
  }
  auto power = b.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_POWER_WIDE);
  b.Time("math", "Power Double^Double", calls / 4, [&](int i) {
    power(b.instance.get(), Ptr(&unit[i]), Ptr(&unit[(i + 7) & (kOperands - 1)]),
          NUMRT_TYPEWORD(kD, kD, kD), &out);
    b.sinkD = out;
  });
  auto next = b.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM);
  b.Time("math", "NextRandom", calls, [&](int) { b.sinkI = next(b.instance.get()); });

  auto payment = b.Slot<NumrtAnnuityFn>(NUMRT_SLOT_PAYMENT);
  const double rate = 0.005, nper = 360, zero = 0;
  b.Time("finance", "Payment", calls / 4, [&](int i) {
    payment(b.instance.get(), &rate, &nper, &y[i], &zero, 0, &out);
    b.sinkD = out;
  });
  // A host cash-flow array: the three header words before the first Double.
  std::array<double, 8> flows{};
  const NumrtHostArrayHeader h{4, 0, 1};
  std::memcpy(reinterpret_cast<char*>(&flows[2]) - sizeof h, &h, sizeof h);
  const double cash[] = {-1000, 300, 400, 500, 200};
  std::memcpy(&flows[2], cash, sizeof cash);
  auto irr = b.Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN);
  const double guess = 0.1;
  b.Time("finance", "InternalRateOfReturn, 5 flows", calls / 40, [&](int) {
    irr(b.instance.get(), &flows[2], &guess, &out);
    b.sinkD = out;
  });
  return 0;
}
