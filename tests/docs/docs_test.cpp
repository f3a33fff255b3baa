// The documentation against the tree, so that it cannot go stale:
//   DocLinks      every link between the pages reaches its file and heading;
//   SlotMap       docs/architecture.md's slot map: one row per slot in slot
//                 order, each naming the numrt.h constant with that number,
//                 the routine slots.h declares for it and a file defining it;
//   IncludeRules  the rooms include only what docs/architecture.md says
//                 they may, and the library no maths library and no
//                 allocating container.
#include <gtest/gtest.h>

#include <cctype>

#include "doc_sources.h"
#include "frame/slot_names.h"
#include "numrt/numrt.h"

namespace numrt::docs {
namespace {

// Turns a path under the source root into the short form that failure messages show, such as
// "docs/cli.md".
std::string Relative(const std::filesystem::path& file) {
  return std::filesystem::relative(file, SourceDir()).string();
}

// ---------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------

bool IsExternal(const std::string& t) {
  return t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0 || t.rfind("mailto:", 0) == 0;
}

TEST(DocLinks, EveryLinkReachesAFileAndItsHeading) {
  for (const std::filesystem::path& page : Pages()) {
    for (const Link& link : Links(ReadFile(page))) {
      const std::string& t = link.target;
      // Web and mail addresses leave here, before the split at '#', since they name no file in the
      // tree; they are not fetched.
      if (IsExternal(t)) continue;
      const size_t hash = t.find('#');
      // Without a '#', hash is npos and substr keeps the whole target. "docs/cli.md#throughput"
      // gives "docs/cli.md", and "#coverage" gives an empty string, which the next line takes as
      // the page itself.
      const std::string file = t.substr(0, hash);
      // A link resolves against the directory of its own page, not the source root: "cli.md" in a
      // page of docs/ means docs/cli.md.
      const std::filesystem::path target = file.empty() ? page : page.parent_path() / file;
      SCOPED_TRACE(Relative(page) + ":" + std::to_string(link.line) + ": (" + t + ")");
      const bool exists = std::filesystem::exists(target);
      EXPECT_TRUE(exists) << target << " does not exist";
      // Headings are looked up when there is a file to read and an anchor to find. A missing
      // target has already failed above, and a directory has no headings of its own.
      if (!exists || hash == std::string::npos || std::filesystem::is_directory(target)) continue;
      // Anchors returns a set, so the count is 0 or 1 even where a heading is repeated. The match
      // is exact, so the link must spell the anchor in lower case, with its "-1" or "-2" if it has
      // one.
      EXPECT_EQ(Anchors(ReadFile(target)).count(t.substr(hash + 1)), 1u)
          << target.filename() << " has no heading for #" << t.substr(hash + 1);
    }
  }
}

TEST(DocLinks, AnchorsAreTheHeadingsWrittenOut) {
  const std::set<std::string> anchors = Anchors(
      "# Big-endian machines\n## Windows x64\n```sh\n# not a heading\n```\n"
      "## The stages\n## The stages\n### `numrt` and `numrt_expression`, 2.5\n");
  const std::set<std::string> expected = {"big-endian-machines", "windows-x64", "the-stages",
                                          "the-stages-1", "numrt-and-numrt_expression-25"};
  // Comparing whole sets also catches an anchor too many, such as "not-a-heading" from the fenced
  // block. The last heading shows that backticks, comma and full stop drop out while the
  // underscore stays.
  EXPECT_EQ(anchors, expected);
}

TEST(DocLinks, CodeIsNotALink) {
  const std::vector<Link> links =
      Links("see [a](a.md) and `[b](b.md)`\n```\n[c](c.md)\n```\n[d](d.md#x) [e](#y)\n");
  // Of the five links written, the one in the code span (b.md) and the one in the fence (c.md)
  // must not count. ASSERT, because the lines below index into the vector.
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].target, "a.md");
  EXPECT_EQ(links[1].target, "d.md#x");
  EXPECT_EQ(links[1].line, 5);
  EXPECT_EQ(links[2].target, "#y");
}

// ---------------------------------------------------------------------------
// The slot map
// ---------------------------------------------------------------------------

