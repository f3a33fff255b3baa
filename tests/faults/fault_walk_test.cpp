// The fault-injection walk.  A workload that calls every slot runs once on a
// host that never fails, then again and again with the host's failure
// schedule armed at the N-th host call (that call alone, and every call from
// it on), in each failure style, for N = 1, 2, ... until a run completes with
// nothing injected.  Every run must end with no misuse of a host object
// (no release or edit of an object the library does not own, no use after
// release), every object and block given back, and each call's outcome as
// the failure rule says:
//   - a call during which nothing failed gives exactly the clean result;
//   - a failed create (CreateString, CreateDate), a refused edit or search
//     (a negative status) or a date the host fails to report ends the call:
//     a text or date slot leaves its result location null (a date slot
//     returning the failed status), a number slot gives its placeholder 0,
//     and no runtime error is raised that the clean call did not raise;
//   - a failed locale call falls back to the default separators, symbol and
//     digits, which here are the host's own, so text results do not change;
//   - a text edit answered with the positive status 1 is no failure;
//   - a text slot never hands back what the caller's variable held.
// Calls whose failure the steps absorb otherwise (an exponent that cannot be
// read, a parse without locale) give the clean result or the placeholder.
// A Length answering a negative count is a failure of this kind too: of a
// locale text it gives the defaults, of a text being built it ends the slot
// as a refused edit would, of a text to parse it gives the placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "faults/host_interposer.h"
#include "finance/finance_test_support.h"
#include "frame/slot_names.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "support/slot_test.h"
#ifdef NUMRT_HAVE_RECORDER
#include "record/recording.h"
#endif

namespace numrt::testing {
namespace {

using refhost::DateParts;
using refhost::FailureSchedule;
using refhost::FailureStyle;
using refhost::HostCall;
using refhost::HostCallBit;
using refhost::kHostCallKinds;

enum class Kind { kNumber, kText, kDate };

constexpr const char* kNull = "null";
constexpr const char* kSentinel = "sentinel";

struct Outcome {
  std::string value;
  int32_t status = 0;  // date slots: the word returned
  std::vector<int32_t> errors;
  std::array<int64_t, kHostCallKinds> injected{};
  std::set<HostMethod> methods;  // the host methods the step called (when interposed)
};

std::string Hex64(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "w:%016" PRIx64, v);
  return b;
}
std::string Hex32(uint32_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "n:%08" PRIx32, v);
  return b;
}

const DateParts kDay{2000, 1, 1, 12, 0, 0};

// The calls a step makes, with the host objects it lends or hands over.
class Workload {
 public:
  Workload(ReferenceHost& host, NumrtLibInstance* instance) : host_(host), inst_(instance) {}

  // The slot's function, called with the host calls it makes noted as the
  // slot's (when interposed).
  template <typename Fn>
  auto Slot(int slot) const {
    const Fn f = NUMRT_SLOT(inst_, slot, Fn);
    return [f, slot](auto... args) {
      const HostInterposer::SlotScope scope(slot);
      return f(args...);
    };
  }
  NumrtLibInstance* inst() const { return inst_; }
  Operands& ops() { return ops_; }

  std::string Wide(const std::function<void(void*)>& call) {
    uint64_t out = 0x5A5A5A5A5A5A5A5Aull;
    call(&out);
    return Hex64(out);
  }
  std::string Narrow(int32_t result) { return Hex32(static_cast<uint32_t>(result)); }

  // A text slot: the caller's variable holds a text of the caller's own,
  // which the library must neither edit, release nor return.
  std::string Text(const std::function<void(NumrtHostString**)>& call) {
    NumrtHostString* sentinel = Lend(host_.NewString(u"OLD"));
    NumrtHostString* out = sentinel;
    call(&out);
    std::string value = out == nullptr    ? kNull
                        : out == sentinel ? kSentinel
                                          : "t:" + ReferenceHost::Utf8(out);
    if (out != nullptr && out != sentinel) ReleaseByHost(out);
    Release(sentinel);
    return value;
  }

  // A text operand, lent to the library.
  std::string WithText(const char16_t* text,
                       const std::function<std::string(NumrtHostString*)>& call) {
    NumrtHostString* s = Lend(host_.NewString(std::u16string_view(text)));
    std::string value = call(s);
    Release(s);
    return value;
  }

  // A date operand, lent to the library (null stands for 1899-12-30).
  NumrtHostDate* LentDate() {
    NumrtHostDate* d = Lend(host_.NewDate(kDay));
    lent_.push_back(d);
    return d;
  }

  // A date slot.  `previous` puts a date of the caller's in the location
  // that the slot takes over (65, 66); otherwise it holds a guarded one.
  std::string Date(bool previous, int32_t* status,
                   const std::function<int32_t(NumrtHostDate**)>& call) {
    NumrtHostDate* before = host_.NewDate({1999, 9, 9, 9, 9, 9});
    if (HostInterposer* in = HostInterposer::current()) in->Adopt(before);
    if (!previous) host_.Guard(before);
    NumrtHostDate* out = before;
    *status = call(&out);
    std::string value;
    if (out == nullptr) {
      value = kNull;
    } else if (out == before) {
      value = kSentinel;
    } else {
      const DateParts p = ReferenceHost::Parts(out);
      char b[64];
      std::snprintf(b, sizeof b, "d:%d-%d-%d %d:%d:%d", p.year, p.month, p.day, p.hour, p.minute,
                    p.second);
      value = b;
      ReleaseByHost(out);
    }
    if (!previous) Release(before);
    return value;
  }

  void ReleaseLent() {
    for (NumrtHostDate* d : lent_) Release(d);
    lent_.clear();
  }

 private:
  template <typename T>
  void Release(T* object) {
    host_.Unguard(object);
    ReleaseByHost(object);
  }
  // An object of the caller's, lent to the library: guarded, and seen
  // through the interposer's tables when there is one.
  template <typename T>
  T* Lend(T* object) {
    if (HostInterposer* in = HostInterposer::current()) in->Adopt(object);
    host_.Guard(object);
    return object;
  }

  ReferenceHost& host_;
  NumrtLibInstance* inst_;
  Operands ops_;
  std::vector<NumrtHostDate*> lent_;
};

struct Step {
  std::string name;
  Kind kind;
  std::function<std::string(Workload&, int32_t* status)> run;
};

uint32_t TW(uint32_t left, uint32_t right, uint32_t result) {
  return NUMRT_TYPEWORD(left, right, result);
}

