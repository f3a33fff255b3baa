// Reading the pages and the sources that the documentation tests compare:
// the Markdown pages (their links and headings, fenced blocks and code
// spans left out, since a path shown as code is not a link), the slot map
// of docs/architecture.md, the slot declarations of src/frame/slots.h and
// numrt.h, and the includes of a source.  Plain string scanning: these run
// in every native build, and so are compiled in every one.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace numrt::docs {

// The source tree the pages are read from (NUMRT_SOURCE_DIR).
std::filesystem::path SourceDir();

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> SplitLines(const std::string& text);

// README.md, CONTRIBUTING.md, CHANGELOG.md, docs/*.md and the rooms' own
// README.md (web/README.md), in a fixed order.
std::vector<std::filesystem::path> Pages();

// The page's lines, those inside fenced code blocks emptied.
std::vector<std::string> ProseLines(const std::string& page);

struct Link {
  int line;            // 1-based, in the page
  std::string target;  // as written: "docs/cli.md#throughput", "#coverage"
};
std::vector<Link> Links(const std::string& page);

// The anchor a heading gets: lower case, punctuation dropped, blanks as
// hyphens ("## Big-endian machines" -> "big-endian-machines"); a repeated
// heading gets "-1", "-2", ... after it.
std::set<std::string> Anchors(const std::string& page);

// A row of the slot map: | 1 | `NUMRT_SLOT_ADD_WIDE` | `AddWide` | `src/arith/operators.cpp` |
struct SlotRow {
  int slot;
  std::string constant, routine, file;
};
std::vector<SlotRow> SlotMapRows(const std::string& page);

// slots.h: "int32_t AddWide(LibInstance* self, ...);  // 1", and slot 0 from
// its comment "// 0 Destroy: frame/lib_instance.h".
std::map<int, std::string> DeclaredRoutines(const std::string& slotsHeader);

// numrt.h: "NUMRT_SLOT_ADD_WIDE = 1".
std::map<std::string, int> PublicSlots(const std::string& publicHeader);

// Whether the source defines the slot routine (not merely declares it):
// "int32_t Routine(LibInstance*" at the start of a line, its body's brace
// before any semicolon.
bool DefinesRoutine(const std::string& source, const std::string& routine);

struct Include {
  int line;
  std::string header;
  bool quoted;  // "header" rather than <header>
};
std::vector<Include> Includes(const std::string& source);

}  // namespace numrt::docs
