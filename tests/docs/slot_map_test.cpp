// The slot map of docs/architecture.md against the code: one row per slot
// in slot order, each naming the public slot constant of numrt.h with that
// number, the routine src/frame/slots.h declares for the slot, and a file
// that defines that routine.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "markdown_pages.h"
#include "numrt/numrt.h"

namespace numrt::docs {
namespace {

struct Row {
  int slot;
  std::string constant, routine, file;
};

// The rows of the page's table: | 1 | `NUMRT_SLOT_ADD_WIDE` | `AddWide` | `src/...` |
std::vector<Row> MapRows(const std::string& page) {
  static const std::regex row(R"(^\| (\d+) \| `(\w+)` \| `(\w+)` \| `([\w/.]+)` \|$)");
  std::vector<Row> rows;
  for (const std::string& line : ProseLines(page)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows.push_back({std::stoi(m[1]), m[2], m[3], m[4]});
  }
  return rows;
}

// slots.h: "int32_t AddWide(LibInstance* self, ...);  // 1", and slot 0 in
// its comment "// 0 Destroy: frame/lib_instance.h".
std::map<int, std::string> DeclaredRoutines(const std::string& header) {
  static const std::regex declaration(R"(^u?int32_t (\w+)\(LibInstance\* self.*//\s*(\d+)$)");
  static const std::regex destroy(R"(^// 0 (\w+): )");
  std::map<int, std::string> routines;
  std::istringstream in(header);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, declaration)) routines[std::stoi(m[2])] = m[1];
    if (std::regex_search(line, m, destroy)) routines[0] = m[1];
  }
  return routines;
}

// numrt.h: "NUMRT_SLOT_ADD_WIDE = 1,".
std::map<std::string, int> PublicSlots(const std::string& header) {
  static const std::regex constant(R"((NUMRT_SLOT_\w+) = (\d+))");
  std::map<std::string, int> slots;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), constant);
       it != std::sregex_iterator(); ++it) {
    slots[(*it)[1]] = std::stoi((*it)[2]);
  }
  return slots;
}

// A definition, not a declaration: the routine's name at the start of a
// line after its return type, and its body's brace before any semicolon.
bool Defines(const std::string& source, const std::string& routine) {
  const std::regex start("(^|\n)u?int32_t " + routine + R"(\(LibInstance\*)");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), start);
       it != std::sregex_iterator(); ++it) {
    const size_t from = static_cast<size_t>(it->position() + it->length());
    const size_t brace = source.find('{', from);
    if (brace != std::string::npos && brace < source.find(';', from)) return true;
  }
  return false;
}

TEST(SlotMap, EverySlotLeadsToTheFileThatDefinesItsRoutine) {
  const std::filesystem::path root = SourceDir();
  const std::vector<Row> rows = MapRows(ReadFile(root / "docs/architecture.md"));
  const std::map<int, std::string> declared =
      DeclaredRoutines(ReadFile(root / "src/frame/slots.h"));
  const std::map<std::string, int> published =
      PublicSlots(ReadFile(root / "include/numrt/numrt.h"));
  ASSERT_EQ(declared.size(), static_cast<size_t>(NUMRT_SLOT_COUNT)) << "slots.h as read";
  ASSERT_EQ(rows.size(), static_cast<size_t>(NUMRT_SLOT_COUNT))
      << "docs/architecture.md's slot map has one row per slot";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE("slot " + std::to_string(r.slot) + " " + r.routine);
    EXPECT_EQ(r.slot, static_cast<int>(i)) << "rows in slot order";
    const auto d = declared.find(r.slot);
    EXPECT_TRUE(d != declared.end() && d->second == r.routine)
        << "slots.h declares " << (d == declared.end() ? "nothing" : d->second);
    const auto p = published.find(r.constant);
    EXPECT_TRUE(p != published.end() && p->second == r.slot) << r.constant << " in numrt.h";
    const std::filesystem::path file = root / r.file;
    ASSERT_TRUE(std::filesystem::exists(file)) << r.file << " does not exist";
    EXPECT_TRUE(Defines(ReadFile(file), r.routine)) << r.file << " does not define it";
  }
}

TEST(SlotMap, ADefinitionIsNotADeclaration) {
  EXPECT_TRUE(
      Defines("int32_t AddWide(LibInstance* self, OperandWord a,\n    void* out) {\n}", "AddWide"));
  EXPECT_TRUE(Defines("x;\nuint32_t SeedRandomFromClock(LibInstance* self) { return 0; }",
                      "SeedRandomFromClock"));
  EXPECT_FALSE(Defines("int32_t AddWide(LibInstance* self, OperandWord a);\n{", "AddWide"));
  EXPECT_FALSE(Defines("  return AddWide(LibInstance* self) {", "AddWide"));
  EXPECT_FALSE(Defines("int32_t AddWideNarrow(LibInstance* self) {", "AddWide"));
}

}  // namespace
}  // namespace numrt::docs
