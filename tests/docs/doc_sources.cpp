/*
 * Plain scanners that turn Markdown pages and C++ sources into the small records the documentation
 * tests compare. The page readers start from ProseLines, which keeps one entry per source line, so
 * fenced text cannot match while line numbers stay true; the source readers search the raw text. A
 * line that does not have the expected shape is skipped, not reported, so a test that relies on
 * completeness has to check the number of results. No state is kept between calls.
 */
#include "doc_sources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace numrt::docs {

std::filesystem::path SourceDir() { return NUMRT_SOURCE_DIR; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that did not open inserts nothing, so it reads as an empty string; callers that care
  // whether it exists check that themselves.
  s << in.rdbuf();
  return s.str();
}

// Entry i is line i + 1 of the text, which the line numbers of Links and Includes rest on. A final
// newline adds no entry: "a\nb\n" gives two.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::filesystem::path> Pages() {
  const std::filesystem::path root = SourceDir();
  std::vector<std::filesystem::path> pages = {root / "README.md", root / "CONTRIBUTING.md",
                                              root / "CHANGELOG.md"};
  // Directory iteration has no specified order, so the pages found are collected apart and sorted
  // before they follow the three fixed ones.
  std::vector<std::filesystem::path> more;
  for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") more.push_back(entry.path());
  }
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "README.md"))
      more.push_back(entry.path() / "README.md");
  }
  std::sort(more.begin(), more.end());
  pages.insert(pages.end(), more.begin(), more.end());
  return pages;
}

std::vector<std::string> ProseLines(const std::string& page) {
  std::vector<std::string> prose;
  bool fenced = false;
  for (const std::string& line : SplitLines(page)) {
    const bool fence = line.rfind("```", 0) == 0;
    // Blanked, not dropped, to keep the line count. The opening marker is read while fenced is
    // still false, hence the test of fence as well.
    prose.push_back(fenced || fence ? "" : line);
    if (fence) fenced = !fenced;
  }
  return prose;
}

namespace {

// The line with its code spans blanked out.
std::string WithoutCode(std::string line) {
  bool code = false;
  for (char& c : line) {
    if (c == '`') code = !code;
    // Blanks replace characters one for one, and the backticks go too, so a "](" inside a span
    // cannot match in Links.
    if (c == '`' || code) c = ' ';
  }
  return line;
}

// The cast keeps a negative char, such as a UTF-8 byte, out of isalnum, where it would be
// undefined behaviour.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// "`text`" -> "text", or "" when the cell is not one code span.
std::string CodeCell(const std::string& cell) {
  const std::string t = Trimmed(cell);
  if (t.size() < 3 || t.front() != '`' || t.back() != '`') return "";
  const std::string inner = t.substr(1, t.size() - 2);
  // "`a` and `b`" passes the test of both ends, but its inside still holds a backtick and is
  // refused.
  return inner.find('`') == std::string::npos ? inner : "";
}

bool AllDigits(const std::string& s) {
  // all_of is true for an empty range, so emptiness is refused first; std::stoi would throw on it.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

}  // namespace

std::vector<Link> Links(const std::string& page) {
  std::vector<Link> links;
  const std::vector<std::string> prose = ProseLines(page);
  for (size_t i = 0; i < prose.size(); ++i) {
    const std::string line = WithoutCode(prose[i]);
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t end = line.find(')', at + 2);
      if (end == std::string::npos) break;
      // In "see [a](a.md)" the "](" is at 6 and the ")" at 12, so the target is the 12 - 6 - 2 = 4
      // characters from 8.
      links.push_back({static_cast<int>(i + 1), line.substr(at + 2, end - at - 2)});
    }
  }
  return links;
}

std::set<std::string> Anchors(const std::string& page) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& line : ProseLines(page)) {
    if (line.empty() || line[0] != '#') continue;
    const size_t text = line.find_first_not_of('#');
    // A blank has to follow the run of "#", so "#include" or a bare "##" gives no anchor.
    if (text == std::string::npos || line[text] != ' ') continue;
    std::string anchor;
    for (const char c : line.substr(text + 1)) {
      const auto u = static_cast<unsigned char>(c);
      if (IsWordChar(c) || c == '-' || u >= 0x80) {
        anchor += static_cast<char>(std::tolower(u));
      } else if (c == ' ') {
        anchor += '-';
      }
    }
    // n is the number of earlier headings with this anchor: 0 leaves it bare, the next gets "-1".
    const int n = seen[anchor]++;
    anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
  }
  return anchors;
}