TEST(SlotMap, EverySlotLeadsToTheFileThatDefinesItsRoutine) {
  const std::filesystem::path root = SourceDir();
  const std::vector<SlotRow> rows = SlotMapRows(ReadFile(root / "docs/architecture.md"));
  const std::map<int, std::string> declared =
      DeclaredRoutines(ReadFile(root / "src/frame/slots.h"));
  const std::map<std::string, int> published =
      PublicSlots(ReadFile(root / "include/numrt/numrt.h"));
  // Guards the reader as much as the header: a declaration whose form DeclaredRoutines does not
  // recognise shows up here as a wrong count, before the rows are compared.
  ASSERT_EQ(declared.size(), static_cast<size_t>(NUMRT_SLOT_COUNT)) << "slots.h as read";
  ASSERT_EQ(rows.size(), static_cast<size_t>(NUMRT_SLOT_COUNT))
      << "docs/architecture.md's slot map has one row per slot";
  for (size_t i = 0; i < rows.size(); ++i) {
    const SlotRow& r = rows[i];
    SCOPED_TRACE("slot " + std::to_string(r.slot) + " " + r.routine);
    // Together with the row count checked above, this proves that each slot from 0 to
    // NUMRT_SLOT_COUNT - 1 has exactly one row.
    EXPECT_EQ(r.slot, static_cast<int>(i)) << "rows in slot order";
    const auto d = declared.find(r.slot);
    EXPECT_TRUE(d != declared.end() && d->second == r.routine)
        << "slots.h declares " << (d == declared.end() ? "nothing" : d->second);
    const auto p = published.find(r.constant);
    EXPECT_TRUE(p != published.end() && p->second == r.slot) << r.constant << " in numrt.h";
    const std::filesystem::path file = root / r.file;
    // ASSERT ends the test at the first missing file, so later rows go unchecked until it is
    // there; the EXPECTs around it let the loop go on.
    ASSERT_TRUE(std::filesystem::exists(file)) << r.file << " does not exist";
    EXPECT_TRUE(DefinesRoutine(ReadFile(file), r.routine)) << r.file << " does not define it";
  }
}

// The one table of slot names (frame/slot_names.h), which the command's
// traces, the Python docstrings and the tests show, names the routine that
// slots.h declares for each slot and the constant numrt.h gives it; only
// slot 80's routine carries "Entry", beside the parser's IsDigitOfBase.
TEST(SlotMap, TheSlotTableNamesTheDeclaredRoutineAndThePublicConstant) {
  const std::filesystem::path root = SourceDir();
  const std::map<int, std::string> declared =
      DeclaredRoutines(ReadFile(root / "src/frame/slots.h"));
  const std::map<std::string, int> published =
      PublicSlots(ReadFile(root / "include/numrt/numrt.h"));
  std::map<int, std::string> publishedBySlot;
  // Turns the map round to look constants up by number. Should two constants share a number, the
  // later in alphabetical order stays, as the map is walked in key order.
  for (const auto& [constant, slot] : published) publishedBySlot[slot] = constant;
  for (int slot = 0; slot < NUMRT_SLOT_COUNT; ++slot) {
    const std::string name = std::string(SlotOperation(slot)) + std::string(SlotFormSuffix(slot));
    SCOPED_TRACE("slot " + std::to_string(slot) + " " + name);
    const auto d = declared.find(slot);
    // Must stop the test here, since d is dereferenced below.
    ASSERT_TRUE(d != declared.end());
    EXPECT_TRUE(d->second == name ||
                (slot == NUMRT_SLOT_IS_DIGIT_OF_BASE && d->second == name + "Entry"))
        << "slots.h declares " << d->second;
    // AddWide is NUMRT_SLOT_ADD_WIDE: the name in capitals, words apart.
    std::string constant = "NUMRT_SLOT_";
    // Every capital after the first letter starts a word: "AddWide" becomes ADD, then '_' before
    // the W, then WIDE. A run of capitals would be split letter by letter. The casts to unsigned
    // char are needed because isupper and toupper are undefined for negative values.
    for (size_t i = 0; i < name.size(); ++i) {
      if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) constant += '_';
      constant += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
    // operator[] yields an empty string for a slot without a constant, so a gap fails the
    // comparison instead of throwing; this is why the map is not const.
    EXPECT_EQ(publishedBySlot[slot], constant);
  }
}

