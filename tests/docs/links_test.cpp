// Every link between the project's pages leads somewhere: the file exists
// and, for a link to a heading, the page has that heading.
#include <gtest/gtest.h>

#include "markdown_pages.h"

namespace numrt::docs {
namespace {

// Failures are collected with EXPECT, so one run lists the broken links of all pages.
TEST(DocLinks, EveryLinkReachesAFileAndItsHeading) {
  for (const std::filesystem::path& page : Pages()) {
    const std::string text = ReadFile(page);
    const std::string name = std::filesystem::relative(page, SourceDir()).string();
    for (const Link& link : Links(text)) {
      const std::string& t = link.target;
      if (t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0 || t.rfind("mailto:", 0) == 0)
        continue;
      const size_t hash = t.find('#');
      // substr up to npos keeps a target without "#" whole; "#y" leaves an empty name, which means
      // the page itself.
      const std::string file = t.substr(0, hash);
      // Other targets are taken relative to the directory of the linking page.
      const std::filesystem::path target = file.empty() ? page : page.parent_path() / file;
      SCOPED_TRACE(name + ":" + std::to_string(link.line) + ": (" + t + ")");
      const bool exists = std::filesystem::exists(target);
      EXPECT_TRUE(exists) << target << " does not exist";
      // Stops before the heading check when the file is missing, already reported above, when the
      // link names no heading, or when it leads to a directory.
      if (!exists || hash == std::string::npos || std::filesystem::is_directory(target)) continue;
      const std::set<std::string> anchors = Anchors(ReadFile(target));
      EXPECT_TRUE(anchors.count(t.substr(hash + 1)) != 0)
          << target.filename() << " has no heading for #" << t.substr(hash + 1);
    }
  }
}

TEST(DocLinks, AnchorsAreTheHeadingsWrittenOut) {
  // Covers a fenced line that looks like a heading, a heading used twice, and punctuation that is
  // dropped.
  const std::set<std::string> anchors = Anchors(
      "# Big-endian machines\n## Windows x64\n```sh\n# not a heading\n```\n"
      "## The stages\n## The stages\n### `numrt` and `numrt_expression`, 2.5\n");
  const std::set<std::string> expected = {"big-endian-machines", "windows-x64", "the-stages",
                                          "the-stages-1", "numrt-and-numrt_expression-25"};
  EXPECT_EQ(anchors, expected);
}

TEST(DocLinks, CodeIsNotALink) {
  const std::vector<Link> links =
      Links("see [a](a.md) and `[b](b.md)`\n```\n[c](c.md)\n```\n[d](d.md#x) [e](#y)\n");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].target, "a.md");
  EXPECT_EQ(links[1].target, "d.md#x");
  EXPECT_EQ(links[1].line, 5);
  EXPECT_EQ(links[2].target, "#y");
}

}  // namespace
}  // namespace numrt::docs