std::vector<SlotRow> SlotMapRows(const std::string& page) {
  std::vector<SlotRow> rows;
  for (const std::string& line : ProseLines(page)) {
    if (line.rfind("| ", 0) != 0 || line.back() != '|') continue;
    std::vector<std::string> cells;
    // The outer bars are cut off first; a leading one would add an empty cell and break the count
    // of four.
    std::istringstream in(line.substr(1, line.size() - 2));
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(cell);
    if (cells.size() != 4 || !AllDigits(Trimmed(cells[0]))) continue;
    SlotRow row{std::stoi(Trimmed(cells[0])), CodeCell(cells[1]), CodeCell(cells[2]),
                CodeCell(cells[3])};
    if (!row.constant.empty() && !row.routine.empty() && !row.file.empty()) rows.push_back(row);
  }
  return rows;
}

std::map<int, std::string> DeclaredRoutines(const std::string& slotsHeader) {
  std::map<int, std::string> routines;
  for (const std::string& line : SplitLines(slotsHeader)) {
    if (line.rfind("// 0 ", 0) == 0 && line.find(':') != std::string::npos) {
      routines[0] = line.substr(5, line.find(':') - 5);
      continue;
    }
    // Declarations are matched from the first column and must fit on one line, with the slot
    // number in the trailing comment.
    if (line.rfind("int32_t ", 0) != 0 && line.rfind("uint32_t ", 0) != 0) continue;
    const size_t name = line.find(' ') + 1;
    const size_t open = line.find('(', name);
    const size_t comment = line.rfind("//");
    if (open == std::string::npos || comment == std::string::npos) continue;
    // 18 is the length of "(LibInstance* self", which tells slot routines from helpers.
    if (line.compare(open, 18, "(LibInstance* self") != 0) continue;
    const std::string number = Trimmed(line.substr(comment + 2));
    if (AllDigits(number)) routines[std::stoi(number)] = line.substr(name, open - name);
  }
  return routines;
}

std::map<std::string, int> PublicSlots(const std::string& publicHeader) {
  std::map<std::string, int> slots;
  const std::string prefix = "NUMRT_SLOT_";
  for (size_t at = publicHeader.find(prefix); at != std::string::npos;
       at = publicHeader.find(prefix, at + 1)) {
    size_t end = at;
    while (end < publicHeader.size() && IsWordChar(publicHeader[end])) ++end;
    // This passes over names with no value assigned, such as "NUMRT_SLOT_COUNT 81".
    if (publicHeader.compare(end, 3, " = ") != 0) continue;
    size_t digits = end + 3;
    while (digits < publicHeader.size() &&
           std::isdigit(static_cast<unsigned char>(publicHeader[digits])))
      ++digits;
    if (digits == end + 3) continue;
    slots[publicHeader.substr(at, end - at)] =
        std::stoi(publicHeader.substr(end + 3, digits - end - 3));
  }
  return slots;
}

bool DefinesRoutine(const std::string& source, const std::string& routine) {
  for (const std::string type : {"int32_t ", "uint32_t "}) {
    const std::string start = type + routine + "(LibInstance*";
    for (size_t at = source.find(start); at != std::string::npos; at = source.find(start, at + 1)) {
      // Being at the start of a line also stops "int32_t " from matching inside "uint32_t ".
      if (at != 0 && source[at - 1] != '\n') continue;
      const size_t from = at + start.size();
      const size_t brace = source.find('{', from);
      // npos is the largest size_t, so a source with no semicolon after the brace still counts as
      // a definition.
      if (brace != std::string::npos && brace < source.find(';', from)) return true;
    }
  }
  return false;
}

std::vector<Include> Includes(const std::string& source) {
  std::vector<Include> out;
  const std::vector<std::string> lines = SplitLines(source);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trimmed(lines[i]);
    if (line.rfind("#include", 0) != 0) continue;
    // The search starts at 8, just past "#include"; the opening character then decides which
    // closing one to look for.
    const size_t open = line.find_first_of("\"<", 8);
    if (open == std::string::npos) continue;
    const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) continue;
    out.push_back(
        {static_cast<int>(i + 1), line.substr(open + 1, close - open - 1), line[open] == '"'});
  }
  return out;
}

}  // namespace numrt::docs