std::vector<Step> NumberSlots() {
  std::vector<Step> steps;
  auto add = [&](std::string name, std::function<std::string(Workload&)> run) {
    steps.push_back(
        {std::move(name), Kind::kNumber, [run](Workload& w, int32_t*) { return run(w); }});
  };
  constexpr uint32_t L = NUMRT_TYPE_LONG, S = NUMRT_TYPE_SINGLE, D = NUMRT_TYPE_DOUBLE,
                     C = NUMRT_TYPE_CURRENCY;
  for (int slot = NUMRT_SLOT_ADD_WIDE; slot <= NUMRT_SLOT_POWER_WIDE; slot += 2) {
    add("binary " + std::to_string(slot), [slot](Workload& w) {
      return w.Wide([&](void* out) {
        w.Slot<NumrtBinaryWideFn>(slot)(w.inst(), w.ops().Double(7.5), 2, TW(D, L, D), out);
      });
    });
    add("binary " + std::to_string(slot + 1), [slot](Workload& w) {
      return w.Narrow(w.Slot<NumrtBinaryNarrowFn>(slot + 1)(w.inst(), 7, 2, TW(L, L, L)));
    });
  }
  for (int slot = NUMRT_SLOT_EQUAL; slot <= NUMRT_SLOT_GREATER_OR_EQUAL; ++slot) {
    add("compare " + std::to_string(slot), [slot](Workload& w) {
      return w.Narrow(
          w.Slot<NumrtCompareFn>(slot)(w.inst(), w.ops().Currency(15000), 1, TW(C, L, 0)));
    });
  }
  // One-operand pairs: Convert and 31-50, 54-57.
  std::vector<int> unary = {NUMRT_SLOT_CONVERT_WIDE};
  for (int slot = NUMRT_SLOT_ABSOLUTE_WIDE; slot <= NUMRT_SLOT_SQUARE_ROOT_WIDE; slot += 2) {
    unary.push_back(slot);
  }
  unary.push_back(NUMRT_SLOT_TRUNCATE_WIDE);
  unary.push_back(NUMRT_SLOT_FLOOR_WIDE);
  for (int slot : unary) {
    add("unary " + std::to_string(slot), [slot](Workload& w) {
      return w.Wide([&](void* out) {
        w.Slot<NumrtUnaryWideFn>(slot)(w.inst(), w.ops().Double(0.5), TW(D, 0, D), out);
      });
    });
    add("unary " + std::to_string(slot + 1), [slot](Workload& w) {
      return w.Narrow(w.Slot<NumrtUnaryNarrowFn>(slot + 1)(w.inst(), std::bit_cast<uint32_t>(2.5f),
                                                           TW(S, 0, S)));
    });
  }
  add("round wide", [](Workload& w) {
    return w.Wide([&](void* out) {
      w.Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE)(w.inst(), w.ops().Double(2.345), 2,
                                                      TW(D, 0, C), out);
    });
  });
  add("round narrow", [](Workload& w) {
    return w.Narrow(w.Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(
        w.inst(), w.ops().Double(2.5), 0, TW(D, 0, L)));
  });
  add("boolean to number", [](Workload& w) {
    return w.Wide([&](void* out) {
      w.Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(w.inst(), -1,
                                                                            TW(0, 0, D), out);
    }) +
           w.Narrow(w.Slot<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(
               w.inst(), -1));
  });
  add("number to boolean", [](Workload& w) {
    return w.Narrow(w.Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(
        w.inst(), w.ops().Double(0.25), TW(D, 0, 0)));
  });
  add("random", [](Workload& w) {
    w.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(w.inst(), 7);
    return w.Narrow(w.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(w.inst()));
  });
  add("seed from clock", [](Workload& w) {
    w.Slot<NumrtSeedRandomFromClockFn>(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(w.inst());
    return std::string("seeded");  // the clock's value is no result to compare
  });
  add("digit of base", [](Workload& w) {
    return w.Narrow(w.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(w.inst(), 'F', 16));
  });
  return steps;
}

std::vector<Step> FinanceSlots() {
  std::vector<Step> steps;
  auto add = [&](std::string name, std::function<std::string(Workload&)> run) {
    steps.push_back(
        {std::move(name), Kind::kNumber, [run](Workload& w, int32_t*) { return run(w); }});
  };
  static const double r = 0.05, n = 10, pmt = -100, pv = 1000, fv = 0, per = 2, cost = 1000,
                      salvage = 100, life = 5, factor = 2, est = 0.1;
  static const HostArray flows{-1000, 300, 400, 500};
  add("finance", [](Workload& w) {
    std::string v;
    double out = 0;
    auto keep = [&] { v += Hex64(std::bit_cast<uint64_t>(out)); };
    w.Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
        w.inst(), &cost, &salvage, &life, &per, &factor, &out);
    keep();
    for (int slot : {NUMRT_SLOT_FUTURE_VALUE, NUMRT_SLOT_PRESENT_VALUE, NUMRT_SLOT_PAYMENT,
                     NUMRT_SLOT_PERIOD_COUNT}) {
      w.Slot<NumrtAnnuityFn>(slot)(w.inst(), &r, slot == NUMRT_SLOT_PERIOD_COUNT ? &pmt : &n,
                                   slot == NUMRT_SLOT_PAYMENT ? &pv : &pmt,
                                   slot == NUMRT_SLOT_PERIOD_COUNT ? &pv : &fv, 0, &out);
      keep();
    }
    for (int slot : {NUMRT_SLOT_INTEREST_PAYMENT, NUMRT_SLOT_PRINCIPAL_PAYMENT}) {
      w.Slot<NumrtAnnuityPeriodFn>(slot)(w.inst(), &r, &per, &n, &pv, &fv, 0, &out);
      keep();
    }
    w.Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)(w.inst(), flows.data(),
                                                                            &est, &out);
    keep();
    w.Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)(
        w.inst(), flows.data(), &r, &est, &out);
    keep();
    w.Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE)(w.inst(), &r, flows.data(), &out);
    keep();
    w.Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD)(w.inst(), &n, &pmt, &pv, &fv, 0, &est,
                                                             &out);
    keep();
    w.Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
        w.inst(), &cost, &salvage, &life, &out);
    keep();
    w.Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
        w.inst(), &cost, &salvage, &life, &per, &out);
    keep();
    return v;
  });
  return steps;
}

