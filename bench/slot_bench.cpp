// What delegating a numeric operation to the library costs, beside what a
// runtime would otherwise call.  Each group has a numrt benchmark (slots
// called through the table with the reference host) and one or more
// anchors; scripts/bench turns one run into a table of ratios.
//
// Names: BM_<group>_numrt and BM_<group>_<anchor>, optional /<argument>
// (the anchor's name has no underscore).  A numrt benchmark whose slot
// raised an error, or whose host saw a misuse, is reported as failed rather
// than timed: a slot that is not built yet raises error 5 at once and would
// otherwise look fast.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bench_inputs.h"
#include "frame/processor_features.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "text/digit_rendering.h"

namespace {

using numrt::bench::ArgumentRange;
using numrt::bench::DigitsText;
using numrt::bench::kAtanArguments;
using numrt::bench::kExpArguments;
using numrt::bench::kExponentTexts;
using numrt::bench::kLogArguments;
using numrt::bench::SampleDoubles;
using numrt::refhost::Instance;
using numrt::refhost::ReferenceHost;

constexpr uint32_t kL = NUMRT_TYPE_LONG, kD = NUMRT_TYPE_DOUBLE, kC = NUMRT_TYPE_CURRENCY;

// One host and one instance per benchmark run; released objects are freed
// at once so long runs do not grow.
struct Session {
  explicit Session(benchmark::State& state) : state(state), instance(host, &_libConstructor) {
    host.keepReleasedObjects = false;
  }
  // Marks the run failed when the slot raised an error or misused an object.
  ~Session() {
    if (!host.errors.empty()) {
      const std::string message = "raised error " + std::to_string(host.errors.front()) +
                                  (host.errors.front() == 5 ? " (not built?)" : "");
      state.SkipWithError(message.c_str());
    } else if (!host.faults.empty()) {
      state.SkipWithError(host.faults.front().c_str());
    }
  }
  template <typename Fn>
  Fn Slot(int slot) const {
    return instance.Slot<Fn>(slot);
  }
  benchmark::State& state;
  ReferenceHost host;
  Instance instance;
};

NumrtOperandWord Ptr(const void* p) { return reinterpret_cast<NumrtOperandWord>(p); }

// ---------------------------------------------------------------------------
// Text to number
// ---------------------------------------------------------------------------

void BM_Parse_numrt(benchmark::State& state) {
  Session s(state);
  NumrtHostString* text = s.host.NewString(DigitsText(state.range(0)));
  auto parse = s.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE);
  double out = 0;
  for (auto _ : state) {
    parse(s.instance.get(), text, NUMRT_TYPEWORD(0, 0, kD), &out);
    benchmark::DoNotOptimize(out);
  }
  text->methods->Release(text);
}
void BM_Parse_strtod(benchmark::State& state) {
  const std::string text = DigitsText(state.range(0));
  for (auto _ : state) {
    double v = std::strtod(text.c_str(), nullptr);
    benchmark::DoNotOptimize(v);
  }
}
void BM_Parse_fromchars(benchmark::State& state) {
  const std::string text = DigitsText(state.range(0));
  for (auto _ : state) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    benchmark::DoNotOptimize(v);
  }
}
// What every parse costs before its first character: the locale objects
// checked, both separators loaded from the host (a text each, created,
// measured, read and released) and the text's length.  TextIsNumber on an
// empty text does exactly that and raises nothing.
void BM_ParseFixedCost_numrt(benchmark::State& state) {
  Session s(state);
  NumrtHostString* text = s.host.NewString(std::string_view());
  auto isNumber = s.Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER);
  for (auto _ : state) {
    int32_t v = isNumber(s.instance.get(), text);
    benchmark::DoNotOptimize(v);
  }
  text->methods->Release(text);
}
BENCHMARK(BM_Parse_numrt)->Arg(9)->Arg(17)->Arg(40)->Arg(120);
// Short texts with exponents: each scales by a power of ten of the
// parser's table (the power entry's bits).  The texts cycle through eight.
void BM_ParseExponent_numrt(benchmark::State& state) {
  Session s(state);
  NumrtHostString* texts[8];
  for (int k = 0; k < 8; ++k) texts[k] = s.host.NewString(std::string(kExponentTexts[k]));
  auto parse = s.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE);
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    parse(s.instance.get(), texts[i++ & 7], NUMRT_TYPEWORD(0, 0, kD), &out);
    benchmark::DoNotOptimize(out);
  }
  for (NumrtHostString* t : texts) t->methods->Release(t);
}
void BM_ParseExponent_strtod(benchmark::State& state) {
  // strtod reads no "D" exponent; the same digits with an "E" stand in.
  const char* const texts[8] = {"1.5E10",   "-2.25e-7", "3E300",    "6.02E23",
                                "7.5e-300", "12e5",     "9.99E-99", "4E0"};
  size_t i = 0;
  for (auto _ : state) {
    double v = std::strtod(texts[i++ & 7], nullptr);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ParseExponent_numrt);
BENCHMARK(BM_ParseExponent_strtod);

BENCHMARK(BM_ParseFixedCost_numrt);
BENCHMARK(BM_Parse_strtod)->Arg(9)->Arg(17)->Arg(40)->Arg(120);
BENCHMARK(BM_Parse_fromchars)->Arg(9)->Arg(17)->Arg(40)->Arg(120);

// ---------------------------------------------------------------------------
// Number to text
// ---------------------------------------------------------------------------

void BM_ToText_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  auto render = s.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
  size_t i = 0;
  for (auto _ : state) {
    NumrtHostString* text = nullptr;
    render(s.instance.get(), Ptr(&values[i++ & 1023]), NUMRT_TYPEWORD(kD, 0, 0), &text);
    if (text != nullptr) text->methods->Release(text);
  }
}
void BM_ToText_snprintf(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.15G", values[i++ & 1023]);
    benchmark::DoNotOptimize(buffer);
  }
}
void BM_ToText_tochars(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 1023],
                           std::chars_format::general, 15);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ToText_numrt);
