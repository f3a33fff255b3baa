// The bound column of scripts/bench: for a routine, the fastest its own
// steps can run on this machine.  Three kinds of benchmark feed it:
//
// - BM_Latency_<op>: dependent chains of 1024 Double adds, multiplies and
//   divides, and of 1024 indirect calls through a method table (the cost of
//   one host call the steps oblige).  The table divides by 1024.
// - BM_<group>_chain[/arg]: not timed; its counters `adds`, `muls` and
//   `divs` are the operations on the critical path of the routine's steps,
//   averaged over the very arguments the numrt benchmark of the group
//   uses.  They are counted by running the steps' control flow (how many
//   scaling steps, digits, Newton evaluations) on those arguments.
// - BM_<group>_hostcalls[/arg]: the host calls the steps oblige (loading
//   the separators, creating and filling the result text, fetching every
//   character), made directly on the reference host in the same order,
//   with none of the library's own work.
//
// bound = adds * add latency + muls * mul latency + divs * div latency
//         + the hostcalls time (where the steps oblige host calls).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "finance/cash_flows.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

using numrt::bench::DigitsText;
using numrt::bench::kAtanArguments;
using numrt::bench::kExpArguments;
using numrt::bench::kExponentTexts;
using numrt::bench::kLogArguments;
using numrt::bench::SampleDoubles;
using numrt::refhost::ReferenceHost;

constexpr int kChainLength = 1024;

// ---------------------------------------------------------------------------
// Dependent-chain latencies
// ---------------------------------------------------------------------------

// Each step needs the previous result; the operand comes through memory
// the compiler cannot see into, so nothing is folded or reordered (and
// without fast-math no chain is reassociated).
template <typename Step>
void Chain(benchmark::State& state, double start, double operand, Step step) {
  double y = operand;
  benchmark::DoNotOptimize(y);
  for (auto _ : state) {
    double x = start;
    for (int i = 0; i < kChainLength; ++i) x = step(x, y);
    benchmark::DoNotOptimize(x);
  }
}
void BM_Latency_add(benchmark::State& s) {
  Chain(s, 1.0, 1.0, [](double x, double y) { return x + y; });
}
void BM_Latency_mul(benchmark::State& s) {
  Chain(s, 1.0, 1.0000001, [](double x, double y) { return x * y; });
}
void BM_Latency_div(benchmark::State& s) {
  Chain(s, 1.0, 1.0000001, [](double x, double y) { return x / y; });
}

// One method of a COM-style object, called through its table, its result
// the next call's argument.
struct Object;
struct Methods {
  uint64_t (*step)(Object*, uint64_t);
};
struct Object {
  const Methods* methods;
};
[[gnu::noinline]] uint64_t Step(Object*, uint64_t x) { return x + 1; }
const Methods kMethods{&Step};

