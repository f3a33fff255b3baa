// Random operands and every permitted TypeWord through the operators and
// power (1-14), the comparisons (15-20), the conversions (21, 22, 26, 27,
// 62), rounding (58, 59), the sign slots and the math functions (31-50,
// 54-57) and the random generator (51, 53).  Invariants: Boolean results
// are -1 or 0; comparisons agree with each other; the upper half of a
// 32-bit operand word is never read; only errors 5, 6 and 11 are raised; no
// host object is touched.
#include "fuzz_support.h"

using namespace numrt::fuzz;

namespace {

constexpr uint32_t kAllowed = Errors({5, 6, 11});

// The result of one call, for comparing two calls with the same operands.
struct Outcome {
  uint64_t value = 0;
  std::vector<int32_t> errors;
  bool operator==(const Outcome&) const = default;
};

// Calls a slot shape twice: with clean operand words and with garbage in
// their upper halves.  Both must give the same result and errors.
template <typename Call>
Outcome Twice(Harness& h, const char* what, uint64_t garbage, Call call) {
  Outcome clean;
  clean.value = call(0);
  clean.errors = h.host().errors;
  h.AfterCall(what, kAllowed);
  h.host().ClearErrors();
  if (sizeof(NumrtOperandWord) == 8 && garbage != 0) {
    Outcome dirty;
    dirty.value = call(garbage);
    dirty.errors = h.host().errors;
    h.AfterCall(what, kAllowed);
    h.host().ClearErrors();
    Check(dirty == clean, what, "the upper half of an operand word changed the result");
  }
  return clean;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in.ConsumeIntegral<uint8_t>());
  auto* self = h.self();

  while (in.remaining_bytes() > 0) {
    const uint8_t family = in.ConsumeIntegral<uint8_t>() % 6;
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    const uint64_t garbage = in.ConsumeIntegral<uint32_t>();
    switch (family) {
      case 0: {  // operators and power, wide and narrow
        const int op = pick % 7;
        const uint32_t left = (pick >> 3) % 4, right = (pick >> 5) % 4;
        // Add, Subtract and Multiply take no pair of two Long operands.
        if (op < 3 && left == kLong && right == kLong) break;
        const uint32_t result = in.ConsumeIntegral<uint8_t>() % 4;
        Operand a = TakeOperand(in, left), b = TakeOperand(in, right);
        const uint32_t tw = NUMRT_TYPEWORD(left, right, result);
        const int wideSlot = NUMRT_SLOT_ADD_WIDE + 2 * op;
        Twice(h, "operator", garbage, [&](uint64_t g) -> uint64_t {
          if (result >= kDouble) {
            uint64_t out = 0;
            h.Slot<NumrtBinaryWideFn>(wideSlot)(self, a.Word(g), b.Word(g), tw, &out);
            return out;
          }
          return static_cast<uint32_t>(h.Slot<NumrtBinaryNarrowFn>(wideSlot + 1)(self, a.Word(g), b.Word(g), tw));
        });
        break;
      }
      case 1: {  // the six comparisons on the same operands
        const uint32_t left = pick % 4, right = (pick >> 2) % 4;
        Operand a = TakeOperand(in, left);
        Operand b = in.ConsumeBool() && left == right ? a : TakeOperand(in, right);
        const uint32_t tw = NUMRT_TYPEWORD(left, right, (pick >> 4) % 4);
        int32_t r[6];
        bool built = true;
        for (int i = 0; i < 6; ++i) {
          const Outcome o = Twice(h, "comparison", garbage, [&](uint64_t g) -> uint64_t {
            return static_cast<uint32_t>(h.Slot<NumrtCompareFn>(NUMRT_SLOT_EQUAL + i)(self, a.Word(g), b.Word(g), tw));
          });
          r[i] = static_cast<int32_t>(o.value);
          built &= !(o.errors.size() == 1 && o.errors[0] == 5);
          Check(IsBoolean(r[i]), "a comparison is -1 or 0");
        }
        if (!built) break;
        const int32_t eq = r[0], ne = r[1], lt = r[2], le = r[3], gt = r[4], ge = r[5];
        Check(ne == ~eq, "NotEqual is not Equal");
        Check(gt == ~le, "GreaterThan is not LessOrEqual");
        Check(ge == ~lt, "GreaterOrEqual is not LessThan");
        Check(le == (lt | eq), "LessOrEqual is LessThan or Equal");
        break;
      }
      case 2: {  // one-operand slots: convert, sign family, math functions
        const int wideSlots[] = {21, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 54, 56};
        const int wideSlot = wideSlots[pick % 13];
        const uint32_t source = (pick >> 4) % 4;
        const uint32_t result = in.ConsumeIntegral<uint8_t>() % 4;
        Operand a = TakeOperand(in, source);
        const uint32_t tw = NUMRT_TYPEWORD(source, 0, result);
        Twice(h, "one-operand slot", garbage, [&](uint64_t g) -> uint64_t {
          if (result >= kDouble) {
            uint64_t out = 0;
            h.Slot<NumrtUnaryWideFn>(wideSlot)(self, a.Word(g), tw, &out);
            return out;
          }
          return static_cast<uint32_t>(h.Slot<NumrtUnaryNarrowFn>(wideSlot + 1)(self, a.Word(g), tw));
        });
        break;
      }
      case 3: {  // rounding
        const uint32_t source = pick % 4;
        uint32_t result = (pick >> 2) % 4;
        // A Long operand is rounded only to a Long.
        if (source == kLong) result = kLong;
        Operand a = TakeOperand(in, source);
        const int32_t digits = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-4, 12)
                                                : in.ConsumeIntegral<int32_t>();
        const uint32_t tw = NUMRT_TYPEWORD(source, 0, result);
        // Large digit counts scale by 10 once per digit; keep the run short.
        if (digits > 400) break;
        Twice(h, "Round", garbage, [&](uint64_t g) -> uint64_t {
          if (result >= kDouble) {
            uint64_t out = 0;
            h.Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE)(self, a.Word(g), digits, tw, &out);
            return out;
          }
          return static_cast<uint32_t>(h.Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(self, a.Word(g), digits, tw));
        });
        break;
      }
      case 4: {  // Booleans
        const uint32_t source = pick % 4;
        Operand a = TakeOperand(in, source);
        const int32_t b = static_cast<int32_t>(Twice(h, "NumberToBoolean", garbage, [&](uint64_t g) -> uint64_t {
          return static_cast<uint32_t>(h.Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(
              self, a.Word(g), NUMRT_TYPEWORD(source, 0, (pick >> 2) % 4)));
        }).value);
        Check(IsBoolean(b), "NumberToBoolean is -1 or 0");
        const int32_t word = static_cast<int32_t>(a.bits);
        uint64_t out = 0;
        h.Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(
            self, word, NUMRT_TYPEWORD(kBoolean, 0, (pick >> 4) % 2 ? kCurrency : kDouble), &out);
        h.Slot<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(self, word);
        h.AfterCall("BooleanToNumber", kAllowed);
        break;
      }
      default: {  // the random generator
        if (pick % 4 == 0) {
          h.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(self, in.ConsumeIntegral<int32_t>());
        }
        const uint32_t bits = static_cast<uint32_t>(h.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(self));
        h.AfterCall("NextRandom", kAllowed);
        (void)bits;
        break;
      }
    }
    h.host().ClearErrors();
  }
  return 0;
}