BENCHMARK(BM_ToText_snprintf);
BENCHMARK(BM_ToText_tochars);

// A Single renders with 7 significant digits: the digit loop is half as long.
void BM_ToTextSingle_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  std::vector<float> singles(values.begin(), values.end());
  auto render = s.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
  size_t i = 0;
  for (auto _ : state) {
    NumrtHostString* text = nullptr;
    const uint32_t bits = std::bit_cast<uint32_t>(singles[i++ & 1023]);
    render(s.instance.get(), bits, NUMRT_TYPEWORD(NUMRT_TYPE_SINGLE, 0, 0), &text);
    if (text != nullptr) text->methods->Release(text);
  }
}
void BM_ToTextSingle_snprintf(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  std::vector<float> singles(values.begin(), values.end());
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(singles[i++ & 1023]));
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ToTextSingle_numrt);
BENCHMARK(BM_ToTextSingle_snprintf);

// ---------------------------------------------------------------------------
// The fixed-decimal digit renderer by number of decimals (the routine the
// locale renderings below rest on), into a host text, against "%.*f".  The
// cap of significant digits is the one the formatting entries pass, 15.
// ---------------------------------------------------------------------------

void BM_FixedDigits_numrt(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  const int32_t decimals = static_cast<int32_t>(state.range(0));
  NumrtHostString* text = host.NewString(std::u16string_view());
  auto* hostText = reinterpret_cast<numrt::HostString*>(text);
  // As the formatting entries call it: with the instance's choice of digit
  // step, which is the processor's.
  const bool digitRounding = numrt::ProcessorHasDigitRounding();
  size_t i = 0;
  for (auto _ : state) {
    numrt::AppendFixed(values[i++ & 1023], decimals, 15, 1, '.', hostText, digitRounding);
    benchmark::DoNotOptimize(text);
  }
  text->methods->Release(text);
}
void BM_FixedDigits_snprintf(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  const int decimals = static_cast<int>(state.range(0));
  char buffer[512];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, values[i++ & 1023]);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FixedDigits_numrt)->Arg(0)->Arg(2)->Arg(10)->Arg(40)->Arg(200);
BENCHMARK(BM_FixedDigits_snprintf)->Arg(0)->Arg(2)->Arg(10)->Arg(40)->Arg(200);

// ---------------------------------------------------------------------------
// Locale number rendering, by number of decimals
// ---------------------------------------------------------------------------

void BM_RenderNumber_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  auto render = s.Slot<NumrtRenderFn>(NUMRT_SLOT_RENDER_NUMBER);
  const int32_t decimals = static_cast<int32_t>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    NumrtHostString* text = nullptr;
    render(s.instance.get(), Ptr(&values[i++ & 1023]), decimals, -2, -2, 0,
           NUMRT_TYPEWORD(kD, 0, 0), &text);
    if (text != nullptr) text->methods->Release(text);
  }
}
void BM_RenderNumber_snprintf(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  const int decimals = static_cast<int>(state.range(0));
  char buffer[512];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, values[i++ & 1023]);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_RenderNumber_numrt)->Arg(2)->Arg(10)->Arg(40);
