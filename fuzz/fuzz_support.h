// Shared by the fuzz targets: a reference host with one instance per input,
// typed slot access through the table, operand words built from fuzz bytes,
// and the invariants every call must keep.  A broken invariant prints what
// happened and aborts, which libFuzzer reports as a crash with the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frame/type_word.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::fuzz {

using refhost::ObjectKind;
using refhost::ReferenceHost;
// The operand type codes, for the targets that use this namespace.
using numrt::kBoolean, numrt::kCurrency, numrt::kDateObject, numrt::kDouble, numrt::kLong,
    numrt::kSingle;

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

inline void Check(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

// Locales a host may report: ordinary ones, one whose two separators are the
// same character, blanks and non-ASCII separators, and missing settings.
inline refhost::LocaleSettings PickLocale(uint8_t which) {
  switch (which % 8) {
    case 0: return {};
    case 1: return {u",", u".", u"\u20AC", 2};
    case 2: return {u",", u" ", u"F", 3};
    case 3: return {u".", u".", u"$", 0};
    case 4: return {u"\u066B", u"\u066C", u"\u0631", -2};
    case 5: return {u"", u"", u"", 99};
    case 6: return {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    default: return {u",,", u"''", u"Fr.", 4};
  }
}

// A locale setting text drawn from the input: missing, empty, or up to
// three characters, mostly ASCII punctuation, digits, letters and blanks
// (the characters that collide with the grammar), now and then any unit.
inline std::optional<std::u16string> TakeLocaleText(FuzzedDataProvider& in) {
  const uint8_t shape = in.ConsumeIntegral<uint8_t>();
  if (shape % 8 == 0) return std::nullopt;
  std::u16string text;
  for (int n = (shape >> 3) % 4; n > 0; --n) {
    text.push_back(in.ConsumeBool()
                       ? static_cast<char16_t>(in.ConsumeIntegralInRange<uint16_t>(1, 0x7F))
                       : static_cast<char16_t>(in.ConsumeIntegral<uint16_t>()));
  }
  return text;
}

// The locale of an input: one of the fixed set above for most first bytes
// (a seed's zero byte picks the default locale), otherwise separators,
// symbol and currency digits drawn from the input.
inline refhost::LocaleSettings TakeLocale(FuzzedDataProvider& in) {
  const uint8_t which = in.ConsumeIntegral<uint8_t>();
  if (which < 160) return PickLocale(which);
  refhost::LocaleSettings l;
  l.decimalSeparator = TakeLocaleText(in);
  l.thousandsSeparator = TakeLocaleText(in);
  l.currencySymbol = TakeLocaleText(in);
  if (in.ConsumeBool()) {
    l.currencyDigits = std::nullopt;
  } else {
    // Renderings take time in proportion to their digits: up to 2000, as
    // the digit counts the targets pass.
    l.currencyDigits = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-3, 12)
                                        : in.ConsumeIntegralInRange<int32_t>(-1000000, 2000);
  }
  return l;
}

// The host's failure schedule of an input: none for most first bytes, so
// that most runs check values; otherwise the call to fail (from 1), whether
// every later call fails too, the style of the failure and the kinds of call
// that count, all drawn from the input.
inline refhost::FailureSchedule TakeSchedule(FuzzedDataProvider& in) {
  refhost::FailureSchedule s;
  if (in.ConsumeIntegral<uint8_t>() < 192) return s;
  s.failAt = in.ConsumeIntegralInRange<int64_t>(1, 256);
  s.fromThenOn = in.ConsumeBool();
  s.style = static_cast<refhost::FailureStyle>(in.ConsumeIntegralInRange<int32_t>(0, 2));
  if (in.ConsumeBool()) s.calls = in.ConsumeIntegral<uint16_t>() & refhost::kEveryHostCall;
  return s;
}

// A value of one of the four numeric types with its operand word.  Double
// and Currency words point at the value's own storage.
struct Operand {
  uint32_t type = kLong;
  uint64_t bits = 0;
  uint64_t storage = 0;
  NumrtOperandWord Word(uint64_t upperGarbage = 0) {
    if (type == kDouble || type == kCurrency) {
      storage = bits;
      return reinterpret_cast<NumrtOperandWord>(&storage);
    }
    NumrtOperandWord w = static_cast<uint32_t>(bits);
    // On a 64-bit build the upper half of a 32-bit operand word is
    // unspecified: the library must not look at it.
    if constexpr (sizeof(NumrtOperandWord) == 8)
      w |= static_cast<NumrtOperandWord>(upperGarbage << 32);
    return w;
  }
};

inline Operand TakeOperand(FuzzedDataProvider& in, uint32_t type) {
  Operand op;
  op.type = type;
  op.bits = type >= kDouble ? in.ConsumeIntegral<uint64_t>() : in.ConsumeIntegral<uint32_t>();
  return op;
}

inline bool IsBoolean(int32_t v) { return v == 0 || v == -1; }

// A slot not built yet raises error 5 and does nothing else; the checks of
// what a slot does are skipped for such a call (the memory, reference and
// error-number checks still apply).
inline bool OnlyNotBuilt(const ReferenceHost& host) {
  return host.errors.size() == 1 && host.errors[0] == 5;
}

// One host and one instance for an input.  After every call: no misuse,
// only the documented error numbers, and no host object left alive beyond
// those the caller holds.
class Harness {
 public:
  explicit Harness(uint8_t locale) : Harness(PickLocale(locale)) {}
  explicit Harness(const refhost::LocaleSettings& locale) : instance_(host_, &_libConstructor) {
    host_.locale = locale;
    Check(static_cast<bool>(instance_), "instance created");
  }
  // The locale and then the failure schedule from the input; the schedule
  // starts counting after the instance is made.
  explicit Harness(FuzzedDataProvider& in) : Harness(TakeLocale(in)) {
    host_.Arm(TakeSchedule(in));
  }

  // False once the schedule has made a host call fail: the results are
  // then those of a failure path, and only the structural checks apply
  // (no misuse, nothing leaked, only documented errors).
  bool HostSucceeded() const { return host_.injectedFailures == 0; }
  ~Harness() {
    instance_.Destroy();
    Check(host_.faults.empty(), "host misuse at destroy", Faults());
    Check(host_.LiveObjects() == held_, "objects left alive after destroy");
    Check(host_.LiveBlocks() == 0, "instance memory not freed");
  }

  NumrtLibInstance* self() const { return instance_.get(); }
  ReferenceHost& host() { return host_; }
  template <typename Fn>
  Fn Slot(int slot) const {
    return instance_.Slot<Fn>(slot);
  }

  // Objects the fuzz target itself holds (inputs, results not yet released).
  void Hold(int delta) { held_ += delta; }

  // After each call.  allowed: a bit per error number that may be raised.
  void AfterCall(const char* what, uint32_t allowedErrors) {
    Check(host_.faults.empty(), what, Faults());
    for (int32_t e : host_.errors) {
      Check(e >= 0 && e < 32 && ((allowedErrors >> e) & 1u), what,
            "raised error " + std::to_string(e));
    }
    Check(LiveHostObjects() == held_, what,
          "host objects leaked or over-released: live " + std::to_string(LiveHostObjects()) +
              ", held " + std::to_string(held_));
    if (++calls_ % 256 == 0) host_.Collect();
  }

  // Strings and dates: locale objects belong to the instance.
  int32_t LiveHostObjects() const {
    return host_.LiveObjects(ObjectKind::kString) + host_.LiveObjects(ObjectKind::kDate);
  }

  std::string Faults() const {
    std::string all;
    for (const std::string& f : host_.faults) all += f + "; ";
    return all;
  }

 private:
  ReferenceHost host_;
  refhost::Instance instance_;
  int32_t held_ = 0;
  int calls_ = 0;
};

constexpr uint32_t Errors(std::initializer_list<int> numbers) {
  uint32_t mask = 0;
  for (int n : numbers) mask |= 1u << n;
  return mask;
}

}  // namespace numrt::fuzz
