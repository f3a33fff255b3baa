// The rooms' rules for the hosts of this tree (the expression engine, the
// command, the page, the Python extension's and the npm module's C++):
//   HostKit  what host/numrt/host_kit.h and the reference host give (a lent
//            text or date, taking a result text or date, a wide/narrow slot
//            pair's call) is defined there only: no host room writes a
//            class of lent objects, a destructor that releases a host
//            object, a TakeText or TakeDate, or a call of a pair's narrow
//            slot of its own;
//   Names    the expression engine's namespace is numrt::expression: no
//            numrt::cli in expression/ or the bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "doc_sources.h"

namespace numrt::docs {
namespace {

const char* const kHostRooms[] = {"expression", "tools", "web", "bindings/python/src",
                                  "bindings/js/src"};

// The sources of a room, build trees and installed packages left out.
std::vector<std::filesystem::path> RoomSources(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::exists(dir)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "build" || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    const auto ext = it->path().extension();
    if (ext == ".cpp" || ext == ".h") files.push_back(it->path());
  }
  return files;
}

// What a source defines of the kit's pieces, one line of reason each.
std::vector<std::string> KitCopies(const std::string& source) {
  struct Rule {
    std::regex pattern;
    const char* reason;
  };
  static const Rule rules[] = {
      {std::regex(R"((class|struct)\s+Lent\w*\s*(final\s*)?[{:])"),
       "a class of lent host objects (the kit's LentText, LentDate)"},
      {std::regex(R"(~\w+\s*\(\s*\)\s*\{[^}]*methods->Release)"),
       "a destructor releasing a host object (the kit's LentText, LentDate)"},
      {std::regex(R"(\bNewString\s*\()"), "a text made by hand for a call (the kit's LentText)"},
      {std::regex(R"(\b(TakeText|TakeDate)\s*\([^;{)]*\)\s*\{)"),
       "a TakeText or TakeDate (the reference host's)"},
      {std::regex(R"(\bNumrt(Binary|Unary|Round|TextToNumber|DateToNumber)NarrowFn\b)"),
       "a narrow slot of a pair called directly (the kit's SlotCall, SlotPair)"},
  };
  std::vector<std::string> found;
  for (const Rule& r : rules) {
    if (std::regex_search(source, r.pattern)) found.emplace_back(r.reason);
  }
  return found;
}

bool NamesTheOldNamespace(const std::string& source) {
  static const std::regex old(R"(\bnumrt::cli\b|\bnamespace\s+cli\b)");
  return std::regex_search(source, old);
}

TEST(HostKit, TheCheckFindsEachKindOfCopy) {
  const struct {
    const char* source;
    size_t copies;
  } cases[] = {
      {"class LentText {\n public:\n", 1},
      {"struct LentDate final : Base {", 1},
      {"struct Release {\n  NumrtHostString* s;\n  ~Release() { s->methods->Release(s); }\n};", 1},
      {"void TakeText(Runtime* rt, NumrtHostString* s) {\n  Hand(rt, u\"\");", 1},
      {"std::optional<DateParts> Runtime::TakeDate(NumrtHostDate* d) {", 1},
      {"const auto f = Slot<NumrtUnaryNarrowFn>(rt, slot + 1);", 1},
      {"NumrtHostString* text = s.host().NewString(std::u16string_view(v));", 1},
      // Uses of the kit's pieces, and the pair of another kind, are no copies.
      {"const LentText t(host, text);\nHand(rt, ReferenceHost::TakeText(out));", 0},
      {"std::u16string TakeText(NumrtHostString* s);", 0},
      {"Slot<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)", 0},
      {"const SlotPair<PairShape::kRound> round(self, NUMRT_SLOT_ROUND_WIDE);", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KitCopies(c.source).size(), c.copies) << c.source;
}

// The replay of recordings calls each recorded slot by the signature the
// recording gives it, a narrow slot as such, on objects it makes from the
// recording and owns for the call: no wide-or-narrow choice and no lent
// object of a host call of its own.
const char* const kNotAHostCall[] = {"expression/replay.cpp"};

TEST(HostKit, NoHostRoomDefinesAPieceOfTheKit) {
  for (const char* room : kHostRooms) {
    for (const std::filesystem::path& file : RoomSources(SourceDir() / room)) {
      const std::string name = std::filesystem::relative(file, SourceDir()).string();
      if (std::find(std::begin(kNotAHostCall), std::end(kNotAHostCall), name) !=
          std::end(kNotAHostCall)) {
        continue;
      }
      for (const std::string& reason : KitCopies(ReadFile(file))) {
        ADD_FAILURE() << name << ": " << reason;
      }
    }
  }
}

TEST(Names, NoRoomOfTheEngineOrTheBindingsSaysNumrtCli) {
  EXPECT_TRUE(NamesTheOldNamespace("namespace numrt::cli {"));
  EXPECT_TRUE(NamesTheOldNamespace("  cli::Value v = numrt::cli::Evaluate(x);"));
  EXPECT_FALSE(NamesTheOldNamespace("namespace numrt::expression {  // the client's"));
  for (const char* room : {"expression", "bindings"}) {
    for (const std::filesystem::path& file : RoomSources(SourceDir() / room)) {
      EXPECT_FALSE(NamesTheOldNamespace(ReadFile(file)))
          << std::filesystem::relative(file, SourceDir()).string() << " names numrt::cli";
    }
  }
}

}  // namespace
}  // namespace numrt::docs