TEST(SlotMap, TheReadersTakeTheirLinesAsWritten) {
  // Covers slot 0 taken from its comment, both return types and uneven blanks before the number.
  // Helper has a number too but takes no LibInstance*, so it must stay out.
  const std::map<int, std::string> declared = DeclaredRoutines(
      "// 0 Destroy: frame/lib_instance.h\n"
      "int32_t AddWide(LibInstance* self, OperandWord left, void* out);  // 1\n"
      "uint32_t SeedRandomFromClock(LibInstance* self);   // 52\n"
      "int32_t Helper(int x);  // 9\n");
  EXPECT_EQ(declared, (std::map<int, std::string>{
                          {0, "Destroy"}, {1, "AddWide"}, {52, "SeedRandomFromClock"}}));
  // Two constants on one line are both read, while NUMRT_SLOT_COUNT is left out: its #define has
  // no " = ".
  EXPECT_EQ(PublicSlots("  NUMRT_SLOT_ADD_WIDE = 1, NUMRT_SLOT_ADD_NARROW = 2,\n#define "
                        "NUMRT_SLOT_COUNT 81\n"),
            (std::map<std::string, int>{{"NUMRT_SLOT_ADD_WIDE", 1}, {"NUMRT_SLOT_ADD_NARROW", 2}}));
  const std::vector<SlotRow> rows = SlotMapRows(
      "| Slot | Public name | Routine | File |\n|---|---|---|---|\n"
      "| 1 | `NUMRT_SLOT_ADD_WIDE` | `AddWide` | `src/arith/operators.cpp` |\n"
      "```\n| 2 | `A` | `B` | `c` |\n```\n");
  // The heading row, the rule under it and the row inside the fence must all be passed over.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].file, "src/arith/operators.cpp");
}

TEST(SlotMap, ADefinitionIsNotADeclaration) {
  // The parameters run on to a second line, so the brace has to be sought beyond the line the name
  // is on.
  EXPECT_TRUE(DefinesRoutine(
      "int32_t AddWide(LibInstance* self, OperandWord a,\n    void* out) {\n}", "AddWide"));
  EXPECT_TRUE(DefinesRoutine("x;\nuint32_t SeedRandomFromClock(LibInstance* self) { return 0; }",
                             "SeedRandomFromClock"));
  // The semicolon comes before the brace, so that brace belongs to something else.
  EXPECT_FALSE(DefinesRoutine("int32_t AddWide(LibInstance* self, OperandWord a);\n{", "AddWide"));
  EXPECT_FALSE(DefinesRoutine("  return int32_t AddWide(LibInstance* self) {", "AddWide"));
  // The parenthesis must follow the name directly, or AddWideNarrow would pass for AddWide.
  EXPECT_FALSE(DefinesRoutine("int32_t AddWideNarrow(LibInstance* self) {", "AddWide"));
}

// ---------------------------------------------------------------------------
// Include rules
// ---------------------------------------------------------------------------

struct Room {
  // Relative to the source root; every source below it, at any depth, is held to the list.
  const char* path;
  // Room prefixes ("frame") or single headers ("frame/type_word.h").
  std::vector<std::string> mayInclude;
};

// The headers of frame that rooms outside the library may name one by one, without gaining the
// whole of frame.
const std::vector<std::string> kVocabulary = {"frame/type_word.h", "frame/error_numbers.h",
                                              "frame/slot_names.h"};