BENCHMARK(BM_RenderNumber_snprintf)->Arg(2)->Arg(10)->Arg(40);

// ---------------------------------------------------------------------------
// Elementary functions: the slots (Double in, Double out) against libm
// ---------------------------------------------------------------------------

// The elementary functions are timed as a latency, like their bound: each
// call's argument is chosen through its predecessor's result (its bits
// and a zero the compiler cannot see), so calls do not overlap.  The
// dependency costs an and, a xor and a load, the same on both sides.
uint64_t OpaqueZero() {
  uint64_t zero = 0;
  benchmark::DoNotOptimize(zero);
  return zero;
}
size_t NextIndex(size_t* i, double previous, uint64_t zero) {
  return ((*i)++ & 1023) ^ static_cast<size_t>(std::bit_cast<uint64_t>(previous) & zero);
}

template <int kSlot>
void MathSlot(benchmark::State& state, ArgumentRange range) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, range.low, range.high);
  auto fn = s.Slot<NumrtUnaryWideFn>(kSlot);
  const uint64_t zero = OpaqueZero();
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    fn(s.instance.get(), Ptr(&values[NextIndex(&i, out, zero)]), NUMRT_TYPEWORD(kD, 0, kD), &out);
  }
  benchmark::DoNotOptimize(out);
}
template <double (*kFn)(double)>
void MathAnchor(benchmark::State& state, ArgumentRange range) {
  const std::vector<double> values = SampleDoubles(1024, range.low, range.high);
  const uint64_t zero = OpaqueZero();
  double out = 0;
  size_t i = 0;
  for (auto _ : state) out = kFn(values[NextIndex(&i, out, zero)]);
  benchmark::DoNotOptimize(out);
}
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }
double Sin(double x) { return std::sin(x); }
double Atan(double x) { return std::atan(x); }

void BM_Log_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_NATURAL_LOG_WIDE>(s, kLogArguments); }
void BM_Log_std(benchmark::State& s) { MathAnchor<Log>(s, kLogArguments); }
void BM_Exp_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_EXPONENTIAL_WIDE>(s, kExpArguments); }
void BM_Exp_std(benchmark::State& s) { MathAnchor<Exp>(s, kExpArguments); }
void BM_Sin_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_SINE_WIDE>(s, {-100, 100}); }
void BM_Sin_std(benchmark::State& s) { MathAnchor<Sin>(s, {-100, 100}); }
void BM_Atan_numrt(benchmark::State& s) {
  MathSlot<NUMRT_SLOT_ARC_TANGENT_WIDE>(s, kAtanArguments);
}
void BM_Atan_std(benchmark::State& s) { MathAnchor<Atan>(s, kAtanArguments); }
BENCHMARK(BM_Log_numrt);
BENCHMARK(BM_Log_std);
BENCHMARK(BM_Exp_numrt);
BENCHMARK(BM_Exp_std);
BENCHMARK(BM_Sin_numrt);
BENCHMARK(BM_Sin_std);
BENCHMARK(BM_Atan_numrt);
BENCHMARK(BM_Atan_std);

void BM_Pow_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> bases = SampleDoubles(1024, 0.5, 100);
  const std::vector<double> exponents = SampleDoubles(1024, -10, 10);
  auto power = s.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_POWER_WIDE);
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    power(s.instance.get(), Ptr(&bases[k]), Ptr(&exponents[k]), NUMRT_TYPEWORD(kD, kD, kD), &out);
    benchmark::DoNotOptimize(out);
  }
}
void BM_Pow_std(benchmark::State& state) {
  const std::vector<double> bases = SampleDoubles(1024, 0.5, 100);
  const std::vector<double> exponents = SampleDoubles(1024, -10, 10);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    double v = std::pow(bases[k], exponents[k]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Pow_numrt);
BENCHMARK(BM_Pow_std);

// ---------------------------------------------------------------------------
// Currency multiply against a native 128-bit multiply-and-divide
// ---------------------------------------------------------------------------

std::vector<int64_t> SampleCurrency(size_t n) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> dist(-100000000000, 100000000000);  // +-10^7 units
  std::vector<int64_t> v(n);
  for (int64_t& x : v) x = dist(rng);
  return v;
}

