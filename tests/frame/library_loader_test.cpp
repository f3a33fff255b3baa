// The loader shim the command and the tests share: opening fails cleanly
// (no entry, a message naming the file) on what is not a library, and the
// path helpers give what the command's search for the library relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numrt/library_loader.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace {

using numrt::loader::SharedLibrary;

TEST(LibraryLoader, OpeningWhatIsNoLibraryFailsWithTheFileNamed) {
  const std::string junk = "numrt_loader_test_not_a_library.bin";
  if (std::FILE* f = std::fopen(junk.c_str(), "wb")) {
    std::fputs("this is not a shared library\n", f);
    std::fclose(f);
  }
  for (const std::string& path : {std::string("no/such/dir/libnumrt.so"), junk}) {
    SharedLibrary library;
    std::string message;
    EXPECT_FALSE(library.Open(path, &message)) << path;
    EXPECT_EQ(library.constructor(), nullptr) << path;
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  std::remove(junk.c_str());
}

TEST(LibraryLoader, ReopeningAndMovingKeepOneEntry) {
  SharedLibrary library;
  std::string message;
  ASSERT_TRUE(library.Open(NUMRT_LIBRARY_PATH, &message)) << message;
  ASSERT_TRUE(library.Open(NUMRT_LIBRARY_PATH, &message)) << message;
  SharedLibrary moved(std::move(library));
  EXPECT_NE(moved.constructor(), nullptr);
  EXPECT_EQ(library.constructor(), nullptr);  // NOLINT(bugprone-use-after-move): moved from
  // A failed open leaves nothing loaded.
  EXPECT_FALSE(moved.Open("no/such/dir/libnumrt.so", &message));
  EXPECT_EQ(moved.constructor(), nullptr);
}

TEST(LibraryLoader, DirectoryOfAPath) {
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"/opt/numrt/lib/libnumrt.so", "/opt/numrt/lib"},
      {"libnumrt.so", "."},
      {"/numrt", "/"},
#ifdef _WIN32
      {"C:\\numrt\\bin\\numrt.exe", "C:\\numrt\\bin"},
      {"C:/numrt/bin\\numrt.exe", "C:/numrt/bin"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(numrt::loader::DirectoryOf(c.path), c.directory) << c.path;
}

#ifndef __EMSCRIPTEN__
// Started through the dynamic loader ("ld-linux.so.2 test_frame", as the
// i686 tests run), the kernel names the loader, and the program's own name
// is only argv[0], which a test does not see.
bool StartedThroughTheLoader() {
#if defined(__linux__)
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return false;
  buf[n] = 0;
  const std::string path = buf;
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.rfind("ld-", 0) == 0 || name.rfind("ld.so", 0) == 0 || name.rfind("ld64.so", 0) == 0;
#else
  return false;
#endif
}

// (Under node the program is a script; the platform cannot name it.)
TEST(LibraryLoader, TheRunningProgramIsFound) {
  if (StartedThroughTheLoader()) GTEST_SKIP() << "started through the dynamic loader";
  const std::string self = numrt::loader::ExecutablePath(nullptr);
  EXPECT_FALSE(self.empty());
  EXPECT_TRUE(numrt::loader::FileExists(self)) << self;
  EXPECT_TRUE(numrt::loader::FileExists(NUMRT_LIBRARY_PATH));
  EXPECT_FALSE(numrt::loader::FileExists("no/such/dir/libnumrt.so"));
}
#endif

}  // namespace
