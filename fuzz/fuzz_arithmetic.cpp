// Random operands and every permitted TypeWord through the operators and
// power (1-14), the comparisons (15-20), the conversions (21, 22, 26, 27,
// 62), rounding (58, 59), the sign slots and the math functions (31-50,
// 54-57) and the random generator (51, 53).  Invariants: Boolean results
// are -1 or 0; comparisons agree with each other; the upper half of a
// 32-bit operand word is never read; only errors 5, 6 and 11 are raised; no
// host object is touched.  Values: an operator's narrow slot gives the
// conversion of its wide slot's Double result; Single and Double operators
// on operands of their own type give the one IEEE operation (0 and error 6
// for an infinite or NaN result, 0 and error 11 for a zero divisor); Currency
// sums, differences and products are those of an exact 128-bit reference,
// the product rounded half to even at the fourth decimal.
#include "arith/exact_reference.h"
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

// Calls an operator's wide slot (Double or Currency result) or narrow slot
// (Long or Single result) and returns the result bits.
uint64_t CallOperator(Harness& h, int op, Operand& a, Operand& b, uint32_t tw) {
  const int wideSlot = NUMRT_SLOT_ADD_WIDE + 2 * op;
  if ((tw & 0xFFu) >= kDouble) {
    uint64_t out = 0;
    h.Slot<NumrtBinaryWideFn>(wideSlot)(h.self(), a.Word(), b.Word(), tw, &out);
    return out;
  }
  return static_cast<uint32_t>(
      h.Slot<NumrtBinaryNarrowFn>(wideSlot + 1)(h.self(), a.Word(), b.Word(), tw));
}

std::string Hex(uint64_t a, uint64_t b, uint64_t got, uint64_t want) {
  char text[96];
  std::snprintf(text, sizeof text, "%llx, %llx: got %llx, want %llx",
                static_cast<unsigned long long>(a), static_cast<unsigned long long>(b),
                static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
  return text;
}

// The narrow result is the wide Double result converted by slot 22, with
// the same errors, for every operator whose operands are not Currency
// (their working type is then Long, Single or Double, which a Double holds
// exactly).
void WidthsAgree(Harness& h, int op, Operand& a, Operand& b, uint32_t narrowType) {
  auto* self = h.self();
  const uint32_t left = a.type, right = b.type;
  const uint64_t wide = CallOperator(h, op, a, b, NUMRT_TYPEWORD(left, right, kDouble));
  const std::vector<int32_t> wideErrors = h.host().errors;
  h.AfterCall("operator wide", kAllowed);
  h.host().ClearErrors();
  const uint64_t narrow = CallOperator(h, op, a, b, NUMRT_TYPEWORD(left, right, narrowType));
  const std::vector<int32_t> narrowErrors = h.host().errors;
  h.AfterCall("operator narrow", kAllowed);
  h.host().ClearErrors();
  uint64_t wideValue = wide;
  const uint32_t converted = static_cast<uint32_t>(h.Slot<NumrtUnaryNarrowFn>(
      NUMRT_SLOT_CONVERT_NARROW)(self, reinterpret_cast<NumrtOperandWord>(&wideValue),
                                 NUMRT_TYPEWORD(kDouble, 0, narrowType)));
  const bool convertedCleanly = h.host().errors.empty();
  h.AfterCall("ConvertNarrow", kAllowed);
  h.host().ClearErrors();
  if (!convertedCleanly || (wideErrors.size() == 1 && wideErrors[0] == 5)) return;
  Check(narrowErrors == wideErrors, "narrow and wide slots raise the same errors");
  Check(narrow == converted, "the narrow slot gives the wide result converted",
        "slot " + std::to_string(NUMRT_SLOT_ADD_WIDE + 2 * op + 1) + " " +
            Hex(a.bits, b.bits, narrow, converted));
}

template <typename T>
T Apply(int op, T a, T b) {
  switch (op) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    default: return a / b;
  }
}

// Add, Subtract, Multiply and Divide of two operands of one floating type,
// the result in that type.
template <typename T, typename Bits>
void FloatingSteps(Harness& h, int op, Operand& a, Operand& b) {
  const T x = std::bit_cast<T>(static_cast<Bits>(a.bits));
  const T y = std::bit_cast<T>(static_cast<Bits>(b.bits));
  T want = 0;
  std::vector<int32_t> wantErrors;
  if (op == 3 && y == 0) {
    wantErrors.push_back(11);
  } else {
    want = Apply(op, x, y);
    if (!(want - want == 0)) {  // infinite or NaN
      want = 0;
      wantErrors.push_back(6);
    }
  }
  const uint64_t got = CallOperator(h, op, a, b, NUMRT_TYPEWORD(a.type, a.type, a.type));
  Check(h.host().errors == wantErrors, "a floating operator raises what its step says",
        Hex(a.bits, b.bits, got, std::bit_cast<Bits>(want)));
  Check(got == std::bit_cast<Bits>(want), "a floating operator is its one IEEE operation",
        "slot " + std::to_string(NUMRT_SLOT_ADD_WIDE + 2 * op + (a.type == kSingle)) + " " +
            Hex(a.bits, b.bits, got, std::bit_cast<Bits>(want)));
  h.AfterCall("floating operator", kAllowed);
  h.host().ClearErrors();
}

using numrt::Int128;
using numrt::testing::ReferenceDivide;
using numrt::testing::ReferenceProduct;
using numrt::testing::ReferenceSum;

Int128 Widen(int64_t v) { return Int128{v < 0 ? -1 : 0, static_cast<uint64_t>(v)}; }
bool Fits(const Int128& v) { return v.high == (static_cast<int64_t>(v.low) < 0 ? -1 : 0); }

