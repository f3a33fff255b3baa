// Loading the library as a host does, on every platform the command and the
// tests run on: dlopen and dlsym where there is a dynamic loader (Linux, and
// emscripten's side modules), LoadLibrary and GetProcAddress on Windows.
// Also the two things a program needs around it that differ between those
// platforms: the path of the running program and its arguments as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "numrt/numrt.h"

namespace numrt::loader {

// One loaded library file and its entry.  Closing (or destroying) it unloads
// the file; constructor() is null until Open succeeds.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the file and looks up _libConstructor.  On failure nothing stays
  // loaded and *message says why.
  bool Open(const std::string& path, std::string* message);
  void Close();
  NumrtConstructorFn constructor() const { return constructor_; }

 private:
  void* handle_ = nullptr;
  NumrtConstructorFn constructor_ = nullptr;
};

// The file name of the library on this platform: "libnumrt.so",
// "numrt.dll" or the side module "libnumrt.wasm".
const char* LibraryFileName();

bool FileExists(const std::string& path);

// The directory part of a path ("." when it has none); both separators count
// on Windows.
std::string DirectoryOf(const std::string& path);

// The full path of the running program, or argv0 where the platform cannot
// tell.
std::string ExecutablePath(const char* argv0);

// Whether standard input is a terminal (under node, node's own answer: the
// C library there takes every descriptor for one).
bool InputIsTerminal();

// The command line as UTF-8: on Windows from the wide command line (the
// narrow argv is in the console's code page there, which loses any character
// outside it), elsewhere argv as it is.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace numrt::loader
