// SlotComments: every slot's routine, where the slot map says it is
// defined, carries its number: the comment block right above the
// definition begins with "// Slot N", so that a reader who lands in the
// file knows which entry of the table the routine is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "doc_sources.h"

namespace numrt::docs {
namespace {

// The first line of the comment block right above the definition of a slot
// routine ("int32_t Routine(LibInstance*" at a line's start, its brace
// before any semicolon); "" when the routine has no comment, "?" when the
// source defines no such routine.
std::string CommentAbove(const std::string& source, const std::string& routine) {
  const std::vector<std::string> lines = SplitLines(source);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const bool starts = l.rfind("int32_t " + routine + "(LibInstance*", 0) == 0 ||
                        l.rfind("uint32_t " + routine + "(LibInstance*", 0) == 0;
    if (!starts) continue;
    std::string rest;
    for (size_t k = i; k < lines.size() && k < i + 6; ++k) rest += lines[k] + "\n";
    const size_t brace = rest.find('{'), semicolon = rest.find(';');
    if (brace == std::string::npos || (semicolon != std::string::npos && semicolon < brace)) {
      continue;  // a declaration
    }
    size_t first = i;
    while (first > 0 && lines[first - 1].rfind("//", 0) == 0) --first;
    return first < i ? lines[first] : "";
  }
  return "?";
}

bool NamesTheSlot(const std::string& comment, int slot) {
  const std::string head = "// Slot " + std::to_string(slot);
  return comment.rfind(head, 0) == 0 &&
         (comment.size() == head.size() ||
          !std::isdigit(static_cast<unsigned char>(comment[head.size()])));
}

TEST(SlotComments, TheCheckReadsTheBlockAboveTheDefinition) {
  const std::string source =
      "// Slot 3\nint32_t A(LibInstance* self) {\n}\n"
      "int32_t B(LibInstance* self);\n"
      "// Why it is so.\n// Slot 5 is elsewhere.\nint32_t B(LibInstance* self,\n    int x) {\n}\n"
      "uint32_t C(LibInstance* self) { return 0; }\n";
  EXPECT_EQ(CommentAbove(source, "A"), "// Slot 3");
  EXPECT_EQ(CommentAbove(source, "B"), "// Why it is so.");
  EXPECT_EQ(CommentAbove(source, "C"), "");
  EXPECT_EQ(CommentAbove(source, "D"), "?");
  EXPECT_TRUE(NamesTheSlot("// Slot 3", 3));
  EXPECT_TRUE(NamesTheSlot("// Slot 23.  A result type other than Double", 23));
  EXPECT_FALSE(NamesTheSlot("// Slot 30", 3));
  EXPECT_FALSE(NamesTheSlot("// Why it is so.", 5));
}

TEST(SlotComments, EverySlotRoutineBeginsItsCommentWithItsNumber) {
  const std::vector<SlotRow> rows = SlotMapRows(ReadFile(SourceDir() / "docs/architecture.md"));
  ASSERT_EQ(rows.size(), 81u);
  for (const SlotRow& row : rows) {
    const std::string comment = CommentAbove(ReadFile(SourceDir() / row.file), row.routine);
    EXPECT_TRUE(NamesTheSlot(comment, row.slot))
        << row.file << ": " << row.routine << " (slot " << row.slot << ") has \"" << comment
        << "\" above it, not \"// Slot " << row.slot << "\"";
  }
}

}  // namespace
}  // namespace numrt::docs