std::vector<Step> TextSlots() {
  std::vector<Step> steps;
  constexpr uint32_t L = NUMRT_TYPE_LONG, S = NUMRT_TYPE_SINGLE, D = NUMRT_TYPE_DOUBLE,
                     C = NUMRT_TYPE_CURRENCY, B = NUMRT_TYPE_BOOLEAN;
  auto text = [&](std::string name, std::function<void(Workload&, NumrtHostString**)> call) {
    steps.push_back({std::move(name), Kind::kText, [call](Workload& w, int32_t*) {
                       return w.Text([&](NumrtHostString** out) { call(w, out); });
                     }});
  };
  auto parse = [&](std::string name, const char16_t* input,
                   std::function<std::string(Workload&, NumrtHostString*)> call) {
    steps.push_back({std::move(name), Kind::kNumber, [input, call](Workload& w, int32_t*) {
                       return w.WithText(input, [&](NumrtHostString* s) { return call(w, s); });
                     }});
  };

  struct ToText {
    const char* name;
    double value;
    uint32_t type;
    uint32_t mode;
  };
  for (const ToText& t :
       {ToText{"double", -1234.5, D, 0}, ToText{"small padded", 1e-5, D, 1},
        ToText{"exponent", 1.5e300, D, 0}, ToText{"single", 0.1, S, 1},
        ToText{"currency", -0.5, C, 0}, ToText{"true", -1, B, 0}, ToText{"false", 0, B, 0},
        ToText{"long", 5, L, 0}, ToText{"infinite", 1e308 * 10, D, 0}}) {
    text(std::string("number to text ") + t.name, [t](Workload& w, NumrtHostString** out) {
      NumrtOperandWord word = 0;
      if (t.type == D) word = w.ops().Double(t.value);
      if (t.type == S) word = std::bit_cast<uint32_t>(static_cast<float>(t.value));
      if (t.type == C) word = w.ops().Currency(static_cast<int64_t>(t.value * 10000));
      if (t.type == B || t.type == L) word = static_cast<uint32_t>(static_cast<int32_t>(t.value));
      w.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(w.inst(), word, TW(t.type, 0, t.mode),
                                                             out);
    });
  }

  struct Render {
    const char* name;
    int slot;
    double value;
    uint32_t type;
    int32_t decimals, leadingZero, parentheses, grouping;
  };
  for (const Render& r : {
           Render{"number grouped", NUMRT_SLOT_RENDER_NUMBER, -1234567.5, D, 2, -2, -1, -1},
           Render{"number long", NUMRT_SLOT_RENDER_NUMBER, -1234567, L, 3, -2, 0, -2},
           Render{"number many decimals", NUMRT_SLOT_RENDER_NUMBER, 1, D, 300, -2, -2, 0},
           Render{"number currency", NUMRT_SLOT_RENDER_NUMBER, -0.25, C, 3, 0, -1, -2},
           Render{"number bad decimals", NUMRT_SLOT_RENDER_NUMBER, 1, D, -5, -2, -2, -2},
           Render{"currency default", NUMRT_SLOT_RENDER_CURRENCY, -1234.5, D, -1, -2, -2, -2},
           Render{"currency plain", NUMRT_SLOT_RENDER_CURRENCY, 0.5, S, 2, 0, 0, 0},
           Render{"percent", NUMRT_SLOT_RENDER_PERCENT, -0.256, D, -1, -2, -1, -2},
           Render{"percent long", NUMRT_SLOT_RENDER_PERCENT, 12, L, 1, -2, -2, -2},
       }) {
    text(std::string("render ") + r.name, [r](Workload& w, NumrtHostString** out) {
      NumrtOperandWord word = 0;
      if (r.type == D) word = w.ops().Double(r.value);
      if (r.type == S) word = std::bit_cast<uint32_t>(static_cast<float>(r.value));
      if (r.type == C) word = w.ops().Currency(static_cast<int64_t>(r.value * 10000));
      if (r.type == L) word = static_cast<uint32_t>(static_cast<int32_t>(r.value));
      w.Slot<NumrtRenderFn>(r.slot)(w.inst(), word, r.decimals, r.leadingZero, r.parentheses,
                                    r.grouping, TW(r.type, 0, 0), out);
    });
  }

  for (const char16_t* input : {u"1,234.5", u"1.5E+3", u"2D-2", u"&H1F", u"x"}) {
    parse("text to double", input, [](Workload& w, NumrtHostString* s) {
      return w.Wide([&](void* out) {
        w.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(w.inst(), s, TW(0, 0, D),
                                                                        out);
      });
    });
  }
  parse("text to currency", u"-12.3456", [](Workload& w, NumrtHostString* s) {
    return w.Wide([&](void* out) {
      w.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(w.inst(), s, TW(0, 0, C),
                                                                      out);
    });
  });
  parse("text to long", u"42", [](Workload& w, NumrtHostString* s) {
    return w.Narrow(w.Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(
        w.inst(), s, TW(0, 0, L)));
  });
  parse("text is number", u"1E5", [](Workload& w, NumrtHostString* s) {
    return w.Narrow(w.Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(w.inst(), s));
  });
  return steps;
}

std::vector<Step> DateSlots() {
  std::vector<Step> steps;
  constexpr uint32_t L = NUMRT_TYPE_LONG, D = NUMRT_TYPE_DOUBLE, T = NUMRT_TYPE_DATE;
  auto number = [&](std::string name, std::function<std::string(Workload&)> run) {
    steps.push_back(
        {std::move(name), Kind::kNumber, [run](Workload& w, int32_t*) { return run(w); }});
  };
  auto date = [&](std::string name, bool previous,
                  std::function<int32_t(Workload&, NumrtHostDate**)> call) {
    steps.push_back({std::move(name), Kind::kDate, [previous, call](Workload& w, int32_t* status) {
                       return w.Date(previous, status,
                                     [&](NumrtHostDate** out) { return call(w, out); });
                     }});
  };
  for (bool null : {false, true}) {
    number(null ? "null date to number" : "date to number", [null](Workload& w) {
      NumrtHostDate* d = null ? nullptr : w.LentDate();
      return w.Wide([&](void* out) {
        w.Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE)(w.inst(), d, TW(T, 0, D),
                                                                        out);
      }) +
             w.Narrow(w.Slot<NumrtDateToNumberNarrowFn>(NUMRT_SLOT_DATE_TO_NUMBER_NARROW)(
                 w.inst(), d, TW(T, 0, L)));
    });
  }
  date("number to date", false, [](Workload& w, NumrtHostDate** out) {
    return w.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(w.inst(), w.ops().Double(36526.5),
                                                                  TW(D, 0, T), out);
  });
  date("number to date out of range", false, [](Workload& w, NumrtHostDate** out) {
    return w.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(w.inst(), 2958466, TW(L, 0, T),
                                                                  out);
  });
  date("date plus long", true, [](Workload& w, NumrtHostDate** out) {
    return w.Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE)(
        w.inst(), reinterpret_cast<NumrtOperandWord>(w.LentDate()), 1, TW(T, L, T), out);
  });
  date("null plus null", true, [](Workload& w, NumrtHostDate** out) {
    return w.Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE)(w.inst(), 0, 0, TW(T, T, T), out);
  });
  date("date minus long", true, [](Workload& w, NumrtHostDate** out) {
    NumrtDateOrDouble location;
    location.date = *out;
    const int32_t status = w.Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE)(
        w.inst(), w.LentDate(), 1, TW(T, L, T), &location);
    *out = location.date;
    return status;
  });
  for (bool null : {false, true}) {
    number(null ? "date minus null date" : "date minus date", [null](Workload& w) {
      NumrtDateOrDouble location;
      location.bits = 0x5A5A5A5A5A5A5A5Aull;
      NumrtHostDate* right = null ? nullptr : w.LentDate();
      w.Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE)(
          w.inst(), w.LentDate(), reinterpret_cast<NumrtOperandWord>(right), TW(T, T, 0),
          &location);
      return Hex64(location.bits);
    });
  }
  return steps;
}

