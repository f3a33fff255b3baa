// The engine's inner loops: one slot call per element, straight from and
// into the arrays' memory, on the instance of the current loop.  The loop
// shape (which slot, which TypeWord, which layouts) comes from the Plan the
// Runtime method built; the numeric loops touch no Python object, so NumPy
// runs them without the interpreter lock.
#include "loop_support.h"

namespace numrt::python::arrays {

// NumPy hands an inner loop only pointers, counts and strides, so the context travels through this
// pointer. It is returned by reference for the caller to set, and being per thread, it keeps loops
// on different threads apart.
LoopContext*& CurrentLoop() {
  static thread_local LoopContext* current = nullptr;
  return current;
}

// Ends element handling: the element's errors by the policy.  False stops
// the loop (raise).
bool Settle(LoopContext& c, char* out, char* mask) {
  std::vector<int32_t>& errors = c.host->errors;
  const int32_t first = errors.empty() ? 0 : errors.front();
  if (first != 0) {
    switch (c.policy) {
      case ErrorPolicy::kRaise:
        // The list is copied before it is cleared, and the position and output address are kept
        // with it, so that the failure can be reported after the loop has ended.
        c.failedErrors = errors;
        c.failedSeen = c.seen;
        c.failedOut = out;
        c.stopped = true;
        errors.clear();
        return false;
      case ErrorPolicy::kCoerce: WriteMissing(c.plan.out, out); break;
      // The output keeps whatever the loop wrote; the error number goes to the mask below.
      case ErrorPolicy::kMask: break;
    }
    // Without this the next element would be blamed for this one's errors.
    errors.clear();
  }
  // Written for good elements too, as 0. If an element noted errors 6 and 13, the mask holds 6,
  // the first.
  if (mask != nullptr) Store<int32_t>(mask, first);
  return true;
}

namespace {

void NumericUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  if (UnaryShortPath(c, args, n, steps)) return;
  const Plan& p = c.plan;
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  const auto read = [&](char* in, Number& x) {
    if (!Read(p.in[0], in, x, host)) return false;
    // Done inside read, so that each operation below gets the converted operand, whose type then
    // matches the Double the plan expects.
    if (p.longViaDouble && x.type == kLong) x = s.ToDouble(x);
    return true;
  };
  switch (p.op) {
    case Op::kCopy:
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        Write(p.out, out, read(in[0], x) ? x : Number{p.result, 0});
        return true;
      });
      break;
    case Op::kUnary:
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        Write(p.out, out, read(in[0], x) ? s.Unary(p.slot, x, p.typeWord) : Number{p.result, 0});
        return true;
      });
      break;
    case Op::kRound: {
      const SlotPair<PairShape::kRound> round(c.instance, NUMRT_SLOT_ROUND_WIDE);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        // y starts as a zero of the result type, so a failed read still writes a defined value. x
        // must outlive the slot call, because Word gives the address of its bits for an 8-byte
        // type.
        Number x, y{p.result, 0};
        if (read(in[0], x)) y.bits = round(p.typeWord, x.Word(), p.digits);
        Write(p.out, out, y);
        return true;
      });
      break;
    }
    case Op::kToBoolean: {
      const auto f = s.Get<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        *out = read(in[0], x) && f(c.instance, x.Word(), p.typeWord) != 0 ? 1 : 0;
        return true;
      });
      break;
    }
    case Op::kFromBoolean: {
      const auto wide = s.Get<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE);
      const auto narrow = s.Get<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x, y{p.result, 0};
        if (read(in[0], x)) {
          // A Single comes back by value in 32 bits, other results through the address of y.bits.
          // The cast keeps the upper half clear: 0xBF800000 is not sign-extended.
          if (p.result == kSingle) {
            y.bits = static_cast<uint32_t>(narrow(c.instance, x.Long()));
          } else {
            wide(c.instance, x.Long(), p.typeWord, &y.bits);
          }
        }
        Write(p.out, out, y);
        return true;
      });
      break;
    }
    default: break;
  }
}

}  // namespace

void UnaryLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  // NumPy may call the loop several times for one operation. After an element has raised, the
  // remaining calls do nothing, so the recorded failure stays the first.
  if (c == nullptr || c->stopped) return;
  switch (c->plan.op) {
    case Op::kNumberToText:
    case Op::kRender:
    case Op::kParse:
    case Op::kTextIsNumber: TextUnary(*c, args, dims[0], steps); break;
    case Op::kDateToNumber:
    case Op::kNumberToDate: DateUnary(*c, args, dims[0], steps); break;
    default: NumericUnary(*c, args, dims[0], steps); break;
  }
}

void BinaryLoop(char** args, const Index* dims, const Index* steps, void*) {
  LoopContext* c = CurrentLoop();
  if (c == nullptr || c->stopped) return;
  // Must precede BinaryShortPath, which tells only comparisons apart and would run a date
  // operation as a plain binary slot if the layouts matched.
  if (c->plan.op == Op::kAddToDate || c->plan.op == Op::kSubtractFromDate) {
    DateArithmetic(*c, args, dims[0], steps);
    return;
  }
  if (BinaryShortPath(*c, args, dims[0], steps)) return;
  const Plan& p = c->plan;
  const Slots s(c->instance);
  refhost::ReferenceHost& host = *c->host;
  NumrtLibInstance* self = c->instance;
  if (p.op == Op::kCompare) {
    const auto f = s.Get<NumrtCompareFn>(p.slot);
    Run<2>(*c, args, dims[0], steps, [&](char** in, char* out) {
      Number l, r;
      // The right operand is not read when the left one fails, so the errors noted are those of
      // the left alone and the result is 0.
      const bool ok = Read(p.in[0], in[0], l, host) && Read(p.in[1], in[1], r, host);
      *out = ok && f(self, l.Word(), r.Word(), p.typeWord) != 0 ? 1 : 0;
      return true;
    });
    return;
  }
  // Reached when the short path declined, for example under the mask policy, so operands go
  // through Read and Write by their run-time layouts.
  const SlotPair<PairShape::kBinary> binary(self, p.slot);
  Run<2>(*c, args, dims[0], steps, [&](char** in, char* out) {
    Number l, r, y{p.result, 0};
    if (Read(p.in[0], in[0], l, host) && Read(p.in[1], in[1], r, host)) {
      y.bits = binary(p.typeWord, l.Word(), r.Word());
    }
    Write(p.out, out, y);
    return true;
  });
}

}  // namespace numrt::python::arrays