// Takes a by value and extends that copy, so kVocabulary, passed as b, is unchanged and can be
// shared by several rooms.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Room>& Rooms() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. A
  // room lists itself too where its sources include its own headers by their full path.
  static const std::vector<Room> rooms = {
      {"src/frame", {"numrt", "frame"}},
      {"src/arith", {"frame", "arith"}},
      {"src/text", {"frame", "text"}},
      {"src/date", {"frame", "date"}},
      {"src/math", {"frame", "math"}},
      {"src/format", {"frame", "text", "format"}},
      {"src/finance", {"frame", "math", "finance"}},
      {"host", {"numrt"}},
      {"expression", With({"expression", "numrt"}, kVocabulary)},
      {"tools", With({"expression", "numrt"}, kVocabulary)},
      {"web", With({"expression", "numrt"}, kVocabulary)},
      {"bindings/python/src", With({"expression", "numrt", "record/recording.h"}, kVocabulary)},
      {"bindings/js/src", With({"expression", "numrt", "record/recording.h"}, kVocabulary)},
      {"record", {"numrt", "frame/slot_names.h", "frame/lib_instance.h"}},
  };
  return rooms;
}

bool Allowed(const std::string& header, const std::vector<std::string>& mayInclude) {
  for (const std::string& allowed : mayInclude) {
    if (header == allowed) return true;
    // An entry without a slash is a room and covers everything below it; one with a slash matches
    // that single header. The added "/" keeps "expression" from covering "expressions/x.h".
    if (allowed.find('/') == std::string::npos && header.rfind(allowed + "/", 0) == 0) return true;
  }
  return false;
}

std::vector<std::filesystem::path> Sources(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  // Throws when the directory does not exist, so a room that is moved or renamed fails the test
  // instead of passing with no files.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (ext == ".cpp" || ext == ".h" || ext == ".c") files.push_back(e.path());
  }
  return files;
}

TEST(IncludeRules, EachRoomIncludesOnlyWhatItMay) {
  for (const Room& room : Rooms()) {
    for (const std::filesystem::path& file : Sources(SourceDir() / room.path)) {
      // Includes in angle brackets are not judged here; for src the next test looks at them.
      for (const Include& inc : Includes(ReadFile(file))) {
        // A header beside the source is the room's own.
        if (!inc.quoted || std::filesystem::exists(file.parent_path() / inc.header)) continue;
        EXPECT_TRUE(Allowed(inc.header, room.mayInclude))
            << Relative(file) << ":" << inc.line << " includes \"" << inc.header
            << "\", outside what " << room.path << " may include";
      }
    }
  }
}

TEST(IncludeRules, TheLibraryTakesNoMathsLibraryAndNoAllocatingContainer) {
  // Compared with the whole name as written, so "string" does not refuse <cstring>. What counts is
  // the include lines of the files under src themselves, not what those headers include in turn.
  const std::set<std::string> refused = {"cmath",         "math.h", "memory",     "vector",
                                         "string",        "map",    "set",        "list",
                                         "unordered_map", "deque",  "functional", "cstdlib"};
  for (const std::filesystem::path& file : Sources(SourceDir() / "src")) {
    for (const Include& inc : Includes(ReadFile(file))) {
      EXPECT_EQ(refused.count(inc.header), 0u)
          << Relative(file) << ":" << inc.line << " includes <" << inc.header << ">";
    }
  }
}

TEST(IncludeRules, ARoomPrefixCoversItsHeadersOnly) {
  const std::vector<std::string> rule = With({"expression"}, kVocabulary);
  EXPECT_TRUE(Allowed("expression/session.h", rule));
  EXPECT_TRUE(Allowed("frame/type_word.h", rule));
  // In frame, but not one of the three headers of kVocabulary, and the rule does not list "frame"
  // as a room.
  EXPECT_FALSE(Allowed("frame/numeric_types.h", rule));
  EXPECT_FALSE(Allowed("expressions/x.h", rule));
  EXPECT_FALSE(Allowed("arith/promotion.h", {"frame"}));
  const std::vector<Include> includes =
      Includes("#include <cstdint>\n  #include \"frame/slots.h\"  // why\n#if X\n");
  // The "#if" line is no include, while leading blanks and a trailing comment do not hide one.
  ASSERT_EQ(includes.size(), 2u);
  EXPECT_EQ(includes[1].header, "frame/slots.h");
  EXPECT_TRUE(includes[1].quoted);
  EXPECT_EQ(includes[1].line, 2);
}

}  // namespace
}  // namespace numrt::docs