std::vector<Step> AllSteps() {
  std::vector<Step> steps;
  for (auto part : {NumberSlots(), TextSlots(), DateSlots(), FinanceSlots()}) {
    for (Step& s : part) steps.push_back(std::move(s));
  }
  return steps;
}

struct WorkloadRun {
  bool constructed = false;
  std::vector<Outcome> outcomes;
};

WorkloadRun RunWorkload(ReferenceHost& host, const std::vector<Step>& steps,
                        NumrtConstructorFn constructor = &_libConstructor) {
  WorkloadRun run;
  NumrtLibInstance* out = nullptr;
  NumrtLibInstance* inst = nullptr;
  {
    const HostInterposer::SlotScope scope(kConstructor);
    inst = constructor(host.context(), &out);
  }
  EXPECT_EQ(inst, out);
  if (inst == nullptr) return run;
  run.constructed = true;
  {
    Workload w(host, inst);
    for (const Step& step : steps) {
      Outcome o;
      const auto before = host.injectedByKind;
      const size_t errors = host.errors.size();
      HostInterposer* in = HostInterposer::current();
      if (in != nullptr) in->ClearStep();
      o.value = step.run(w, &o.status);
      w.ReleaseLent();
      if (in != nullptr) o.methods = in->step;
      o.errors.assign(host.errors.begin() + static_cast<std::ptrdiff_t>(errors), host.errors.end());
      for (int k = 0; k < kHostCallKinds; ++k) o.injected[k] = host.injectedByKind[k] - before[k];
      run.outcomes.push_back(std::move(o));
    }
  }
  {
    const HostInterposer::SlotScope scope(NUMRT_SLOT_DESTROY);
    NUMRT_SLOT(inst, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(inst);
  }
  return run;
}

bool Injected(const Outcome& o, HostCall call) { return o.injected[static_cast<size_t>(call)] > 0; }

bool AnyInjected(const Outcome& o) {
  for (int64_t n : o.injected) {
    if (n > 0) return true;
  }
  return false;
}

bool IsSubset(const std::vector<int32_t>& some, const std::vector<int32_t>& all) {
  std::vector<int32_t> rest = all;
  for (int32_t e : some) {
    auto it = std::find(rest.begin(), rest.end(), e);
    if (it == rest.end()) return false;
    rest.erase(it);
  }
  return true;
}

// The results of the calls of a number step ("w:..." and "n:..." each).
std::vector<std::string> Results(const std::string& value) {
  std::vector<std::string> out;
  for (size_t at = 0; at < value.size();) {
    const size_t next = value.find_first_of("wn", at + 1);
    out.push_back(value.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? value.size() : next;
  }
  return out;
}

// The outcome of one step under the failure rule.
void CheckStep(const Step& step, const Outcome& clean, const Outcome& got, FailureStyle style) {
  SCOPED_TRACE(step.name);
  if (!AnyInjected(got)) {
    EXPECT_EQ(got.value, clean.value);
    EXPECT_EQ(got.errors, clean.errors);
    EXPECT_EQ(got.status, clean.status);
    return;
  }
  const bool failing = style != FailureStyle::kSuccessNullOut;
  // A failed create, or a date whose fields the host fails to report.
  const bool createFailed =
      Injected(got, HostCall::kCreateString) || Injected(got, HostCall::kCreateDate) ||
      (failing && (Injected(got, HostCall::kGetDate) || Injected(got, HostCall::kGetTime)));
  const bool editRefused =
      failing && (Injected(got, HostCall::kTextEdit) || Injected(got, HostCall::kFind));
  const bool dateUnread = Injected(got, HostCall::kGetDate) || Injected(got, HostCall::kGetTime);
  // A host that reports success without writing a value (digits, a date's
  // fields, a search index) lies in a way no library can see.
  const bool lyingValue = !failing && (dateUnread || Injected(got, HostCall::kFind) ||
                                       Injected(got, HostCall::kLocaleGetter));
  const bool localeOnly = [&] {
    for (int k = 0; k < kHostCallKinds; ++k) {
      const auto call = static_cast<HostCall>(k);
      const bool locale = call == HostCall::kCreateObject || call == HostCall::kGetLocaleInfo ||
                          call == HostCall::kLocaleGetter;
      const bool positiveEdit = call == HostCall::kTextEdit && !failing;
      if (got.injected[k] > 0 && !locale && !positiveEdit) return false;
    }
    return true;
  }();

  if (step.kind == Kind::kNumber) {
    // Each call of the step gives its clean result or its placeholder (the
    // steps' outcome of a text or date that cannot be read, too), and a
    // failed create or read leaves at least one placeholder.
    if (lyingValue) return;
    const std::vector<std::string> a = Results(got.value), b = Results(clean.value);
    ASSERT_EQ(a.size(), b.size());
    bool anyPlaceholder = false;
    for (size_t i = 0; i < a.size(); ++i) {
      const bool placeholder = a[i].find_first_not_of("wn:0") == std::string::npos;
      anyPlaceholder = anyPlaceholder || placeholder;
      EXPECT_TRUE(a[i] == b[i] || placeholder) << got.value << " against " << clean.value;
    }
    if (createFailed) {
      EXPECT_TRUE(anyPlaceholder) << got.value;
    }
    return;
  }
  // Text and date slots.
  if (clean.value != kSentinel) {
    EXPECT_NE(got.value, kSentinel);
  }
  EXPECT_TRUE(IsSubset(got.errors, clean.errors));
  if (createFailed || editRefused) {
    if (clean.value != kSentinel) {
      EXPECT_EQ(got.value, kNull);
    }
    if (step.kind == Kind::kDate) {
      EXPECT_EQ(got.status < 0, failing);
    }
  } else if (localeOnly) {
    EXPECT_EQ(got.value, clean.value);
  } else if (!lyingValue) {
    EXPECT_TRUE(got.value == clean.value || got.value == kNull) << got.value;
  }
}

TEST(FaultWalk, EveryHostCallFailingInEveryStyle) {
  const std::vector<Step> steps = AllSteps();
  ReferenceHost cleanHost;
  const WorkloadRun clean = RunWorkload(cleanHost, steps);
  ASSERT_TRUE(clean.constructed);
  ASSERT_TRUE(cleanHost.faults.empty()) << cleanHost.faults.front();
  EXPECT_EQ(cleanHost.LiveObjects(), 0);
  for (int k = 0; k < kHostCallKinds; ++k) {
    EXPECT_GT(cleanHost.callsByKind[k], 0)
        << "the workload never calls " << refhost::HostCallName(static_cast<HostCall>(k));
  }

  int64_t runs = 0;
  for (FailureStyle style : {FailureStyle::kStatusNullOut, FailureStyle::kStatusOutKept,
                             FailureStyle::kSuccessNullOut}) {
    for (bool fromThenOn : {false, true}) {
      for (int64_t n = 1;; ++n) {
        ReferenceHost host;
        host.Arm(FailureSchedule{.failAt = n, .fromThenOn = fromThenOn, .style = style});
        const WorkloadRun run = RunWorkload(host, steps);
        ++runs;
        const std::string where =
            std::string(refhost::FailureStyleName(style)) +
            (fromThenOn ? ", every call from " : ", call ") + std::to_string(n) + " (" +
            (host.firstInjected ? refhost::HostCallName(host.firstInjected->call) : "none") + ")";
        SCOPED_TRACE(where);
        EXPECT_TRUE(host.faults.empty()) << host.faults.front();
        EXPECT_EQ(host.LiveObjects(), 0);
        EXPECT_EQ(host.LiveBlocks(), 0);
        if (host.injectedFailures == 0) {
          ASSERT_TRUE(run.constructed);
          for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(run.outcomes[i].value, clean.outcomes[i].value) << steps[i].name;
          }
          break;
        }
        if (!run.constructed) {
          // Only the instance's own Allocate stands before the workload.
          EXPECT_EQ(host.firstInjected->call, HostCall::kAllocate);
          continue;
        }
        ASSERT_EQ(run.outcomes.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
          CheckStep(steps[i], clean.outcomes[i], run.outcomes[i], style);
        }
        if (::testing::Test::HasFailure()) return;  // one failing schedule tells the story
      }
    }
  }
  std::printf("%lld runs\n", static_cast<long long>(runs));
  RecordProperty("runs", std::to_string(runs));
}

#ifdef NUMRT_HAVE_RECORDER
// The recorder's recording, written nowhere: only what the host sees counts.
std::shared_ptr<record::Sink> gWalkSink;
NumrtLibInstance* RecordingConstructor(NumrtHostContext* context, NumrtLibInstance** out) {
  return record::Construct(&_libConstructor, gWalkSink, context, out);
}

// The walk once more, each schedule run with and without the recorder
// between host and library: the same outcome of every step, the same
// errors, the same objects left, and the same record of the library's host
// calls in order (the recorder's own reads, which NumrtRecordIsReading
// marks, left out of it and of the schedule's count).
TEST(FaultWalk, TheRecorderChangesNothingTheHostSees) {
  record::SinkOptions options;
  options.lines = [](std::string_view) {};
  gWalkSink = record::OpenSink(options);
  const std::vector<Step> steps = AllSteps();
  int64_t runs = 0;
  for (FailureStyle style : {FailureStyle::kStatusNullOut, FailureStyle::kStatusOutKept,
                             FailureStyle::kSuccessNullOut}) {
    for (bool fromThenOn : {false, true}) {
      for (int64_t n = 0;; ++n) {
        ReferenceHost plain, recorded;
        std::vector<HostCall> plainCalls, recordedCalls;
        plain.SetCallLog(&plainCalls);
        recorded.SetCallLog(&recordedCalls);
        recorded.SetUntracked(&NumrtRecordIsReading);
        const FailureSchedule schedule{.failAt = n, .fromThenOn = fromThenOn, .style = style};
        plain.Arm(schedule);
        recorded.Arm(schedule);
        const WorkloadRun a = RunWorkload(plain, steps);
        const WorkloadRun b = RunWorkload(recorded, steps, &RecordingConstructor);
        ++runs;
        SCOPED_TRACE(std::string(refhost::FailureStyleName(style)) +
                     (fromThenOn ? ", every call from " : ", call ") + std::to_string(n));
        ASSERT_EQ(recordedCalls, plainCalls);
        ASSERT_EQ(b.constructed, a.constructed);
        ASSERT_EQ(b.outcomes.size(), a.outcomes.size());
        for (size_t i = 0; i < a.outcomes.size(); ++i) {
          EXPECT_EQ(b.outcomes[i].value, a.outcomes[i].value) << steps[i].name;
          EXPECT_EQ(b.outcomes[i].status, a.outcomes[i].status) << steps[i].name;
          EXPECT_EQ(b.outcomes[i].errors, a.outcomes[i].errors) << steps[i].name;
          EXPECT_EQ(b.outcomes[i].injected, a.outcomes[i].injected) << steps[i].name;
        }
        EXPECT_EQ(recorded.faults, plain.faults);
        EXPECT_EQ(recorded.LiveObjects(), plain.LiveObjects());
        EXPECT_EQ(recorded.LiveBlocks(), plain.LiveBlocks());
        EXPECT_EQ(recorded.callsByKind, plain.callsByKind);
        if (::testing::Test::HasFailure()) return;
        if (n > 0 && plain.injectedFailures == 0) break;
      }
    }
  }
  gWalkSink.reset();
  RecordProperty("runs", std::to_string(runs));
}
#endif

// A host whose CharAt sets the bits above the code unit changes nothing:
// the whole workload gives the clean outcomes.
TEST(FaultWalk, UpperBitsOfCharAtAreIgnored) {
  const std::vector<Step> steps = AllSteps();
  ReferenceHost cleanHost;
  const WorkloadRun clean = RunWorkload(cleanHost, steps);
  for (uint32_t upper : {0x00010000u, 0xFFFF0000u}) {
    SCOPED_TRACE(upper);
    ReferenceHost host;
    host.charAtUpperBits = upper;
    const WorkloadRun run = RunWorkload(host, steps);
    ASSERT_EQ(run.outcomes.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(run.outcomes[i].value, clean.outcomes[i].value) << steps[i].name;
      EXPECT_EQ(run.outcomes[i].errors, clean.outcomes[i].errors) << steps[i].name;
    }
    EXPECT_TRUE(host.faults.empty()) << host.faults.front();
  }
}

// A negative length ends the slot: a text slot leaves its variable null, a
// parse gives its placeholder, nothing is raised, every object made is
// released and no call reaches the host with an index outside a text.  The
// text slots read the length of the text they build (the Currency
// rendering, the grouping, the search for the minus sign); every Length
// call lies here, the locale's texts' too (which then give the defaults).
TEST(FaultWalk, NegativeLengthEndsTheSlot) {
  constexpr uint32_t D = NUMRT_TYPE_DOUBLE, C = NUMRT_TYPE_CURRENCY, L = NUMRT_TYPE_LONG;
  struct Case {
    const char* name;
    int slot;
    double value;
    uint32_t type;
  };
  for (FailureStyle lie : {FailureStyle::kStatusNullOut, FailureStyle::kStatusOutKept}) {
    for (const Case& c : {Case{"currency to text", NUMRT_SLOT_NUMBER_TO_TEXT, -12.5, C},
                          Case{"render currency", NUMRT_SLOT_RENDER_CURRENCY, -1234.5, D},
                          Case{"render percent", NUMRT_SLOT_RENDER_PERCENT, -12.345, D},
                          Case{"render number", NUMRT_SLOT_RENDER_NUMBER, 1234567, L},
                          Case{"render number currency", NUMRT_SLOT_RENDER_NUMBER, 1234.5, C}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + refhost::FailureStyleName(lie));
      ReferenceHost host;
      refhost::Instance inst(host, &_libConstructor);
      Operands ops;
      host.Arm(FailureSchedule{
          .failAt = 1, .fromThenOn = true, .style = lie, .calls = HostCallBit(HostCall::kLength)});
      NumrtOperandWord word = c.type == D   ? ops.Double(c.value)
                              : c.type == C ? ops.Currency(static_cast<int64_t>(c.value * 10000))
                                            : static_cast<uint32_t>(static_cast<int32_t>(c.value));
      NumrtHostString* out = nullptr;
      if (c.slot == NUMRT_SLOT_NUMBER_TO_TEXT) {
        inst.Slot<NumrtNumberToTextFn>(c.slot)(inst.get(), word, TW(c.type, 0, 0), &out);
      } else {
        inst.Slot<NumrtRenderFn>(c.slot)(inst.get(), word, -1, -2, -1, -2, TW(c.type, 0, 0), &out);
      }
      EXPECT_GT(host.injectedFailures, 0);
      EXPECT_EQ(out, nullptr);
      EXPECT_TRUE(host.errors.empty());
      EXPECT_TRUE(host.faults.empty()) << host.faults.front();
      inst.Destroy();
      EXPECT_EQ(host.LiveObjects(), 0);
    }
    for (uint32_t result : {D, C, L}) {
      SCOPED_TRACE(std::string("parse, ") + refhost::FailureStyleName(lie));
      ReferenceHost host;
      refhost::Instance inst(host, &_libConstructor);
      NumrtHostString* text = host.NewString(u"1,234.5");
      host.Arm(FailureSchedule{
          .failAt = 1, .fromThenOn = true, .style = lie, .calls = HostCallBit(HostCall::kLength)});
      uint64_t wide = 0x5A5A5A5A5A5A5A5Aull;
      int32_t narrow = 7;
      if (result == L) {
        narrow = inst.Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(
            inst.get(), text, TW(0, 0, L));
      } else {
        inst.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(inst.get(), text,
                                                                           TW(0, 0, result), &wide);
      }
      EXPECT_EQ(result == L ? uint64_t{0} + static_cast<uint32_t>(narrow) : wide, 0u);
      EXPECT_EQ(inst.Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(inst.get(), text), 0);
      EXPECT_TRUE(host.errors.empty());
      EXPECT_TRUE(host.faults.empty()) << host.faults.front();
      text->methods->Release(text);
      inst.Destroy();
      EXPECT_EQ(host.LiveObjects(), 0);
    }
  }
}

// A host that stops growing a text ends a rendering of any length at the
// refused edit, and the caller gets no truncated text.  (2,000,000,000
// decimals fit a text; the host refuses its 1000th edit.)
TEST(FaultWalk, RefusedEditEndsAnEndlessRendering) {
  ReferenceHost host;
  refhost::Instance inst(host, &_libConstructor);
  Operands ops;
  host.Arm(FailureSchedule{
      .failAt = 1000, .fromThenOn = true, .calls = HostCallBit(HostCall::kTextEdit)});
  NumrtHostString* out = nullptr;
  inst.Slot<NumrtRenderFn>(NUMRT_SLOT_RENDER_NUMBER)(inst.get(), ops.Double(1), 2000000000, -2, -2,
                                                     -2, NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, 0),
                                                     &out);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host.injectedFailures, 1);  // nothing more was asked of the host
  EXPECT_TRUE(host.errors.empty());
  inst.Destroy();
  EXPECT_EQ(host.LiveObjects(), 0);
}