void BM_CurrencyMultiply_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<int64_t> a = SampleCurrency(1024), b = SampleCurrency(1024);
  auto multiply = s.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_MULTIPLY_WIDE);
  int64_t out = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    multiply(s.instance.get(), Ptr(&a[k]), Ptr(&b[1023 - k]), NUMRT_TYPEWORD(kC, kC, kC), &out);
    benchmark::DoNotOptimize(out);
  }
}
#ifdef __SIZEOF_INT128__
void BM_CurrencyMultiply_int128(benchmark::State& state) {
  const std::vector<int64_t> a = SampleCurrency(1024), b = SampleCurrency(1024);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    __int128 p = static_cast<__int128>(a[k]) * b[1023 - k];
    // Half to even at the fourth decimal, as the library rounds products.
    __int128 q = p / 10000, r = p % 10000;
    if (r < 0) r = -r;
    if (r > 5000 || (r == 5000 && (q & 1))) q += p < 0 ? -1 : 1;
    int64_t v = static_cast<int64_t>(q);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CurrencyMultiply_int128);
#endif
BENCHMARK(BM_CurrencyMultiply_numrt);

// ---------------------------------------------------------------------------
// Serial to calendar date against a days-to-civil conversion
// ---------------------------------------------------------------------------

void BM_SerialToDate_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> serials = SampleDoubles(1024, -600000, 2900000);
  auto toDate = s.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE);
  size_t i = 0;
  for (auto _ : state) {
    NumrtHostDate* date = nullptr;
    toDate(s.instance.get(), Ptr(&serials[i++ & 1023]), NUMRT_TYPEWORD(kD, 0, 0), &date);
    if (date != nullptr) date->methods->Release(date);
  }
}
[[gnu::noinline]] void CivilFromSerial(double serial, int32_t* out) {
  // Days since 1899-12-30 to days since 1970-01-01, then civil from days.
  const int64_t whole = static_cast<int64_t>(serial);
  double fraction = serial - static_cast<double>(whole);
  if (fraction < 0) fraction = -fraction;
  int64_t z = whole - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t seconds = static_cast<int64_t>(fraction * 86400.0 + 0.5);
  out[0] = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
  out[1] = static_cast<int32_t>(m);
  out[2] = static_cast<int32_t>(d);
  out[3] = static_cast<int32_t>(seconds / 3600);
  out[4] = static_cast<int32_t>(seconds / 60 % 60);
  out[5] = static_cast<int32_t>(seconds % 60);
}
void BM_SerialToDate_civil(benchmark::State& state) {
  const std::vector<double> serials = SampleDoubles(1024, -600000, 2900000);
  int32_t parts[6];
  size_t i = 0;
  for (auto _ : state) {
    CivilFromSerial(serials[i++ & 1023], parts);
    benchmark::DoNotOptimize(parts);
  }
}
// The same with the result date the slot must obtain from the host: half
// of the slot's time is HostServices.CreateDate and the release.
void BM_SerialToDate_civilcreate(benchmark::State& state) {
  ReferenceHost host;
  host.keepReleasedObjects = false;
  NumrtHostServices* services = host.context()->services;
  const std::vector<double> serials = SampleDoubles(1024, -600000, 2900000);
  int32_t p[6];
  size_t i = 0;
  for (auto _ : state) {
    CivilFromSerial(serials[i++ & 1023], p);
    NumrtHostDate* date = nullptr;
    services->methods->CreateDate(services, p[0], p[1], p[2], p[3], p[4], p[5], 0, &date);
    if (date != nullptr) date->methods->Release(date);
  }
}
BENCHMARK(BM_SerialToDate_numrt);
BENCHMARK(BM_SerialToDate_civil);
BENCHMARK(BM_SerialToDate_civilcreate);

// ---------------------------------------------------------------------------
// Random numbers
// ---------------------------------------------------------------------------

