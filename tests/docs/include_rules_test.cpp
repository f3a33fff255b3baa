// The rooms and what each may include, as docs/architecture.md gives them:
// every quoted include of a room's sources names a room it may use (or a
// header beside the source), and the library includes no maths library
// and no container that allocates.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "markdown_pages.h"

namespace numrt::docs {
namespace {

// One row of the rule table: a directory below the source root and what the quoted includes of its
// sources may name.
struct Room {
  const char* path;
  // Room prefixes ("frame") or single headers ("frame/type_word.h").
  std::vector<std::string> mayInclude;
};

// These two headers are allowed by full name, which leaves the rest of frame closed to the rooms
// that list them.
const std::vector<std::string> kVocabulary = {"frame/type_word.h", "frame/error_numbers.h"};

// Works on its own copy of the first list, so the shared vocabulary is never changed.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Room>& Rooms() {
  // A local static is built on first use, inside a test, and so after kVocabulary, which it copies
  // from.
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
      {"tools", {"expression", "numrt"}},
      {"web", {"expression", "numrt"}},
      {"bindings/python/src", With({"expression", "numrt"}, kVocabulary)},
  };
  return rooms;
}

bool Allowed(const std::string& header, const std::vector<std::string>& mayInclude) {
  for (const std::string& allowed : mayInclude) {
    if (header == allowed) return true;
    // Only an entry without a slash acts as a prefix, and it must be followed by a slash in the
    // header: "frame" covers "frame/slots.h" but not "frames/x.h".
    if (allowed.find('/') == std::string::npos && header.rfind(allowed + "/", 0) == 0) return true;
  }
  return false;
}

std::vector<std::filesystem::path> Sources(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  // Throws if the directory is missing, so a stale path in the table cannot pass as a room without
  // sources.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (ext == ".cpp" || ext == ".h" || ext == ".c") files.push_back(e.path());
  }
  return files;
}

// (line number, header, quoted) of each #include.
std::vector<std::tuple<int, std::string, bool>> Includes(const std::string& source) {
  // Group 1 is the opening delimiter and group 2 the header, so an indented "# include <map>"
  // gives "<" and "map". Being static, the pattern is compiled once for all files.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::tuple<int, std::string, bool>> out;
  std::istringstream in(source);
  std::string line;
  // n advances on every line, matched or not, so it is the line's number in the file.
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    // The matches point into line, which the next getline overwrites; the tuple keeps its own
    // string.
    if (std::regex_search(line, m, include)) out.emplace_back(n, m[2], m[1] == "\"");
  }
  return out;
}

TEST(IncludeRules, EachRoomIncludesOnlyWhatItMay) {
  const std::filesystem::path root = SourceDir();
  for (const Room& room : Rooms()) {
    for (const std::filesystem::path& file : Sources(root / room.path)) {
      const std::string name = std::filesystem::relative(file, root).string();
      for (const auto& [line, header, quoted] : Includes(ReadFile(file))) {
        // Angle-bracket includes are outside the room rules; the test below checks them for src.
        if (!quoted) continue;
        // A header beside the source is the room's own.
        if (std::filesystem::exists(file.parent_path() / header)) continue;
        EXPECT_TRUE(Allowed(header, room.mayInclude))
            << name << ":" << line << " includes \"" << header << "\", outside what " << room.path
            << " may include";
      }
    }
  }
}

TEST(IncludeRules, TheLibraryTakesNoMathsLibraryAndNoAllocatingContainer) {
  const std::vector<std::string> refused = {"cmath",  "math.h", "memory",        "vector",
                                            "string", "map",    "unordered_map", "list",
                                            "deque",  "set",    "functional",    "cstdlib"};
  const std::filesystem::path root = SourceDir();
  for (const std::filesystem::path& file : Sources(root / "src")) {
    for (const auto& [line, header, quoted] : Includes(ReadFile(file))) {
      // Each refused name is compared with the whole header name, quoted or not, so "string" does
      // not refuse "string_view".
      for (const std::string& r : refused) {
        EXPECT_NE(header, r) << std::filesystem::relative(file, root).string() << ":" << line;
      }
    }
  }
}

TEST(IncludeRules, ARoomPrefixCoversItsHeadersOnly) {
  const std::vector<std::string> rule = With({"expression"}, kVocabulary);
  EXPECT_TRUE(Allowed("expression/session.h", rule));
  EXPECT_TRUE(Allowed("frame/type_word.h", rule));
  // Refused although "frame/type_word.h" is allowed: an entry with a slash matches that one header
  // only.
  EXPECT_FALSE(Allowed("frame/numeric_types.h", rule));
  EXPECT_FALSE(Allowed("expressions/x.h", rule));
  EXPECT_FALSE(Allowed("arith/promotion.h", {"frame"}));
}

}  // namespace
}  // namespace numrt::docs
