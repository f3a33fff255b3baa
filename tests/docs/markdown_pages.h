// Reading the project's Markdown pages for the documentation tests: the
// pages themselves, their headings' anchors and their links, with fenced
// blocks and code spans left out (a path shown as code is not a link).
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace numrt::docs {

// The source tree the pages are read from (NUMRT_SOURCE_DIR).
std::filesystem::path SourceDir();

std::string ReadFile(const std::filesystem::path& path);

// README.md, CONTRIBUTING.md, CHANGELOG.md, docs/*.md and the rooms' own
// README.md (web/README.md), in a fixed order.
std::vector<std::filesystem::path> Pages();

// The page's lines outside fenced code blocks.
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

}  // namespace numrt::docs
