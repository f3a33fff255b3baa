/*
 * Loads a shared library at run time, looks up its constructor entry by name and owns the two as a
 * pair. Open sets the pair only once both the load and the lookup have succeeded, and Close clears
 * it, so an entry is held only while its library is loaded. The free functions answer the
 * platform's questions around that: the library's file name, whether a file exists, where the
 * program lies, whether input is a terminal and what the arguments are. On Windows, paths and
 * arguments are UTF-8 on the caller's side and are converted to UTF-16 for the system calls.
 */
#include "numrt/library_loader.h"

#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#elif defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <emscripten.h>
#include <unistd.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace numrt::loader {

namespace {

#ifdef _WIN32
// The length -1 makes the system count the ending NUL too: "abc" needs 4 bytes and is cut back to
// 3. A count of 1 is an empty text and 0 a failed conversion; both give an empty string.
std::string FromWide(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes) - 1);
  return out;
}

std::wstring ToWide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), units);
  out.resize(static_cast<size_t>(units) - 1);
  return out;
}

std::string LastErrorText() {
  // Read first, because later system calls may overwrite the thread's error code.
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n > 0 ? FromWide(text) : std::string();
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, which the caller must release
  // with LocalFree.
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  return out.empty() ? "error " + std::to_string(code) : out;
}
#endif

}  // namespace

SharedLibrary::~SharedLibrary() { Close(); }

// The source is left with null pointers, so its destructor unloads nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      constructor_(std::exchange(other.constructor_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Without this test a self-move would unload the library in Close and lose the handle.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    constructor_ = std::exchange(other.constructor_, nullptr);
  }
  return *this;
}

void SharedLibrary::Close() {
  if (handle_ != nullptr) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
  }
  // Nulls make a second Close harmless, and the entry would otherwise point into unloaded code.
  handle_ = nullptr;
  constructor_ = nullptr;
}

// Any library already held is closed first, so a failed Open leaves the object empty rather than
// on its former library. On failure message is written through and must not be null; on success it
// is untouched.
bool SharedLibrary::Open(const std::string& path, std::string* message) {
  Close();
#ifdef _WIN32
  // A full path, so that the loader does not search its own list of places.
  HMODULE module = LoadLibraryExW(ToWide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    *message = path + ": " + LastErrorText();
    return false;
  }
  FARPROC entry = GetProcAddress(module, NUMRT_CONSTRUCTOR_NAME);
  if (entry == nullptr) {
    *message = path + ": no " NUMRT_CONSTRUCTOR_NAME " entry";
    FreeLibrary(module);
    return false;
  }
  handle_ = module;
  static_assert(sizeof entry == sizeof constructor_);
  std::memcpy(&constructor_, &entry, sizeof entry);
#else
  // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    *message = path + ": " + (why != nullptr ? why : "cannot be loaded");
    return false;
  }
  void* entry = dlsym(handle, NUMRT_CONSTRUCTOR_NAME);
  if (entry == nullptr) {
    *message = path + ": no " NUMRT_CONSTRUCTOR_NAME " entry";
    // handle_ is not set yet, so Close would not release this handle.
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  // ISO C++ has no object-to-function pointer cast; copy the bits.
  static_assert(sizeof entry == sizeof constructor_);
  std::memcpy(&constructor_, &entry, sizeof entry);
#endif
  return true;
}

const char* LibraryFileName() {
#if defined(_WIN32)
  return "numrt.dll";
#elif defined(__EMSCRIPTEN__)
  return "libnumrt.wasm";
#else
  return "libnumrt.so";
#endif
}

bool FileExists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  return access(path.c_str(), F_OK) == 0;
#endif
}

// "bin/numrt" gives "bin", a bare "numrt" gives ".", and "/numrt" keeps its slash and gives "/".
std::string DirectoryOf(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string ExecutablePath(const char* argv0) {
  const std::string fallback = argv0 != nullptr ? argv0 : "";
#if defined(_WIN32)
  // Long paths need more than MAX_PATH; grow until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (int tries = 0; tries < 6; ++tries) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fallback;
    // A truncated name returns the full buffer size, so only a smaller count is a complete path.
    if (n < buffer.size()) {
      buffer.resize(n);
      return FromWide(buffer.c_str());
    }
    buffer.resize(buffer.size() * 2);
  }
  return fallback;
#elif defined(__linux__) && !defined(__EMSCRIPTEN__)
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return fallback;
  // readlink writes no ending NUL; the read was limited to one byte less than the buffer to leave
  // room for it.
  buf[n] = 0;
  // Started through the dynamic loader ("ld-linux.so.2 bin/numrt", as the
  // i686 tests run), the kernel names the loader: the program is argv[0].
  const std::string self = buf;
  // Without a slash, npos + 1 wraps to 0 and the whole text is the name.
  const std::string name = self.substr(self.rfind('/') + 1);
  if (name.rfind("ld-", 0) == 0 || name.rfind("ld.so", 0) == 0 || name.rfind("ld64.so", 0) == 0) {
    return fallback;
  }
  return self;
#else
  return fallback;
#endif
}

#ifdef __EMSCRIPTEN__
// In a browser there is no standard input at all.
// clang-format off
EM_JS(int, NodeInputIsTerminal, (), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return 0;
  return require('tty').isatty(0) ? 1 : 0;
});
// clang-format on
#endif

bool InputIsTerminal() {
#if defined(_WIN32)
  return _isatty(0) != 0;
#elif defined(__EMSCRIPTEN__)
  return NodeInputIsTerminal() != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

// On Windows argv is in the ANSI code page, so the arguments are parsed again from the wide
// command line; argv is used only if that fails.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(FromWide(wide[i]));
    // The pointers and the texts are one block, so a single LocalFree releases them all, after the
    // copies are made.
    LocalFree(wide);
    return args;
  }
#endif
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return args;
}

}  // namespace numrt::loader
