// Helpers for the text tests: host texts made and read through the
// reference host, and a fixture that checks every temporary text came back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/slot_test.h"

namespace numrt::testing {

// The digit loops' own steps, without the processor's digit rounding (a
// test of digit_rendering_test holds the two to each other).
inline constexpr bool kPortableSteps = false;

// A fresh empty host text, passed to a renderer and read back as UTF-8.
class RenderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(host_.faults.empty()) << host_.faults.front();
    EXPECT_EQ(host_.LiveObjects(), 0);
  }
  // Runs `render` on a new text and returns what it wrote, releasing it.
  template <typename Render>
  std::string Rendered(Render render, std::u16string_view start = u"") {
    NumrtHostString* text = host_.NewString(start);
    render(text);
    std::string out = ReferenceHost::Utf8(text);
    text->methods->Release(text);
    return out;
  }
  template <typename Render>
  std::u16string Rendered16(Render render) {
    NumrtHostString* text = host_.NewString(std::u16string_view(u""));
    render(text);
    std::u16string out = ReferenceHost::Text(text);
    text->methods->Release(text);
    return out;
  }
  ReferenceHost host_;
};

// Slot tests of the text slots: each call's temporary texts are counted.
class TextSlotTest : public SlotTest {
 protected:
  struct Outcome {
    uint64_t bits;                // what the slot wrote or returned
    std::vector<int32_t> errors;  // what it raised
  };

  // The strings alive besides the ones a test holds.
  int32_t LiveStrings() const { return host_.LiveObjects(refhost::ObjectKind::kString); }

  // Calls `slot` with a fresh host text and checks that every text the call
  // made is released again once the input is.
  template <typename Call>
  Outcome WithText(std::u16string_view text, Call call) {
    const int32_t before = LiveStrings();
    host_.ClearErrors();
    NumrtHostString* s = host_.NewString(text);
    Outcome o{call(s), host_.errors};
    EXPECT_EQ(ReferenceHost::RefCount(s), 1);
    s->methods->Release(s);
    EXPECT_EQ(LiveStrings(), before) << "a temporary text was not released";
    host_.Collect();
    return o;
  }

  Outcome Wide(std::u16string_view text, uint32_t resultType, uint64_t fill = 0x5A5A5A5A5A5A5A5Au) {
    return WithText(text, [&](NumrtHostString* s) {
      uint64_t out = fill;
      Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(inst(), s, resultType, &out);
      return out;
    });
  }
  Outcome Narrow(std::u16string_view text, uint32_t resultType) {
    return WithText(text, [&](NumrtHostString* s) {
      return static_cast<uint64_t>(static_cast<uint32_t>(Slot<NumrtTextToNumberNarrowFn>(
          NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(inst(), s, resultType)));
    });
  }
  int32_t IsNumber(std::u16string_view text) {
    const Outcome o = WithText(text, [&](NumrtHostString* s) {
      return static_cast<uint64_t>(
          static_cast<uint32_t>(Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(inst(), s)));
    });
    EXPECT_TRUE(o.errors.empty());
    return static_cast<int32_t>(o.bits);
  }
};

}  // namespace numrt::testing
