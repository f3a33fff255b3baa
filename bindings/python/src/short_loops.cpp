// The short loops: the common shapes of numeric elements (a plain slot over
// one layout into another, raise or coerce), instantiated per pair of
// layouts, with the operand word read straight from the input element and
// an 8-byte result stored straight into the output element.
#include "loop_support.h"

namespace numrt::python::arrays {

namespace {

// The slots and the plan's fields are fetched once before the loop, so a good element costs one
// slot call and one test of the error list. Both slot pairs are formed, but only the one chosen by
// round is called.
template <Kind In, Kind Out>
void UnaryShort(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  NumrtLibInstance* self = c.instance;
  const std::vector<int32_t>& errors = c.host->errors;
  const SlotPair<PairShape::kUnary> unary(self, p.slot);
  const SlotPair<PairShape::kRound> rounding(self, NUMRT_SLOT_ROUND_WIDE);
  const bool round = p.op == Op::kRound;
  const uint32_t tw = p.typeWord;
  const int32_t digits = p.digits;
  const char* in = args[0];
  char* out = args[1];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, in += steps[0], out += steps[1]) {
    NumrtOperandWord w;
    const bool ok = WordOf<In>(in, w);
    if (ok) [[likely]] {
      if (round) {
        rounding.Into<kWideKind<Out>>(out, tw, w, digits);
      } else {
        unary.Into<kWideKind<Out>>(out, tw, w);
      }
    } else {
      // Without an operand word no slot is called. The zero gives the element a defined value
      // before SettleAt learns from ok that the read failed.
      StoreZero<Out>(out);
    }
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  // Moves the count on for the next call on this context: with base 100 and n 50, elements 100 to
  // 149 are done and seen becomes 150.
  c.seen = base + n;
}

template <Kind A, Kind B, Kind Out>
void BinaryShort(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  NumrtLibInstance* self = c.instance;
  const std::vector<int32_t>& errors = c.host->errors;
  const SlotPair<PairShape::kBinary> binary(self, p.slot);
  const auto compare = NUMRT_SLOT(self, p.slot, NumrtCompareFn);
  const uint32_t tw = p.typeWord;
  const char* a = args[0];
  const char* b = args[1];
  char* out = args[2];
  const int64_t base = c.seen;
  for (Index i = 0; i < n; ++i, a += steps[0], b += steps[1], out += steps[2]) {
    NumrtOperandWord l, r;
    const bool ok = WordOf<A>(a, l) && WordOf<B>(b, r);
    if (ok) [[likely]] {
      // The slot may answer true with any nonzero word, such as the host's -1, while a NumPy bool
      // byte must be 0 or 1.
      if constexpr (Out == Kind::kBool) {
        *out = compare(self, l, r, tw) != 0 ? 1 : 0;
      } else {
        binary.Into<kWideKind<Out>>(out, tw, l, r);
      }
    } else {
      StoreZero<Out>(out);
    }
    if (!ok || !errors.empty()) [[unlikely]] {
      if (!SettleAt(c, base, i, out, ok)) return;
    }
  }
  c.seen = base + n;
}

}  // namespace

// Whether the plan has a short loop; runs it if so.
bool UnaryShortPath(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  // UnaryShort passes a Long's word on unconverted and writes no mask, so plans that need either
  // are declined here and NumericUnary runs its general loop.
  if ((p.op != Op::kUnary && p.op != Op::kRound) || p.longViaDouble ||
      c.policy == ErrorPolicy::kMask) {
    return false;
  }
  return WithKind(p.in[0], [&]<Kind In>() {
    WithNumberKind(p.out, [&]<Kind Out>() { UnaryShort<In, Out>(c, args, n, steps); });
  });
}

bool BinaryShortPath(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  if (c.policy == ErrorPolicy::kMask) return false;
  bool ran = false;
  WithNumberKind(p.in[0], [&]<Kind A>() {
    WithNumberKind(p.in[1], [&]<Kind B>() {
      // A comparison writes bool, so only its operand layouts are dispatched. ran stays false when
      // a layout has no match, and BinaryLoop then takes the general loop.
      if (p.op == Op::kCompare) {
        BinaryShort<A, B, Kind::kBool>(c, args, n, steps);
        ran = true;
      } else {
        ran = WithNumberKind(p.out, [&]<Kind Out>() { BinaryShort<A, B, Out>(c, args, n, steps); });
      }
    });
  });
  return ran;
}
}  // namespace numrt::python::arrays