// A host method left null is declined, never called.  What its absence
// stands for: the failure of that kind of call, judged by the failure rule
// above (none for a Release or AddRef: skipped, which changes no result).
std::optional<HostCall> AbsentAs(HostMethod m) {
  using H = HostMethod;
  switch (m) {
    case H::kCreateObject: return HostCall::kCreateObject;
    case H::kCreateString: return HostCall::kCreateString;
    case H::kCreateDate: return HostCall::kCreateDate;
    // A text whose length or characters cannot be read counts as a
    // negative length.
    case H::kLength:
    case H::kCharAt: return HostCall::kLength;
    case H::kDelete:
    case H::kAssign:
    case H::kPrepend:
    case H::kAppend:
    case H::kInsert:
    case H::kSetCharAt: return HostCall::kTextEdit;
    case H::kGetChars: return HostCall::kGetChars;
    case H::kFind: return HostCall::kFind;
    case H::kSubstring: return HostCall::kSubstring;
    case H::kGetDate: return HostCall::kGetDate;
    case H::kGetTime: return HostCall::kGetTime;
    case H::kGetLocaleInfo: return HostCall::kGetLocaleInfo;
    case H::kGetDecimalSeparator:
    case H::kGetThousandsSeparator:
    case H::kGetCurrencyDigits:
    case H::kGetCurrencySymbol: return HostCall::kLocaleGetter;
    default: return std::nullopt;
  }
}

