// The conformance sweep as a test: runs it, writes its lines to a file and
// prints their hash.  When a reference file is given (the output of the
// native build of the same revision), the lines must be identical, and the
// first difference is shown.
//
// Output: $NUMRT_SWEEP_OUTPUT, else the path compiled in by CMake.
// Reference: $NUMRT_SWEEP_REFERENCE, else -DNUMRT_SWEEP_REFERENCE=path.
// Golden hash: tests/conformance/golden_sweep.txt ($NUMRT_SWEEP_GOLDEN), the
// hash every build of this revision must print; it changes only in a commit
// that says why.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "conformance/sweep.h"

namespace numrt::testing {
namespace {

std::string Setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : fallback;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// Line number and both lines of the first difference.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t line = 1, start = 0, i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) {
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
    ++i;
  }
  auto lineAt = [start](const std::string& s) {
    const size_t end = s.find('\n', start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  return "line " + std::to_string(line) + "\n  this target: " + lineAt(a) +
         "\n  reference:   " + lineAt(b);
}

// The first line of the golden file that is not a comment or blank.
bool ReadGoldenHash(const std::string& path, uint64_t* hash) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    char* end = nullptr;
    *hash = std::strtoull(line.c_str(), &end, 16);
    return end != line.c_str() && (*end == '\0' || *end == ' ');
  }
  return false;
}

TEST(Conformance, SweepMatchesTheReference) {
  const sweep::Result result = sweep::Run({});
  const uint64_t hash = sweep::Hash(result.lines);
  std::printf("conformance sweep: %" PRId64 " calls, %zu bytes, hash %016" PRIx64 "\n",
              result.calls, result.lines.size(), hash);

  EXPECT_EQ(result.faults, 0) << "host objects misused; search the output for FAULT";
  EXPECT_EQ(result.leaks, 0) << "host objects left alive; search the output for LEAK";

  const std::string output = Setting("NUMRT_SWEEP_OUTPUT", NUMRT_SWEEP_OUTPUT_DEFAULT);
  {
    std::ofstream out(output, std::ios::binary);
    out << result.lines;
    ASSERT_TRUE(out.good()) << "cannot write " << output;
  }
  std::ofstream(output + ".hash") << std::hex << hash << "\n";
  std::printf("written to %s\n", output.c_str());

  const std::string golden = Setting("NUMRT_SWEEP_GOLDEN", NUMRT_SWEEP_GOLDEN_DEFAULT);
  uint64_t goldenHash = 0;
  ASSERT_TRUE(ReadGoldenHash(golden, &goldenHash)) << "cannot read the golden hash in " << golden;
  EXPECT_EQ(hash, goldenHash) << "the sweep's hash is not the golden hash in " << golden
                              << ": some result bit changed; if that is meant, update the file "
                                 "in the same commit and say why";

  const std::string reference = Setting("NUMRT_SWEEP_REFERENCE", NUMRT_SWEEP_REFERENCE_DEFAULT);
  if (reference.empty()) {
    std::printf("no reference given: nothing to compare\n");
    return;
  }
  std::string expected;
  ASSERT_TRUE(ReadFile(reference, &expected)) << "cannot read the reference " << reference;
  const uint64_t expectedHash = sweep::Hash(expected);
  std::printf("reference %s: hash %016" PRIx64 "\n", reference.c_str(), expectedHash);
  EXPECT_EQ(hash, expectedHash) << FirstDifference(result.lines, expected);
}

}  // namespace
}  // namespace numrt::testing
