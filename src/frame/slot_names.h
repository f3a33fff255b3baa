// The slots by number and name: one table, in slot order, for everything
// that shows or looks up a slot (the numrt command's traces and messages,
// the Python docstrings, the tests).  A slot's name is its operation's name
// with "Wide" or "Narrow" where the operation comes as a pair of slots
// ("AddWide", "AddNarrow"), the operation's name alone where it has one slot
// ("Equal", "RenderNumber").  Only the public header's numbers and plain
// constexpr data (no std::string: this is a header of the library's tree),
// so that a host-side program may include it; the library itself never
// needs a name.
#pragma once

#include <cstdint>
#include <string_view>

#include <numrt/numrt.h>

namespace numrt {

enum class SlotForm : uint8_t { kOnly, kWide, kNarrow };

struct SlotEntry {
  int slot;
  std::string_view operation;
  SlotForm form;
};

// clang-format off
inline constexpr SlotEntry kSlotTable[NUMRT_SLOT_COUNT] = {
    {NUMRT_SLOT_DESTROY, "Destroy", SlotForm::kOnly},
    {NUMRT_SLOT_ADD_WIDE, "Add", SlotForm::kWide},
    {NUMRT_SLOT_ADD_NARROW, "Add", SlotForm::kNarrow},
    {NUMRT_SLOT_SUBTRACT_WIDE, "Subtract", SlotForm::kWide},
    {NUMRT_SLOT_SUBTRACT_NARROW, "Subtract", SlotForm::kNarrow},
    {NUMRT_SLOT_MULTIPLY_WIDE, "Multiply", SlotForm::kWide},
    {NUMRT_SLOT_MULTIPLY_NARROW, "Multiply", SlotForm::kNarrow},
    {NUMRT_SLOT_DIVIDE_WIDE, "Divide", SlotForm::kWide},
    {NUMRT_SLOT_DIVIDE_NARROW, "Divide", SlotForm::kNarrow},
    {NUMRT_SLOT_INT_DIVIDE_WIDE, "IntDivide", SlotForm::kWide},
    {NUMRT_SLOT_INT_DIVIDE_NARROW, "IntDivide", SlotForm::kNarrow},
    {NUMRT_SLOT_MODULO_WIDE, "Modulo", SlotForm::kWide},
    {NUMRT_SLOT_MODULO_NARROW, "Modulo", SlotForm::kNarrow},
    {NUMRT_SLOT_POWER_WIDE, "Power", SlotForm::kWide},
    {NUMRT_SLOT_POWER_NARROW, "Power", SlotForm::kNarrow},
    {NUMRT_SLOT_EQUAL, "Equal", SlotForm::kOnly},
    {NUMRT_SLOT_NOT_EQUAL, "NotEqual", SlotForm::kOnly},
    {NUMRT_SLOT_LESS_THAN, "LessThan", SlotForm::kOnly},
    {NUMRT_SLOT_LESS_OR_EQUAL, "LessOrEqual", SlotForm::kOnly},
    {NUMRT_SLOT_GREATER_THAN, "GreaterThan", SlotForm::kOnly},
    {NUMRT_SLOT_GREATER_OR_EQUAL, "GreaterOrEqual", SlotForm::kOnly},
    {NUMRT_SLOT_CONVERT_WIDE, "Convert", SlotForm::kWide},
    {NUMRT_SLOT_CONVERT_NARROW, "Convert", SlotForm::kNarrow},
    {NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, "TextToNumber", SlotForm::kWide},
    {NUMRT_SLOT_TEXT_TO_NUMBER_NARROW, "TextToNumber", SlotForm::kNarrow},
    {NUMRT_SLOT_NUMBER_TO_TEXT, "NumberToText", SlotForm::kOnly},
    {NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE, "BooleanToNumber", SlotForm::kWide},
    {NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW, "BooleanToNumber", SlotForm::kNarrow},
    {NUMRT_SLOT_DATE_TO_NUMBER_WIDE, "DateToNumber", SlotForm::kWide},
    {NUMRT_SLOT_DATE_TO_NUMBER_NARROW, "DateToNumber", SlotForm::kNarrow},
    {NUMRT_SLOT_NUMBER_TO_DATE, "NumberToDate", SlotForm::kOnly},
    {NUMRT_SLOT_ABSOLUTE_WIDE, "Absolute", SlotForm::kWide},
    {NUMRT_SLOT_ABSOLUTE_NARROW, "Absolute", SlotForm::kNarrow},
    {NUMRT_SLOT_NEGATE_WIDE, "Negate", SlotForm::kWide},
    {NUMRT_SLOT_NEGATE_NARROW, "Negate", SlotForm::kNarrow},
    {NUMRT_SLOT_SIGN_WIDE, "Sign", SlotForm::kWide},
    {NUMRT_SLOT_SIGN_NARROW, "Sign", SlotForm::kNarrow},
    {NUMRT_SLOT_SINE_WIDE, "Sine", SlotForm::kWide},
    {NUMRT_SLOT_SINE_NARROW, "Sine", SlotForm::kNarrow},
    {NUMRT_SLOT_COSINE_WIDE, "Cosine", SlotForm::kWide},
    {NUMRT_SLOT_COSINE_NARROW, "Cosine", SlotForm::kNarrow},
    {NUMRT_SLOT_TANGENT_WIDE, "Tangent", SlotForm::kWide},
    {NUMRT_SLOT_TANGENT_NARROW, "Tangent", SlotForm::kNarrow},
    {NUMRT_SLOT_ARC_TANGENT_WIDE, "ArcTangent", SlotForm::kWide},
    {NUMRT_SLOT_ARC_TANGENT_NARROW, "ArcTangent", SlotForm::kNarrow},
    {NUMRT_SLOT_NATURAL_LOG_WIDE, "NaturalLog", SlotForm::kWide},
    {NUMRT_SLOT_NATURAL_LOG_NARROW, "NaturalLog", SlotForm::kNarrow},
    {NUMRT_SLOT_EXPONENTIAL_WIDE, "Exponential", SlotForm::kWide},
    {NUMRT_SLOT_EXPONENTIAL_NARROW, "Exponential", SlotForm::kNarrow},
    {NUMRT_SLOT_SQUARE_ROOT_WIDE, "SquareRoot", SlotForm::kWide},
    {NUMRT_SLOT_SQUARE_ROOT_NARROW, "SquareRoot", SlotForm::kNarrow},
    {NUMRT_SLOT_NEXT_RANDOM, "NextRandom", SlotForm::kOnly},
    {NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK, "SeedRandomFromClock", SlotForm::kOnly},
    {NUMRT_SLOT_SEED_RANDOM, "SeedRandom", SlotForm::kOnly},
    {NUMRT_SLOT_TRUNCATE_WIDE, "Truncate", SlotForm::kWide},
    {NUMRT_SLOT_TRUNCATE_NARROW, "Truncate", SlotForm::kNarrow},
    {NUMRT_SLOT_FLOOR_WIDE, "Floor", SlotForm::kWide},
    {NUMRT_SLOT_FLOOR_NARROW, "Floor", SlotForm::kNarrow},
    {NUMRT_SLOT_ROUND_WIDE, "Round", SlotForm::kWide},
    {NUMRT_SLOT_ROUND_NARROW, "Round", SlotForm::kNarrow},
    {NUMRT_SLOT_RENDER_CURRENCY, "RenderCurrency", SlotForm::kOnly},
    {NUMRT_SLOT_RENDER_PERCENT, "RenderPercent", SlotForm::kOnly},
    {NUMRT_SLOT_NUMBER_TO_BOOLEAN, "NumberToBoolean", SlotForm::kOnly},
    {NUMRT_SLOT_RENDER_NUMBER, "RenderNumber", SlotForm::kOnly},
    {NUMRT_SLOT_TEXT_IS_NUMBER, "TextIsNumber", SlotForm::kOnly},
    {NUMRT_SLOT_ADD_TO_DATE, "AddToDate", SlotForm::kOnly},
    {NUMRT_SLOT_SUBTRACT_FROM_DATE, "SubtractFromDate", SlotForm::kOnly},
    {NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, "DoubleDecliningBalance", SlotForm::kOnly},
    {NUMRT_SLOT_FUTURE_VALUE, "FutureValue", SlotForm::kOnly},
    {NUMRT_SLOT_INTEREST_PAYMENT, "InterestPayment", SlotForm::kOnly},
    {NUMRT_SLOT_INTERNAL_RATE_OF_RETURN, "InternalRateOfReturn", SlotForm::kOnly},
    {NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN, "ModifiedInternalRateOfReturn", SlotForm::kOnly},
    {NUMRT_SLOT_PERIOD_COUNT, "PeriodCount", SlotForm::kOnly},
    {NUMRT_SLOT_NET_PRESENT_VALUE, "NetPresentValue", SlotForm::kOnly},
    {NUMRT_SLOT_PAYMENT, "Payment", SlotForm::kOnly},
    {NUMRT_SLOT_PRINCIPAL_PAYMENT, "PrincipalPayment", SlotForm::kOnly},
    {NUMRT_SLOT_PRESENT_VALUE, "PresentValue", SlotForm::kOnly},
    {NUMRT_SLOT_RATE_PER_PERIOD, "RatePerPeriod", SlotForm::kOnly},
    {NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, "StraightLineDepreciation", SlotForm::kOnly},
    {NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, "SumOfYearsDepreciation", SlotForm::kOnly},
    {NUMRT_SLOT_IS_DIGIT_OF_BASE, "IsDigitOfBase", SlotForm::kOnly},
};
// clang-format on

constexpr bool SlotTableInOrder() {
  for (int i = 0; i < NUMRT_SLOT_COUNT; ++i) {
    if (kSlotTable[i].slot != i) return false;
  }
  return true;
}
static_assert(SlotTableInOrder(), "kSlotTable: entry i must be slot i");

// A wide slot is followed by the narrow slot of the same operation, and a
// narrow one follows its wide slot.
constexpr bool SlotPairsAdjacent() {
  for (int i = 0; i < NUMRT_SLOT_COUNT; ++i) {
    const SlotEntry& e = kSlotTable[i];
    if (e.form == SlotForm::kWide &&
        (i + 1 >= NUMRT_SLOT_COUNT || kSlotTable[i + 1].form != SlotForm::kNarrow ||
         kSlotTable[i + 1].operation != e.operation)) {
      return false;
    }
    if (e.form == SlotForm::kNarrow && (i == 0 || kSlotTable[i - 1].form != SlotForm::kWide)) {
      return false;
    }
  }
  return true;
}
static_assert(SlotPairsAdjacent(), "kSlotTable: a wide slot and its narrow slot go together");

constexpr bool IsSlot(int slot) { return slot >= 0 && slot < NUMRT_SLOT_COUNT; }

// The operation a slot belongs to ("Add" for slots 1 and 2); empty for a
// number that is no slot.
constexpr std::string_view SlotOperation(int slot) {
  return IsSlot(slot) ? kSlotTable[slot].operation : std::string_view();
}

// What follows the operation in the slot's name: "Wide", "Narrow", or
// nothing for an operation of one slot.  A slot's name is
// SlotOperation(slot) then SlotFormSuffix(slot): "AddWide", "Equal".
constexpr std::string_view SlotFormSuffix(int slot) {
  if (!IsSlot(slot)) return {};
  switch (kSlotTable[slot].form) {
    case SlotForm::kWide: return "Wide";
    case SlotForm::kNarrow: return "Narrow";
    case SlotForm::kOnly: break;
  }
  return {};
}

// The operation's first slot: the wide slot of a pair (given either of its
// slots), the slot itself for an operation of one slot, -1 for a number
// that is no slot.  The pair's narrow slot is one further.
constexpr int FirstSlotOf(int slot) {
  if (!IsSlot(slot)) return -1;
  return kSlotTable[slot].form == SlotForm::kNarrow ? slot - 1 : slot;
}
constexpr bool IsSlotPair(int slot) {
  return IsSlot(slot) && kSlotTable[slot].form != SlotForm::kOnly;
}

// The arguments of each slot after the instance, one letter an argument in
// the order of the slot's function type (include/numrt/numrt.h), for the
// programs that call any slot from data (the recorder and the replay of a
// recording):
//   L  the left (or only) operand word, read by the TypeWord's left field
//   R  the right operand word, read by its right field
//   T  the TypeWord
//   i  a 32-bit integer (a count of digits, a flag, a seed, a Boolean, a
//      character, a base)
//   s  a text operand (NumrtHostString*)
//   d  a date operand (NumrtHostDate*)
//   p  a pointer to a Double amount
//   a  a cash-flow array (a pointer to its first Double)
//   W  the 8-byte result location
//   X  the text result location (NumrtHostString**)
//   Y  the date result location (NumrtHostDate**)
//   Z  SubtractFromDate's result location: a date, or a Double when the
//      right operand is a date
// clang-format off
inline constexpr std::string_view kSlotArguments[NUMRT_SLOT_COUNT] = {
    "",                                                   // 0 Destroy
    "LRTW", "LRT", "LRTW", "LRT", "LRTW", "LRT", "LRTW", "LRT",  // 1-8
    "LRTW", "LRT", "LRTW", "LRT", "LRTW", "LRT",                 // 9-14
    "LRT", "LRT", "LRT", "LRT", "LRT", "LRT",                    // 15-20
    "LTW", "LT",                                                 // 21, 22
    "sTW", "sT", "LTX", "iTW", "i", "dTW", "dT", "LTY",          // 23-30
    "LTW", "LT", "LTW", "LT", "LTW", "LT", "LTW", "LT",          // 31-38
    "LTW", "LT", "LTW", "LT", "LTW", "LT", "LTW", "LT",          // 39-46
    "LTW", "LT", "LTW", "LT",                                    // 47-50
    "", "", "i",                                                 // 51-53
    "LTW", "LT", "LTW", "LT", "LiTW", "LiT",                     // 54-59
    "LiiiiTX", "LiiiiTX", "LT", "LiiiiTX", "s",                  // 60-64
    "LRTY", "dRTZ",                                              // 65, 66
    "pppppW", "ppppiW", "pppppiW", "apW", "appW", "ppppiW",      // 67-72
    "paW", "ppppiW", "pppppiW", "ppppiW", "ppppipW", "pppW",     // 73-78
    "ppppW", "ii",                                               // 79, 80
};
// clang-format on

// Whether what a slot returns is its result (narrow, Boolean, text, date
// and generator slots) rather than nothing meaningful (the wide slots,
// which deliver through their location, and Destroy, which hands back the
// host's own status of Free).
constexpr bool SlotReturnsResult(int slot) {
  if (!IsSlot(slot) || slot == NUMRT_SLOT_DESTROY) return false;
  const std::string_view a = kSlotArguments[slot];
  return a.empty() || a.back() != 'W';
}

}  // namespace numrt