// Whether a step is one the absent method fails: one that called it on the
// complete host, or (the locale objects being made once and kept by the
// instance) one that used the locale, for the methods that make them.
bool StepNeeds(HostMethod absent, const std::set<HostMethod>& clean) {
  if (clean.count(absent) != 0) return true;
  if (absent != HostMethod::kCreateObject && absent != HostMethod::kGetLocaleInfo) return false;
  for (HostMethod m : clean) {
    if (m >= HostMethod::kGetLocaleInfo && m <= HostMethod::kGetCurrencySymbol) return true;
  }
  return false;
}

bool IsRelease(HostMethod m) {
  return m == HostMethod::kStringRelease || m == HostMethod::kDateRelease ||
         m == HostMethod::kServiceRelease || m == HostMethod::kInfoRelease;
}

// The workload, and the parses that reach the exponent through the
// narrow slot too.
std::vector<Step> StepsOfEveryPath() {
  std::vector<Step> steps = AllSteps();
  for (uint32_t result : {NUMRT_TYPE_LONG, NUMRT_TYPE_SINGLE}) {
    steps.push_back({"text to narrow " + std::to_string(result), Kind::kNumber,
                     [result](Workload& w, int32_t*) {
                       return w.WithText(u"1.5E+3", [&](NumrtHostString* s) {
                         return w.Narrow(w.Slot<NumrtTextToNumberNarrowFn>(
                             NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(w.inst(), s, TW(0, 0, result)));
                       });
                     }});
  }
  return steps;
}

struct AbsentWalk {
  WorkloadRun clean;
  std::map<int, std::set<HostMethod>> bySlot;  // over the clean run and every absent one
};

// The workload through the interposer on a complete host, then once with
// each method absent; `check` judges each run with absent the method.
AbsentWalk WalkAbsentMethods(
    const std::vector<Step>& steps,
    const std::function<void(HostMethod, const ReferenceHost&, const WorkloadRun&,
                             const WorkloadRun& clean)>& check) {
  AbsentWalk walk;
  ReferenceHost cleanHost;
  {
    HostInterposer in(cleanHost);
    walk.clean = RunWorkload(cleanHost, steps);
    walk.bySlot = in.bySlot;
  }
  for (int k = 0; k < kHostMethods; ++k) {
    const auto absent = static_cast<HostMethod>(k);
    ReferenceHost host;
    WorkloadRun run;
    {
      HostInterposer in(host, &absent);
      run = RunWorkload(host, steps);
      for (const auto& [slot, methods] : in.bySlot)
        walk.bySlot[slot].insert(methods.begin(), methods.end());
    }
    if (check) check(absent, host, run, walk.clean);
  }
  // Each step alone on a fresh instance too: the first call that needs the
  // locale makes it, whichever slot that is.
  for (const Step& step : steps) {
    ReferenceHost host;
    HostInterposer in(host);
    RunWorkload(host, {step});
    for (const auto& [slot, methods] : in.bySlot)
      walk.bySlot[slot].insert(methods.begin(), methods.end());
  }
  return walk;
}

// Every host method left null in turn, over every slot: the services,
// Allocate, Free or RaiseError null gives no instance and no call; any other
// is declined and the outcome is that of its failure (or, for a Release or
// AddRef, the clean outcome).  Through the interposer a complete host gives
// the outcomes of the plain walk.
TEST(FaultWalk, EveryHostMethodAbsent) {
  const std::vector<Step> steps = StepsOfEveryPath();
  ReferenceHost plainHost;
  const WorkloadRun plain = RunWorkload(plainHost, steps);
  int runs = 0;
  const AbsentWalk walk =
      WalkAbsentMethods(steps, [&](HostMethod absent, const ReferenceHost& host,
                                   const WorkloadRun& run, const WorkloadRun& clean) {
        ++runs;
        SCOPED_TRACE(std::string(HostMethodName(absent)) + " absent");
        EXPECT_TRUE(host.faults.empty()) << host.faults.front();
        EXPECT_EQ(host.LiveBlocks(), 0);
        if (absent == HostMethod::kAllocate || absent == HostMethod::kFree ||
            absent == HostMethod::kRaiseError) {
          EXPECT_FALSE(run.constructed);
          EXPECT_EQ(host.allocateCalls, 0);
          return;
        }
        ASSERT_TRUE(run.constructed);
        ASSERT_EQ(run.outcomes.size(), steps.size());
        // Without a Release the host cannot have the library's objects back.
        if (!IsRelease(absent)) {
          EXPECT_EQ(host.LiveObjects(), 0);
        }
        const std::optional<HostCall> as = AbsentAs(absent);
        for (size_t i = 0; i < steps.size(); ++i) {
          Outcome got = run.outcomes[i];
          EXPECT_EQ(got.methods.count(absent), 0u) << steps[i].name;
          if (as && StepNeeds(absent, clean.outcomes[i].methods)) {
            got.injected[static_cast<size_t>(*as)] = 1;
          }
          CheckStep(steps[i], clean.outcomes[i], got, FailureStyle::kStatusNullOut);
        }
      });
  EXPECT_EQ(runs, kHostMethods);
  ASSERT_TRUE(walk.clean.constructed);
  ASSERT_EQ(walk.clean.outcomes.size(), plain.outcomes.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(walk.clean.outcomes[i].value, plain.outcomes[i].value) << steps[i].name;
    EXPECT_EQ(walk.clean.outcomes[i].errors, plain.outcomes[i].errors) << steps[i].name;
    EXPECT_EQ(walk.clean.outcomes[i].status, plain.outcomes[i].status) << steps[i].name;
  }
}

// The services themselves null, or their method table: no instance.
TEST(FaultWalk, NoServicesNoInstance) {
  ReferenceHost host;
  NumrtHostContext context = *host.context();
  NumrtLibInstance* out = reinterpret_cast<NumrtLibInstance*>(&context);  // anything not null
  context.services = nullptr;
  EXPECT_EQ(_libConstructor(&context, &out), nullptr);
  EXPECT_EQ(out, nullptr);
  NumrtHostServices bare{nullptr};
  context.services = &bare;
  out = reinterpret_cast<NumrtLibInstance*>(&context);
  EXPECT_EQ(_libConstructor(&context, &out), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host.allocateCalls, 0);
}

// The minimal host of docs/embedding.md: Allocate, Free and RaiseError, the
// rest null.  Every slot answers (a slot that needs a text, a date or the
// locale its null or placeholder result) instead of a call to address 0.
namespace fewest {
int32_t Allocate(NumrtHostServices*, void** out, uint32_t size) {
  *out = std::malloc(size);
  return *out != nullptr ? 0 : -1;
}
int32_t Free(NumrtHostServices*, void** variable) {
  std::free(*variable);
  *variable = nullptr;
  return 0;
}
std::vector<int32_t> raised;
int32_t Raise(NumrtHostContext*, int32_t, int32_t number, int32_t) {
  raised.push_back(number);
  return 0;
}
}  // namespace fewest

TEST(FaultWalk, TheFewestMethodsServeEverySlot) {
  static NumrtHostServicesMethods methods{};
  methods.Allocate = &fewest::Allocate;
  methods.Free = &fewest::Free;
  NumrtHostServices services{&methods};
  NumrtHostContext context{};
  context.services = &services;
  context.raiseError = &fewest::Raise;
  fewest::raised.clear();
  NumrtLibInstance* inst = nullptr;
  ASSERT_NE(_libConstructor(&context, &inst), nullptr);
  Operands ops;
  constexpr uint32_t D = NUMRT_TYPE_DOUBLE, L = NUMRT_TYPE_LONG, T = NUMRT_TYPE_DATE;
  double sum = 0;
  NUMRT_SLOT(inst, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn)
  (inst, 3, ops.Double(0.5), TW(L, D, D), &sum);
  EXPECT_EQ(sum, 3.5);
  NumrtHostString* text = nullptr;
  NUMRT_SLOT(inst, NUMRT_SLOT_NUMBER_TO_TEXT, NumrtNumberToTextFn)
  (inst, ops.Double(2.5), TW(D, 0, 0), &text);
  EXPECT_EQ(text, nullptr);
  for (int slot :
       {NUMRT_SLOT_RENDER_CURRENCY, NUMRT_SLOT_RENDER_PERCENT, NUMRT_SLOT_RENDER_NUMBER}) {
    NUMRT_SLOT(inst, slot, NumrtRenderFn)
    (inst, ops.Double(-1234.5), -1, -2, -2, -2, TW(D, 0, 0), &text);
    EXPECT_EQ(text, nullptr) << slot;
  }
  NumrtHostDate* date = nullptr;
  EXPECT_LT(NUMRT_SLOT(inst, NUMRT_SLOT_NUMBER_TO_DATE, NumrtNumberToDateFn)(inst, 36526,
                                                                             TW(L, 0, T), &date),
            0);
  EXPECT_EQ(date, nullptr);
  uint64_t serial = 0x5A5A5A5A5A5A5A5Aull;
  NUMRT_SLOT(inst, NUMRT_SLOT_DATE_TO_NUMBER_WIDE, NumrtDateToNumberWideFn)
  (inst, nullptr, TW(T, 0, D), &serial);
  EXPECT_EQ(serial, 0u);  // the null date needs a substitute the host cannot make
  EXPECT_LT(
      NUMRT_SLOT(inst, NUMRT_SLOT_ADD_TO_DATE, NumrtAddToDateFn)(inst, 0, 1, TW(T, L, T), &date),
      0);
  EXPECT_EQ(date, nullptr);
  EXPECT_TRUE(fewest::raised.empty());
  EXPECT_EQ(NUMRT_SLOT(inst, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(inst), 0);
}

#ifdef NUMRT_DOCS_EMBEDDING
// The Markdown table of the host methods each slot may call (RaiseError
// aside, which any slot may call), as docs/embedding.md shows it.
std::string HostMethodTable(const std::map<int, std::set<HostMethod>>& bySlot) {
  std::string s = "| Slot | Host methods it may call |\n|---|---|\n";
  for (const auto& [slot, methods] : bySlot) {
    std::string names;
    for (HostMethod m : methods) {
      if (m == HostMethod::kRaiseError) continue;
      names += (names.empty() ? "`" : ", `") + std::string(HostMethodName(m)) + "`";
    }
    if (names.empty()) continue;
    const std::string name = slot == kConstructor
                                 ? "`_libConstructor`"
                                 : std::to_string(slot) + " `" + std::string(SlotOperation(slot)) +
                                       std::string(SlotFormSuffix(slot)) + "`";
    s += "| " + name + " | " + names + " |\n";
  }
  return s;
}
#endif

// docs/embedding.md carries, between its markers, the table the walks
// record: every slot's calls on a complete host and on a host without each
// method, so the table holds every method a slot may call.
TEST(FaultWalk, DocsNameTheHostMethodsOfEverySlot) {
#ifndef NUMRT_DOCS_EMBEDDING
  GTEST_SKIP() << "the docs are checked where the tree is at hand";
#else
  const AbsentWalk walk = WalkAbsentMethods(StepsOfEveryPath(), nullptr);
  std::ifstream in(NUMRT_DOCS_EMBEDDING);
  ASSERT_TRUE(in) << NUMRT_DOCS_EMBEDDING;
  std::stringstream docs;
  docs << in.rdbuf();
  const std::string text = docs.str();
  const std::string begin = "<!-- slot host methods: begin -->\n";
  const std::string end = "<!-- slot host methods: end -->";
  const size_t a = text.find(begin);
  const size_t b = text.find(end);
  ASSERT_NE(a, std::string::npos) << "docs/embedding.md has no " << begin;
  ASSERT_NE(b, std::string::npos) << "docs/embedding.md has no " << end;
  const std::string table = HostMethodTable(walk.bySlot);
  EXPECT_EQ(text.substr(a + begin.size(), b - a - begin.size()), table)
      << "put this table between the markers of docs/embedding.md:\n"
      << table;
#endif
}

#ifdef NUMRT_HAVE_RECORDER
// The recorder keeps every null of the host's: through it, a complete host
// and a host with any one method left null get what they get without the
// recorder (no instance without the services' Allocate or Free or without
// RaiseError; the same outcome of every step otherwise), and the library's
// calls of every host method, releases and RaiseError included, come in the
// same order with the same slots (the recorder's own reads left out).
TEST(FaultWalk, TheRecorderLeavesOutWhatTheHostLeftOut) {
  record::SinkOptions options;
  options.lines = [](std::string_view) {};
  gWalkSink = record::OpenSink(options);
  const std::vector<Step> steps = StepsOfEveryPath();
  for (int k = -1; k < kHostMethods; ++k) {
    const auto absent = static_cast<HostMethod>(k);
    SCOPED_TRACE(k < 0 ? std::string("complete host")
                       : std::string(HostMethodName(absent)) + " absent");
    ReferenceHost plainHost, recordedHost;
    WorkloadRun plain, recorded;
    std::vector<std::pair<int, HostMethod>> plainCalls, recordedCalls;
    {
      HostInterposer in(plainHost, k < 0 ? nullptr : &absent);
      in.sequence = &plainCalls;
      plain = RunWorkload(plainHost, steps);
    }
    {
      HostInterposer in(recordedHost, k < 0 ? nullptr : &absent);
      in.sequence = &recordedCalls;
      in.untracked = &NumrtRecordIsReading;
      recorded = RunWorkload(recordedHost, steps, &RecordingConstructor);
    }
    EXPECT_EQ(recordedCalls, plainCalls);
    if (k < 0) {
      EXPECT_GT(plainCalls.size(), 400u);
    }
    ASSERT_EQ(recorded.constructed, plain.constructed);
    ASSERT_EQ(recorded.outcomes.size(), plain.outcomes.size());
    for (size_t i = 0; i < plain.outcomes.size(); ++i) {
      EXPECT_EQ(recorded.outcomes[i].value, plain.outcomes[i].value) << steps[i].name;
      EXPECT_EQ(recorded.outcomes[i].status, plain.outcomes[i].status) << steps[i].name;
      EXPECT_EQ(recorded.outcomes[i].errors, plain.outcomes[i].errors) << steps[i].name;
    }
    EXPECT_EQ(recordedHost.faults, plainHost.faults);
    EXPECT_EQ(recordedHost.LiveObjects(), plainHost.LiveObjects());
    EXPECT_EQ(recordedHost.LiveBlocks(), plainHost.LiveBlocks());
    if (::testing::Test::HasFailure()) break;
  }
  gWalkSink.reset();
}
#endif

}  // namespace
}  // namespace numrt::testing