// A Currency operand: raw bits, a short decimal (whose products end in
// ties of half a unit often), or a magnitude of any size (products near the
// range limits).
Operand TakeCurrency(FuzzedDataProvider& in) {
  Operand op;
  op.type = kCurrency;
  const uint8_t shape = in.ConsumeIntegral<uint8_t>();
  int64_t v = 0;
  switch (shape % 3) {
    case 0: v = static_cast<int64_t>(in.ConsumeIntegral<uint64_t>()); break;
    case 1:
      v = in.ConsumeIntegral<int16_t>();
      for (int k = (shape >> 2) % 12; k > 0; --k) v *= 10;
      break;
    default:
      v = static_cast<int64_t>(in.ConsumeIntegral<uint64_t>() >> ((shape >> 2) % 64));
      if ((shape & 0x80) != 0) v = static_cast<int64_t>(0 - static_cast<uint64_t>(v));
      break;
  }
  op.bits = static_cast<uint64_t>(v);
  return op;
}

// Currency Add, Subtract and Multiply against the exact reference.
void CurrencySteps(Harness& h, int op, Operand& a, Operand& b) {
  const int64_t x = static_cast<int64_t>(a.bits), y = static_cast<int64_t>(b.bits);
  Int128 exact;
  if (op == 2) {
    const Int128 product = ReferenceProduct(x, y);
    Int128 q, r;
    ReferenceDivide(product, Widen(10000), &q, &r);
    const int64_t rest = static_cast<int64_t>(r.low);  // |rest| < 10000
    const int64_t magnitude = rest < 0 ? -rest : rest;
    if (magnitude > 5000 || (magnitude == 5000 && (q.low & 1u) != 0)) {
      q = ReferenceSum(q, Widen(product.high < 0 ? -1 : 1));
    }
    exact = q;
  } else {
    // x - y as x + (-y) in 128 bits: -INT64_MIN is exact there.
    const Int128 wy = Widen(y);
    const Int128 negated = ReferenceSum(
        Int128{static_cast<int64_t>(~static_cast<uint64_t>(wy.high)), ~wy.low}, Widen(1));
    exact = ReferenceSum(Widen(x), op == 0 ? wy : negated);
  }
  const uint64_t want = Fits(exact) ? exact.low : 0;
  const std::vector<int32_t> wantErrors =
      Fits(exact) ? std::vector<int32_t>{} : std::vector<int32_t>{6};
  const uint64_t got = CallOperator(h, op, a, b, NUMRT_TYPEWORD(kCurrency, kCurrency, kCurrency));
  Check(h.host().errors == wantErrors, "Currency arithmetic raises 6 exactly outside the range",
        Hex(a.bits, b.bits, got, want));
  Check(got == want, "Currency arithmetic is exact",
        "op " + std::to_string(op) + " " + Hex(a.bits, b.bits, got, want));
  h.AfterCall("Currency operator", kAllowed);
  h.host().ClearErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in);
  auto* self = h.self();

  while (in.remaining_bytes() > 0) {
    const uint8_t family = in.ConsumeIntegral<uint8_t>() % 8;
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
          return static_cast<uint32_t>(
              h.Slot<NumrtBinaryNarrowFn>(wideSlot + 1)(self, a.Word(g), b.Word(g), tw));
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
            return static_cast<uint32_t>(
                h.Slot<NumrtCompareFn>(NUMRT_SLOT_EQUAL + i)(self, a.Word(g), b.Word(g), tw));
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
          return static_cast<uint32_t>(
              h.Slot<NumrtUnaryNarrowFn>(wideSlot + 1)(self, a.Word(g), tw));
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
          return static_cast<uint32_t>(
              h.Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(self, a.Word(g), digits, tw));
        });
        break;
      }
      case 4: {  // Booleans
        const uint32_t source = pick % 4;
        Operand a = TakeOperand(in, source);
        const int32_t b = static_cast<int32_t>(
            Twice(h, "NumberToBoolean", garbage, [&](uint64_t g) -> uint64_t {
              return static_cast<uint32_t>(
                  h.Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(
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
      case 6: {  // wide and narrow slots of an operator agree
        const int op = pick % 7;
        const uint32_t left = (pick >> 3) % 3, right = (pick >> 5) % 3;
        if (op < 3 && left == kLong && right == kLong) break;
        Operand a = TakeOperand(in, left), b = TakeOperand(in, right);
        WidthsAgree(h, op, a, b, (garbage & 1u) != 0 ? kSingle : kLong);
        break;
      }
      case 7: {  // the operators against their steps
        const uint32_t types[] = {kSingle, kDouble, kCurrency};
        const uint32_t type = types[(pick >> 2) % 3];
        Operand a = type == kCurrency ? TakeCurrency(in) : TakeOperand(in, type);
        Operand b = type == kCurrency ? TakeCurrency(in) : TakeOperand(in, type);
        if (type == kSingle) FloatingSteps<float, uint32_t>(h, pick % 4, a, b);
        if (type == kDouble) FloatingSteps<double, uint64_t>(h, pick % 4, a, b);
        if (type == kCurrency) CurrencySteps(h, pick % 3, a, b);
        break;
      }
      default: {  // the random generator
        if (pick % 4 == 0) {
          h.Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(self, in.ConsumeIntegral<int32_t>());
        }
        const uint32_t bits =
            static_cast<uint32_t>(h.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(self));
        h.AfterCall("NextRandom", kAllowed);
        (void)bits;
        break;
      }
    }
    h.host().ClearErrors();
  }
  return 0;
}
