/*
 * Finds the project's Markdown pages and picks out of a page's text the prose, link targets and
 * heading anchors. Links and Anchors both start from ProseLines, which relies on Lines to track
 * the fences. The functions keep no state between calls and take the page as text, so a caller
 * passes them what ReadFile returns.
 */
#include "markdown_pages.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace numrt::docs {

std::filesystem::path SourceDir() { return NUMRT_SOURCE_DIR; }

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::filesystem::path> Pages() {
  const std::filesystem::path root = SourceDir();
  std::vector<std::filesystem::path> pages = {root / "README.md", root / "CONTRIBUTING.md",
                                              root / "CHANGELOG.md"};
  std::vector<std::filesystem::path> docs;
  for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  }
  // A room's own README (web/README.md).
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "README.md"))
      docs.push_back(entry.path() / "README.md");
  }
  // Directory iteration has no specified order, so sorting is what keeps the result stable; the
  // three root pages stay in front.
  std::sort(docs.begin(), docs.end());
  pages.insert(pages.end(), docs.begin(), docs.end());
  return pages;
}

namespace {

// The lines of the page, each with a flag: inside a fenced block or not.
std::vector<std::pair<std::string, bool>> Lines(const std::string& page) {
  std::vector<std::pair<std::string, bool>> lines;
  std::istringstream in(page);
  std::string line;
  bool fenced = false;
  while (std::getline(in, line)) {
    const bool fence = line.rfind("```", 0) == 0;
    // The flag covers the opening and closing fence lines as well as those between.
    lines.emplace_back(line, fenced || fence);
    if (fence) fenced = !fenced;
  }
  return lines;
}

// The line with its code spans blanked out.
std::string WithoutCode(const std::string& line) {
  std::string out = line;
  bool code = false;
  for (char& c : out) {
    if (c == '`') {
      code = !code;
      c = ' ';
    } else if (code) {
      c = ' ';
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ProseLines(const std::string& page) {
  std::vector<std::string> prose;
  // Fenced lines become empty strings instead of being dropped, so index + 1 is still the line
  // number Links reports.
  for (const auto& [line, fenced] : Lines(page)) prose.push_back(fenced ? "" : line);
  return prose;
}

std::vector<Link> Links(const std::string& page) {
  std::vector<Link> links;
  const std::vector<std::string> prose = ProseLines(page);
  for (size_t i = 0; i < prose.size(); ++i) {
    const std::string line = WithoutCode(prose[i]);
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t end = line.find(')', at + 2);
      if (end == std::string::npos) break;
      // In "[a](b.md)" at is 2 and end is 8, so the target is the 4 characters from index 4.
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
    // A heading needs a space right after its # run: "#tag" gets no anchor.
    if (text == std::string::npos || line[text] != ' ') continue;
    std::string anchor;
    for (const char c : line.substr(text + 1)) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) {
        anchor += static_cast<char>(std::tolower(u));
      } else if (c == ' ') {
        anchor += '-';
      }
    }
    // Three "Setup" headings give "setup", "setup-1" and "setup-2".
    const int n = seen[anchor]++;
    anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
  }
  return anchors;
}

}  // namespace numrt::docs
