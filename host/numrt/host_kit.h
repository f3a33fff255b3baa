// The host kit: what every host of this tree (the command's expression
// engine, the Python extension, the npm package's wasm glue) does the same
// way around a slot call with the reference host.  Header-only, free of C++
// exceptions (the wasm glue is built without them, so that its slot calls
// stay direct), and not installed: an embedder writes its own host.
//
//   - LentText, LentDate: a text or a date lent to one call (an operand),
//     made from its characters or parts and released when the scope ends,
//     however the call ends.
//   - ReferenceHost::TakeText, ReferenceHost::TakeDate (reference_host.h):
//     a text or a date a slot handed over, read and released.
//   - SlotCall: one call of a wide/narrow pair of slots, the pair's function
//     types known from the wide slot's number (ShapeOf), the wide slot for
//     a Double or Currency result and the narrow one for a Long or Single,
//     the result delivered as its bits.  SlotPair resolves a pair once for a
//     loop of calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::refhost {

// A text lent to one call: created from the characters, released after.
class LentText {
 public:
  LentText(ReferenceHost& host, std::u16string_view text) : s_(host.NewString(text)) {}
  ~LentText() {
    if (s_ != nullptr) s_->methods->Release(s_);
  }
  LentText(const LentText&) = delete;
  LentText& operator=(const LentText&) = delete;
  NumrtHostString* get() const { return s_; }

 private:
  NumrtHostString* s_;
};

// A date lent to one call (no parts: the null date, which stays null).
class LentDate {
 public:
  LentDate(ReferenceHost& host, const std::optional<DateParts>& parts)
      : d_(parts ? host.NewDate(*parts) : nullptr) {}
  ~LentDate() {
    if (d_ != nullptr) d_->methods->Release(d_);
  }
  LentDate(const LentDate&) = delete;
  LentDate& operator=(const LentDate&) = delete;
  NumrtHostDate* get() const { return d_; }

 private:
  NumrtHostDate* d_;
};

// The shapes of the wide/narrow slot pairs: which function types a pair
// has.  (BooleanToNumber is a pair of another kind: its narrow slot takes no
// TypeWord and gives a Single only; its hosts call it themselves.)
enum class PairShape : uint8_t { kNone, kBinary, kUnary, kRound, kTextToNumber, kDateToNumber };

// The shape of the pair whose wide slot is the number; kNone for any other
// number (a narrow slot, a slot of one form).
constexpr PairShape ShapeOf(int wideSlot) {
  switch (wideSlot) {
    case NUMRT_SLOT_ADD_WIDE:
    case NUMRT_SLOT_SUBTRACT_WIDE:
    case NUMRT_SLOT_MULTIPLY_WIDE:
    case NUMRT_SLOT_DIVIDE_WIDE:
    case NUMRT_SLOT_INT_DIVIDE_WIDE:
    case NUMRT_SLOT_MODULO_WIDE:
    case NUMRT_SLOT_POWER_WIDE: return PairShape::kBinary;
    case NUMRT_SLOT_CONVERT_WIDE:
    case NUMRT_SLOT_ABSOLUTE_WIDE:
    case NUMRT_SLOT_NEGATE_WIDE:
    case NUMRT_SLOT_SIGN_WIDE:
    case NUMRT_SLOT_SINE_WIDE:
    case NUMRT_SLOT_COSINE_WIDE:
    case NUMRT_SLOT_TANGENT_WIDE:
    case NUMRT_SLOT_ARC_TANGENT_WIDE:
    case NUMRT_SLOT_NATURAL_LOG_WIDE:
    case NUMRT_SLOT_EXPONENTIAL_WIDE:
    case NUMRT_SLOT_SQUARE_ROOT_WIDE:
    case NUMRT_SLOT_TRUNCATE_WIDE:
    case NUMRT_SLOT_FLOOR_WIDE: return PairShape::kUnary;
    case NUMRT_SLOT_ROUND_WIDE: return PairShape::kRound;
    case NUMRT_SLOT_TEXT_TO_NUMBER_WIDE: return PairShape::kTextToNumber;
    case NUMRT_SLOT_DATE_TO_NUMBER_WIDE: return PairShape::kDateToNumber;
    default: return PairShape::kNone;
  }
}

