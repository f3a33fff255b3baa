// A fixture for the formatting tests: calls a formatting slot (or the
// engine) the way a host does, takes the result text, checks that it is the
// only host text the call left behind and releases it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/number_formatting.h"
#include "frame/slot_names.h"
#include "numrt/numrt.h"
#include "support/slot_test.h"

namespace numrt::testing {

inline constexpr int kRenderNumber = NUMRT_SLOT_RENDER_NUMBER;
inline constexpr int kRenderCurrency = NUMRT_SLOT_RENDER_CURRENCY;
inline constexpr int kRenderPercent = NUMRT_SLOT_RENDER_PERCENT;
inline constexpr int kFormattingSlots[] = {kRenderNumber, kRenderCurrency, kRenderPercent};

inline constexpr uint32_t kLongType = NUMRT_TYPE_LONG;
inline constexpr uint32_t kSingleType = NUMRT_TYPE_SINGLE;
inline constexpr uint32_t kDoubleType = NUMRT_TYPE_DOUBLE;
inline constexpr uint32_t kCurrencyType = NUMRT_TYPE_CURRENCY;

// The operand type goes in the left field; the result field is not read,
// so it carries a value no numeric slot would accept.
inline uint32_t FormatTypeWord(uint32_t type) { return MakeTypeWord(type, 0, 0x08u); }

class FormatTest : public SlotTest {
 protected:
  static constexpr int32_t kDefaultDigits = -1;  // the slot's own decimal count

  int32_t LiveStrings() const { return host_.LiveObjects(refhost::ObjectKind::kString); }

  // A slot call as a host makes it.  The result must be a new text with one
  // reference; every other text the call obtained must be released.
  std::string Render(int slot, NumrtOperandWord operand, uint32_t type,
                     int32_t decimals = kDefaultDigits, int32_t leadingZero = NUMRT_FLAG_DEFAULT,
                     int32_t parentheses = NUMRT_FLAG_DEFAULT,
                     int32_t grouping = NUMRT_FLAG_DEFAULT) {
    const int32_t before = LiveStrings();
    NumrtHostString* text = nullptr;
    Slot<NumrtRenderFn>(slot)(inst(), operand, decimals, leadingZero, parentheses, grouping,
                              FormatTypeWord(type), &text);
    EXPECT_TRUE(host_.errors.empty()) << SlotOperation(slot) << " raised " << host_.errors.front();
    return Take(text, before);
  }

  // The engine called directly.
  std::string Engine(NumrtOperandWord operand, uint32_t type, int32_t decimals,
                     int32_t leadingZero = -1, int32_t grouping = -1, int32_t percent = 0) {
    const int32_t before = LiveStrings();
    HostString* text = nullptr;
    EXPECT_TRUE(BuildNumberText(inst(), operand, decimals, leadingZero, grouping, percent,
                                FormatTypeWord(type), &text));
    EXPECT_TRUE(host_.errors.empty()) << "raised " << host_.errors.front();
    return Take(text, before);
  }

  // A call that must fail with the given runtime error: no text is created,
  // the out location keeps what it held and nothing is left behind.
  void ExpectRefused(int slot, NumrtOperandWord operand, uint32_t type, int32_t decimals,
                     int32_t error) {
    const int32_t before = LiveStrings();
    NumrtHostString* const held = host_.NewString(std::u16string_view(u"held"));
    NumrtHostString* out = held;
    Slot<NumrtRenderFn>(slot)(inst(), operand, decimals, NUMRT_FLAG_DEFAULT, NUMRT_FLAG_DEFAULT,
                              NUMRT_FLAG_DEFAULT, FormatTypeWord(type), &out);
    EXPECT_EQ(host_.errors, std::vector<int32_t>{error}) << SlotOperation(slot);
    EXPECT_EQ(out, held) << SlotOperation(slot);
    EXPECT_EQ(ReferenceHost::RefCount(held), 1) << SlotOperation(slot);
    EXPECT_EQ(ReferenceHost::Text(held), u"held") << SlotOperation(slot);
    held->methods->Release(held);
    EXPECT_EQ(LiveStrings(), before) << SlotOperation(slot);
    host_.ClearErrors();
  }

  std::string Take(NumrtHostString* text, int32_t stringsBefore) {
    if (text == nullptr) {
      ADD_FAILURE() << "no text was created";
      return "<none>";
    }
    EXPECT_EQ(ReferenceHost::RefCount(text), 1);
    EXPECT_EQ(LiveStrings(), stringsBefore + 1) << "a temporary text was not released";
    std::string result = ReferenceHost::Utf8(text);
    text->methods->Release(text);
    return result;
  }
};

}  // namespace numrt::testing
