// Helpers for the text tests: host texts made and read through the
// reference host, and a fixture that checks every temporary text came back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/slot_test.h"

namespace numrt::testing {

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

}  // namespace numrt::testing