template <PairShape S>
struct PairFunctions;
template <>
struct PairFunctions<PairShape::kBinary> {
  using Wide = NumrtBinaryWideFn;
  using Narrow = NumrtBinaryNarrowFn;
};
template <>
struct PairFunctions<PairShape::kUnary> {
  using Wide = NumrtUnaryWideFn;
  using Narrow = NumrtUnaryNarrowFn;
};
template <>
struct PairFunctions<PairShape::kRound> {
  using Wide = NumrtRoundWideFn;
  using Narrow = NumrtRoundNarrowFn;
};
template <>
struct PairFunctions<PairShape::kTextToNumber> {
  using Wide = NumrtTextToNumberWideFn;
  using Narrow = NumrtTextToNumberNarrowFn;
};
template <>
struct PairFunctions<PairShape::kDateToNumber> {
  using Wide = NumrtDateToNumberWideFn;
  using Narrow = NumrtDateToNumberNarrowFn;
};

// A pair of slots of an instance, resolved from its table once: the wide
// slot and the narrow one after it.  The operands come in the slots' order
// before the TypeWord (the number, and for Round the digits).
template <PairShape S>
class SlotPair {
 public:
  using Wide = typename PairFunctions<S>::Wide;
  using Narrow = typename PairFunctions<S>::Narrow;

  SlotPair(NumrtLibInstance* self, int wideSlot)
      : self_(self),
        wide_(NUMRT_SLOT(self, wideSlot, Wide)),
        narrow_(NUMRT_SLOT(self, wideSlot + 1, Narrow)) {}

  // The result's bits by the TypeWord's result type: a Double's or a
  // Currency's 8 bytes through the wide slot's out pointer, a Long's or a
  // Single's 32 bits, returned by the narrow slot, zero-extended.
  template <typename... Operands>
  uint64_t operator()(uint32_t typeWord, Operands... operands) const {
    const uint32_t result = NUMRT_TYPEWORD_RESULT(typeWord);
    if (result == NUMRT_TYPE_DOUBLE || result == NUMRT_TYPE_CURRENCY) {
      uint64_t out = 0;
      wide_(self_, operands..., typeWord, &out);
      return out;
    }
    return static_cast<uint32_t>(narrow_(self_, operands..., typeWord));
  }

  // The result straight into an element: 8 bytes through the wide slot, or
  // the narrow slot's 4 (the width fixed by the caller's result layout).
  template <bool kWide, typename... Operands>
  void Into(void* out, uint32_t typeWord, Operands... operands) const {
    if constexpr (kWide) {
      wide_(self_, operands..., typeWord, out);
    } else {
      const int32_t r = narrow_(self_, operands..., typeWord);
      std::memcpy(out, &r, sizeof r);
    }
  }

 private:
  NumrtLibInstance* self_;
  Wide wide_;
  Narrow narrow_;
};

// One call of a pair whose wide slot is known here: its shape from the
// number.
template <int kWideSlot, typename... Operands>
uint64_t SlotCall(NumrtLibInstance* self, uint32_t typeWord, Operands... operands) {
  static_assert(ShapeOf(kWideSlot) != PairShape::kNone, "not the wide slot of a pair");
  return SlotPair<ShapeOf(kWideSlot)>(self, kWideSlot)(typeWord, operands...);
}

// One call of a pair chosen at run time among the pairs of one shape (the
// operators, the one-operand functions).
template <PairShape S, typename... Operands>
uint64_t SlotCall(NumrtLibInstance* self, int wideSlot, uint32_t typeWord, Operands... operands) {
  return SlotPair<S>(self, wideSlot)(typeWord, operands...);
}

}  // namespace numrt::refhost