void BM_Latency_call(benchmark::State& state) {
  Object object{&kMethods};
  Object* o = &object;
  benchmark::DoNotOptimize(o);
  for (auto _ : state) {
    uint64_t x = 0;
    for (int i = 0; i < kChainLength; ++i) x = o->methods->step(o, x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Latency_add);
BENCHMARK(BM_Latency_mul);
BENCHMARK(BM_Latency_div);
BENCHMARK(BM_Latency_call);

// ---------------------------------------------------------------------------
// Operation counts on the critical path
// ---------------------------------------------------------------------------

struct Count {
  double adds = 0, muls = 0, divs = 0;
};

void Report(benchmark::State& state, const Count& total, double per) {
  for (auto _ : state) benchmark::DoNotOptimize(total.adds);
  state.counters["adds"] = total.adds / per;
  state.counters["muls"] = total.muls / per;
  state.counters["divs"] = total.divs / per;
}

// Normalisation by 0.1 (and by 10 below 1), then RoundMantissa: one add
// and, when the sum reaches 10, one multiply.  Returns the value and exp10.
double Normalise(double value, bool scaleUp, int64_t* exp10, Count* c) {
  while (value >= 10.0) {
    value = value * 0.1;
    ++*exp10;
    c->muls += 1;
  }
  while (scaleUp && value < 1.0) {
    value = value * 10.0;
    --*exp10;
    c->muls += 1;
  }
  return value;
}
void Round(double* value, int64_t* exp10, double half, Count* c) {
  *value = *value + half;
  c->adds += 1;
  if (*value >= 10.0) {
    *value = *value * 0.1;
    ++*exp10;
    c->muls += 1;
  }
}
double Half(int64_t digits) {
  double r = 5.0;
  for (int64_t i = 0; i < digits && r != 0.0; ++i) r = r * 0.1;
  return r;
}

// NumberToText of a Double: 15 significant digits, each a subtraction and
// a multiplication on the chain.
void BM_ToText_chain(benchmark::State& state) {
  Count c;
  for (double v : SampleDoubles(1024, -1e6, 1e6)) {
    if (v == 0.0) continue;
    int64_t e = 0;
    double m = Normalise(v < 0 ? -v : v, true, &e, &c);
    Round(&m, &e, Half(15), &c);
    c.adds += 15;
    c.muls += 15;
  }
  Report(state, c, 1024);
}
BENCHMARK(BM_ToText_chain);

// AppendFixed with d decimals and at most 15 significant digits: the
// digits up to the cap are on the chain (after it the value is 0.0).
void BM_FixedDigits_chain(benchmark::State& state) {
  const int64_t d = state.range(0);
  Count c;
  for (double v : SampleDoubles(1024, -1e6, 1e6)) {
    int64_t e = 0;
    double m = Normalise(v < 0 ? -v : v, false, &e, &c);
    const int64_t r = m < 1.0 ? std::min<int64_t>(d, 15) + 1 : std::min<int64_t>(e + d + 1, 15);
    Round(&m, &e, Half(r), &c);
    int64_t digits = m < 1.0 ? d : e + 1 + d;
    if (m < 1.0) c.muls += 1;
    digits = std::min<int64_t>(digits, 15);
    c.adds += static_cast<double>(digits);
    c.muls += static_cast<double>(digits);
  }
  Report(state, c, 1024);
}
BENCHMARK(BM_FixedDigits_chain)->Arg(0)->Arg(2)->Arg(10)->Arg(40)->Arg(200);

// The parser on the texts of the Parse benchmarks: integer digits stay in
// an integer below 2^49, each one after that is a multiply and an add on
// the chain; the fraction's weights are a chain of multiplies, and the
// last term adds once more.
void BM_Parse_chain(benchmark::State& state) {
  const std::string text = DigitsText(state.range(0));
  Count c;
  uint64_t whole = 0;
  bool exact = true, fraction = false;
  for (char ch : text) {
    if (ch == '.') {
      fraction = true;
      continue;
    }
    if (fraction) {
      c.muls += 1;
    } else if (exact && whole < (uint64_t{1} << 49)) {
      whole = whole * 10 + static_cast<uint64_t>(ch - '0');
    } else {
      exact = false;
      c.muls += 1;
      c.adds += 1;
    }
  }
  if (fraction) c.adds += 1;
  Report(state, c, 1);
}
BENCHMARK(BM_Parse_chain)->Arg(9)->Arg(17)->Arg(40)->Arg(120);

// The exponent texts of slot_bench.cpp: their digits as above, then one
// multiplication by the table's power.
void BM_ParseExponent_chain(benchmark::State& state) {
  Count c;
  for (const char* t : kExponentTexts) {
    bool fraction = false;
    for (const char* p = t; *p != 0 && *p != 'e' && *p != 'E' && *p != 'D'; ++p) {
      if (*p == '.')
        fraction = true;
      else if (fraction)
        c.muls += 1;
    }
    if (fraction) c.adds += 1;
    c.muls += 1;
  }
  Report(state, c, 8);
}
BENCHMARK(BM_ParseExponent_chain);

// InternalRateOfReturn on the flows of finance_scaling.cpp: per evaluation
// the running factor is a chain of one multiply per flow (the sums' adds
// run beside it, 2 cycles to its 3), then the last term's division and
// add; each Newton step is f / s and a subtraction, and the next base one
// add.  Counted per flow.
void BM_InternalRateOfReturn_chain(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<uint32_t> words(4 + 2 * static_cast<size_t>(n));
  words[1] = static_cast<uint32_t>(n - 1);
  words[3] = 1;
  for (int32_t i = 0; i < n; ++i) {
    const double v = i == 0 ? -100.0 : 8.0;
    std::memcpy(&words[4 + 2 * static_cast<size_t>(i)], &v, sizeof v);
  }
  const double* flows = reinterpret_cast<const double*>(&words[4]);
  Count c;
  double x = 0.1;
  for (int step = 0; step < 40; ++step) {
    double f = 0.0, s = 0.0;
    numrt::finance::DiscountedSumAndSlope(x, n, flows, &f, &s);
    c.muls += n + 1;
    c.divs += 1;
    c.adds += 2;
    if ((f < 0.0 ? -f : f) < 1e-10) break;
    x = x - f / s;
    c.divs += 1;
    c.adds += 1;
  }
  Report(state, c, n);
}
BENCHMARK(BM_InternalRateOfReturn_chain)->RangeMultiplier(10)->Range(1000, 100000);

// The elementary functions on the arguments of their slot benchmarks.  The
// series' term recurrence is the critical path (each sum's add runs beside
// it and adds once after the last term); the terms are counted by running
// the series on each argument, in the same operations as the cores.

// NaturalLog: s = m + 1, q = 2 / s, t = 1 - q, t2 = t * t; per term
// ((k * term) * t2) / (k + 2): two multiplies and a divide; then the last
// add, sum * 2 and the add of e ln 2.
void BM_Log_chain(benchmark::State& state) {
  Count c;
  for (double x : SampleDoubles(1024, kLogArguments.low, kLogArguments.high)) {
    const double m = std::bit_cast<double>((std::bit_cast<uint64_t>(x) & ~(uint64_t{0x7FF} << 52)) |
                                           (uint64_t{1023} << 52));
    const double t = 1.0 - 2.0 / (m + 1.0);
    const double t2 = t * t;
    c.adds += 2;
    c.divs += 1;
    c.muls += 1;
    if (t != 0.0) {
      double term = t, sum = t;
      for (int32_t k = 1;;) {
        const double p = (static_cast<double>(k) * term) * t2;
        k = k + 2;
        term = p / static_cast<double>(k);
        const double old = sum;
        sum = sum + term;
        c.muls += 2;
        c.divs += 1;
        if (sum == old) break;
      }
      c.adds += 1;
    }
    c.muls += 1;
    c.adds += 1;
  }
  Report(state, c, 1024);
}
BENCHMARK(BM_Log_chain);

// Exponential: y = x log2 e; outside (-1, 1) the fraction of y (one
// subtraction) times ln 2; per term (term * u) / k: a multiply and a
// divide; then the last add and the multiply by 2^n.
void BM_Exp_chain(benchmark::State& state) {
  Count c;
  for (double x : SampleDoubles(1024, kExpArguments.low, kExpArguments.high)) {
    const double y = x * 1.4426950408889634;
    c.muls += 1;
    double u = x;
    if (!(y > -1.0 && !(y >= 1.0))) {
      u = (y - std::trunc(y)) * 0.6931471805599453;
      c.adds += 1;
      c.muls += 1;
    }
    double sum = 1.0, term = 1.0;
    for (int32_t k = 1;; ++k) {
      term = (term * u) / static_cast<double>(k);
      const double old = sum;
      sum = sum + term;
      c.muls += 1;
      c.divs += 1;
      if (sum == old) break;
    }
    c.adds += 1;
    c.muls += 1;
  }
  Report(state, c, 1024);
}
BENCHMARK(BM_Exp_chain);

// ArcTangent: above 1 a reciprocal (a divide) and the subtraction from
// pi/2; above 2 - sqrt 3 the reduction by pi/6 (an add, a divide and an
// add, and the add of pi/6 at the end); per term (((k * term) * x) * x) / k
// with its sign flipped: three multiplies and a divide; then the last add.
void BM_Atan_chain(benchmark::State& state) {
  constexpr double kTwoMinusSqrt3 = 0.2679491924311227, kSqrt3 = 1.7320508075688772;
  Count c;
  for (double x : SampleDoubles(1024, kAtanArguments.low, kAtanArguments.high)) {
    x = x < 0.0 ? -x : x;
    if (x > 1.0) {
      x = 1.0 / x;
      c.divs += 1;
      c.adds += 1;
    }
    if (x > kTwoMinusSqrt3) {
      const double z = kSqrt3 - 4.0 / (x + kSqrt3);
      c.adds += 2;
      c.divs += 1;
      if (!((z < 0.0 ? -z : z) > kTwoMinusSqrt3)) {
        x = z < 0.0 ? -z : z;
        c.adds += 1;
      }
    }
    if (x == 0.0) continue;
    double term = x, sum = x;
    for (int32_t k = 1;;) {
      double p = (static_cast<double>(k) * term) * x;
      k = k + 2;
      p = p * x;
      term = -(p / static_cast<double>(k));
      const double old = sum;
      sum = sum + term;
      c.muls += 3;
      c.divs += 1;
      if (sum == old) break;
    }
    c.adds += 1;
  }
  Report(state, c, 1024);
}
BENCHMARK(BM_Atan_chain);

// ---------------------------------------------------------------------------
// The obliged host calls, made directly
// ---------------------------------------------------------------------------

struct HostObjects {
  explicit HostObjects(ReferenceHost& host) {
    services = host.context()->services;
    static const NumrtGuid kClass = NUMRT_LOCALE_CLASS_ID_INIT;
    static const NumrtGuid kInterface = NUMRT_LOCALE_INTERFACE_ID_INIT;
    services->methods->CreateObject(services, &kClass, nullptr, &kInterface,
                                    reinterpret_cast<void**>(&localeService));
    localeService->methods->GetLocaleInfo(localeService, &localeInfo);
  }
  ~HostObjects() {
    localeInfo->methods->Release(localeInfo);
    localeService->methods->Release(localeService);
  }
  // A separator: the getter's text, its length, its first character, the
  // release.
  uint32_t Separator(int32_t (*get)(NumrtLocaleInfo*, NumrtHostString**)) {
    NumrtHostString* t = nullptr;
    get(localeInfo, &t);
    uint32_t c = '.';
    if (t->methods->Length(t) > 0) c = t->methods->CharAt(t, 0);
    t->methods->Release(t);
    return c;
  }
  NumrtHostServices* services = nullptr;
  NumrtLocaleService* localeService = nullptr;
  NumrtLocaleInfo* localeInfo = nullptr;
};

// A parse: both separators, the text's length, index 0 three times (blank
// skip, prefix, body) and every further character once.
void BM_Parse_hostcalls(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  HostObjects objects(host);
  NumrtHostString* text = host.NewString(DigitsText(state.range(0)));
  for (auto _ : state) {
    uint32_t sum = objects.Separator(objects.localeInfo->methods->GetThousandsSeparator);
    sum += objects.Separator(objects.localeInfo->methods->GetDecimalSeparator);
    const int32_t n = text->methods->Length(text);
    sum += text->methods->CharAt(text, 0);
    sum += text->methods->CharAt(text, 0);
    for (int32_t i = 0; i < n; ++i) sum += text->methods->CharAt(text, i);
    benchmark::DoNotOptimize(sum);
  }
  text->methods->Release(text);
}
BENCHMARK(BM_Parse_hostcalls)->Arg(9)->Arg(17)->Arg(40)->Arg(120);

// An exponent text: as above up to the letter, then the rest of the text as
// a substring (made, measured, read at once, released).
void BM_ParseExponent_hostcalls(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  HostObjects objects(host);
  NumrtHostString* texts[8];
  int32_t letters[8];
  for (int k = 0; k < 8; ++k) {
    const std::string t = kExponentTexts[k];
    texts[k] = host.NewString(t);
    letters[k] = static_cast<int32_t>(t.find_first_of("eED"));
  }
  size_t k = 0;
  for (auto _ : state) {
    NumrtHostString* text = texts[k & 7];
    const int32_t letter = letters[k++ & 7];
    uint32_t sum = objects.Separator(objects.localeInfo->methods->GetThousandsSeparator);
    sum += objects.Separator(objects.localeInfo->methods->GetDecimalSeparator);
    sum += static_cast<uint32_t>(text->methods->Length(text));
    sum += text->methods->CharAt(text, 0);
    sum += text->methods->CharAt(text, 0);
    for (int32_t i = 0; i <= letter; ++i) sum += text->methods->CharAt(text, i);
    NumrtHostString* rest = nullptr;
    text->methods->Substring(text, letter + 1, -1, &rest);
    const uint16_t* chars = nullptr;
    sum += static_cast<uint32_t>(rest->methods->Length(rest));
    rest->methods->GetChars(rest, &chars, -1);
    sum += chars[0];
    rest->methods->Release(rest);
    benchmark::DoNotOptimize(sum);
  }
  for (NumrtHostString* t : texts) t->methods->Release(t);
}
BENCHMARK(BM_ParseExponent_hostcalls);

// NumberToText: the decimal separator, the empty result text, one append
// of the digits; the benchmark releases the text as the numrt one does.
void BM_ToText_hostcalls(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  HostObjects objects(host);
  const uint16_t digits[] = {u'-', u'1', u'2', u'3', u'4', u'5', u'6', u'.',
                             u'7', u'8', u'9', u'0', u'1', u'2', u'3', u'4'};
  for (auto _ : state) {
    const uint32_t separator = objects.Separator(objects.localeInfo->methods->GetDecimalSeparator);
    NumrtHostString* text = nullptr;
    objects.services->methods->CreateString(objects.services, nullptr, &text);
    text->methods->Append(text, digits, 0, 16, -1);
    text->methods->Release(text);
    benchmark::DoNotOptimize(separator);
  }
}
BENCHMARK(BM_ToText_hostcalls);

// AppendFixed into a text: one assignment of the digits, and for the
// negative half of the values a prepended sign.
void BM_FixedDigits_hostcalls(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostString* text = host.NewString(std::u16string_view());
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  const int32_t length = static_cast<int32_t>(7 + state.range(0));
  std::vector<uint16_t> digits(static_cast<size_t>(length), u'5');
  const uint16_t minus = u'-';
  size_t i = 0;
  for (auto _ : state) {
    text->methods->Assign(text, digits.data(), 0, length, -1);
    if (values[i++ & 1023] < 0.0) text->methods->Prepend(text, &minus, 0, 1, -1);
    benchmark::DoNotOptimize(text);
  }
  text->methods->Release(text);
}
BENCHMARK(BM_FixedDigits_hostcalls)->Arg(0)->Arg(2)->Arg(10)->Arg(40)->Arg(200);

// NumberToDate: the result date made by HostServices.CreateDate, released
// by the benchmark as the numrt one does.
void BM_SerialToDate_hostcalls(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostServices* services = host.context()->services;
  int32_t day = 0;
  for (auto _ : state) {
    NumrtHostDate* date = nullptr;
    services->methods->CreateDate(services, 2000, 1 + (day & 7), 1 + (day & 15), 12, 30, 15, 0,
                                  &date);
    ++day;
    if (date != nullptr) date->methods->Release(date);
  }
}
BENCHMARK(BM_SerialToDate_hostcalls);

}  // namespace
