// What delegating a numeric operation to the library costs, beside what a
// runtime would otherwise call.  Each group has a numrt benchmark (slots
// called through the table with the reference host) and one or more
// anchors; scripts/bench turns one run into a table of ratios.
//
// Names: BM_<group>/numrt and BM_<group>/<anchor>, optional /<argument>.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

extern "C" NumrtLibInstance* _libConstructor(NumrtHostContext* context, NumrtLibInstance** out);

namespace {

using numrt::refhost::Instance;
using numrt::refhost::ReferenceHost;

constexpr uint32_t kL = NUMRT_TYPE_LONG, kD = NUMRT_TYPE_DOUBLE, kC = NUMRT_TYPE_CURRENCY;

// One host and one instance per benchmark run; released objects are freed
// at once so long runs do not grow.
struct Session {
  Session() : instance(host, &_libConstructor) { host.keepReleasedObjects = false; }
  template <typename Fn>
  Fn Slot(int slot) const {
    return instance.Slot<Fn>(slot);
  }
  ReferenceHost host;
  Instance instance;
};

NumrtOperandWord Ptr(const void* p) { return reinterpret_cast<NumrtOperandWord>(p); }

// A spread of inputs so that branch predictors see realistic variety.
std::vector<double> SampleDoubles(size_t n, double low, double high) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> dist(low, high);
  std::vector<double> v(n);
  for (double& x : v) x = dist(rng);
  return v;
}

// ---------------------------------------------------------------------------
// Text to number
// ---------------------------------------------------------------------------

std::string DigitsText(int64_t length) {
  std::string s;
  for (int64_t i = 0; i < length; ++i) s.push_back(static_cast<char>('1' + i % 9));
  if (length > 4) s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), '.');
  return s;
}

void BM_Parse_numrt(benchmark::State& state) {
  Session s;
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
BENCHMARK(BM_Parse_numrt)->Arg(9)->Arg(17)->Arg(40)->Arg(120);
BENCHMARK(BM_Parse_strtod)->Arg(9)->Arg(17)->Arg(40)->Arg(120);
BENCHMARK(BM_Parse_fromchars)->Arg(9)->Arg(17)->Arg(40)->Arg(120);

// ---------------------------------------------------------------------------
// Number to text
// ---------------------------------------------------------------------------

void BM_ToText_numrt(benchmark::State& state) {
  Session s;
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

// ---------------------------------------------------------------------------
// Locale number rendering, by number of decimals
// ---------------------------------------------------------------------------

void BM_RenderNumber_numrt(benchmark::State& state) {
  Session s;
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

template <int kSlot>
void MathSlot(benchmark::State& state, double low, double high) {
  Session s;
  const std::vector<double> values = SampleDoubles(1024, low, high);
  auto fn = s.Slot<NumrtUnaryWideFn>(kSlot);
  double out = 0;
  size_t i = 0;
  for (auto _ : state) {
    fn(s.instance.get(), Ptr(&values[i++ & 1023]), NUMRT_TYPEWORD(kD, 0, kD), &out);
    benchmark::DoNotOptimize(out);
  }
}
template <double (*kFn)(double)>
void MathAnchor(benchmark::State& state, double low, double high) {
  const std::vector<double> values = SampleDoubles(1024, low, high);
  size_t i = 0;
  for (auto _ : state) {
    double v = kFn(values[i++ & 1023]);
    benchmark::DoNotOptimize(v);
  }
}
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }
double Sin(double x) { return std::sin(x); }
double Atan(double x) { return std::atan(x); }

void BM_Log_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_NATURAL_LOG_WIDE>(s, 1e-3, 1e6); }
void BM_Log_std(benchmark::State& s) { MathAnchor<Log>(s, 1e-3, 1e6); }
void BM_Exp_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_EXPONENTIAL_WIDE>(s, -50, 50); }
void BM_Exp_std(benchmark::State& s) { MathAnchor<Exp>(s, -50, 50); }
void BM_Sin_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_SINE_WIDE>(s, -100, 100); }
void BM_Sin_std(benchmark::State& s) { MathAnchor<Sin>(s, -100, 100); }
void BM_Atan_numrt(benchmark::State& s) { MathSlot<NUMRT_SLOT_ARC_TANGENT_WIDE>(s, -50, 50); }
void BM_Atan_std(benchmark::State& s) { MathAnchor<Atan>(s, -50, 50); }
BENCHMARK(BM_Log_numrt);
BENCHMARK(BM_Log_std);
BENCHMARK(BM_Exp_numrt);
BENCHMARK(BM_Exp_std);
BENCHMARK(BM_Sin_numrt);
BENCHMARK(BM_Sin_std);
BENCHMARK(BM_Atan_numrt);
BENCHMARK(BM_Atan_std);

void BM_Pow_numrt(benchmark::State& state) {
  Session s;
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
  Session s;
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
  Session s;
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
BENCHMARK(BM_SerialToDate_numrt);
BENCHMARK(BM_SerialToDate_civil);

// ---------------------------------------------------------------------------
// Random numbers
// ---------------------------------------------------------------------------

void BM_Random_numrt(benchmark::State& state) {
  Session s;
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
  Session s;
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

}  // namespace