void BM_Random_numrt(benchmark::State& state) {
  Session s(state);
  s.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(s.instance.get(), 1);
  auto next = s.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM);
  for (auto _ : state) {
    int32_t bits = next(s.instance.get());
    benchmark::DoNotOptimize(bits);
  }
}
void BM_Random_minstd(benchmark::State& state) {
  std::minstd_rand rng(1);
  for (auto _ : state) {
    float v = static_cast<float>(rng()) * 4.656613e-10f;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Random_numrt);
BENCHMARK(BM_Random_minstd);

// ---------------------------------------------------------------------------
// Dispatch: Long + Double through the table against a direct call
// ---------------------------------------------------------------------------

[[gnu::noinline]] double AddLongDouble(int32_t a, const double* b) {
  return static_cast<double>(a) + *b;
}

void BM_Add_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  auto add = s.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE);
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    add(s.instance.get(), static_cast<uint32_t>(k), Ptr(&values[k]), NUMRT_TYPEWORD(kL, kD, kD),
        &out);
    benchmark::DoNotOptimize(out);
  }
}
void BM_Add_direct(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    double v = AddLongDouble(static_cast<int32_t>(k), &values[k]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Add_numrt);
BENCHMARK(BM_Add_direct);

// The same frame in each working type: two Longs through the narrow slot
// (exact sum, overflow checked), two Doubles and two Currencies through the
// wide one, each against a direct non-inlined function doing the same.
[[gnu::noinline]] int32_t AddLongs(int32_t a, int32_t b, bool* overflow) {
  const int64_t sum = int64_t{a} + b;
  *overflow = sum < INT32_MIN || sum > INT32_MAX;
  return *overflow ? 0 : static_cast<int32_t>(sum);
}
[[gnu::noinline]] double AddDoubles(const double* a, const double* b) { return *a + *b; }
[[gnu::noinline]] int64_t AddCurrencies(const int64_t* a, const int64_t* b, bool* overflow) {
  int64_t sum = 0;
  *overflow = __builtin_add_overflow(*a, *b, &sum);
  return *overflow ? 0 : sum;
}

void BM_AddLongs_numrt(benchmark::State& state) {
  Session s(state);
  auto add = s.Slot<NumrtBinaryNarrowFn>(NUMRT_SLOT_ADD_NARROW);
  uint32_t k = 0;
  for (auto _ : state) {
    ++k;
    int32_t v = add(s.instance.get(), k & 0xFFFFu, k >> 4, NUMRT_TYPEWORD(kL, kL, kL));
    benchmark::DoNotOptimize(v);
  }
}
void BM_AddLongs_direct(benchmark::State& state) {
  uint32_t k = 0;
  bool overflow = false;
  for (auto _ : state) {
    ++k;
    int32_t v =
        AddLongs(static_cast<int32_t>(k & 0xFFFFu), static_cast<int32_t>(k >> 4), &overflow);
    benchmark::DoNotOptimize(v);
  }
}
void BM_AddDoubles_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  auto add = s.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE);
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    add(s.instance.get(), Ptr(&values[k]), Ptr(&values[1023 - k]), NUMRT_TYPEWORD(kD, kD, kD),
        &out);
    benchmark::DoNotOptimize(out);
  }
}
void BM_AddDoubles_direct(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles(1024, -1e6, 1e6);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    double v = AddDoubles(&values[k], &values[1023 - k]);
    benchmark::DoNotOptimize(v);
  }
}
void BM_AddCurrencies_numrt(benchmark::State& state) {
  Session s(state);
  const std::vector<int64_t> a = SampleCurrency(1024);
  auto add = s.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE);
  int64_t out = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    add(s.instance.get(), Ptr(&a[k]), Ptr(&a[1023 - k]), NUMRT_TYPEWORD(kC, kC, kC), &out);
    benchmark::DoNotOptimize(out);
  }
}
void BM_AddCurrencies_direct(benchmark::State& state) {
  const std::vector<int64_t> a = SampleCurrency(1024);
  bool overflow = false;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 1023;
    int64_t v = AddCurrencies(&a[k], &a[1023 - k], &overflow);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_AddLongs_numrt);
BENCHMARK(BM_AddLongs_direct);
BENCHMARK(BM_AddDoubles_numrt);
BENCHMARK(BM_AddDoubles_direct);
BENCHMARK(BM_AddCurrencies_numrt);
BENCHMARK(BM_AddCurrencies_direct);

// The bare cost of a slot call: the smallest slot (is this character a
// digit of the base) through the self-relative table, against the same test
// in a direct non-inlined function.
[[gnu::noinline]] int32_t IsDecimalDigit(uint32_t c, int32_t base) {
  return (c >= '0' && c <= '9') || (base == 16 && ((c | 0x20u) >= 'a' && (c | 0x20u) <= 'f'));
}
void BM_SlotCall_numrt(benchmark::State& state) {
  Session s(state);
  auto isDigit = s.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE);
  uint32_t c = 0;
  for (auto _ : state) {
    int32_t v = isDigit(s.instance.get(), '0' + (++c & 15u), 10);
    benchmark::DoNotOptimize(v);
  }
}
void BM_SlotCall_direct(benchmark::State& state) {
  uint32_t c = 0;
  for (auto _ : state) {
    int32_t v = IsDecimalDigit('0' + (++c & 15u), 10);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_SlotCall_numrt);
BENCHMARK(BM_SlotCall_direct);

}  // namespace
