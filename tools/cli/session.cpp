/*
 * Finds and loads the numrt library, keeps one library instance per session, and brackets slot
 * calls with Begin and End. Begin notes how many errors the host has recorded so far; End compares
 * the list with that mark, writes the trace line if explain is set, and throws the first new error
 * if stopAtErrors is set. The slot call therefore has to run between the two. Errors raised by the
 * host itself are put on the same list.
 */
#include "cli/session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/error_numbers.h"

namespace numrt::cli {

// Adopt sets no handle, so only a library opened by Load is closed. A Session calls into the
// library when it is destroyed, so it must go before the Library does.
Library::~Library() {
  if (handle_ != nullptr) dlclose(handle_);
}

// "/usr/bin/numrt" gives "/usr/bin" and a bare "numrt" gives ".". For "/numrt" the result is
// empty, and the "/.." that Load appends still makes an absolute path.
static std::string Directory(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

static std::string ExecutableDirectory(const std::string& argv0) {
  char buf[4096];
  // readlink writes no terminating zero, so one byte is kept back for it.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    return Directory(buf);
  }
  return Directory(argv0);
}

// The first candidate that exists, opens and has the constructor entry wins. An explicit path is
// the only candidate, with no fallback to the search. The message is written only on failure and
// gives the reason for each candidate.
bool Library::Load(const std::string& path, const std::string& argv0, std::string* message) {
  std::vector<std::string> candidates;
  if (!path.empty()) {
    candidates.push_back(path);
  } else {
    // An installed numrt takes the library installed beside it first, so
    // that a build tree left on the machine does not shadow it.
    const std::string here = ExecutableDirectory(argv0);
#ifdef NUMRT_INSTALL_LIBDIR
    candidates.push_back(here + "/../" NUMRT_INSTALL_LIBDIR "/libnumrt.so." NUMRT_SOVERSION);
    candidates.push_back(here + "/../" NUMRT_INSTALL_LIBDIR "/libnumrt.so");
#endif
    candidates.push_back(here + "/../lib/libnumrt.so.0");
    candidates.push_back(here + "/../src/libnumrt.so");
#ifdef NUMRT_LIBRARY_PATH
    candidates.push_back(NUMRT_LIBRARY_PATH);
#endif
    candidates.push_back(here + "/libnumrt.so");
  }
  std::string tried;
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), F_OK) != 0) {
      tried += "\n  " + candidate + ": not found";
      continue;
    }
    // RTLD_NOW resolves the functions at once, so a library with unresolved symbols fails here,
    // where the next candidate can still be tried, and not in the middle of a slot call.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      tried += "\n  " + candidate + ": " + dlerror();
      continue;
    }
    void* entry = dlsym(handle, NUMRT_CONSTRUCTOR_NAME);
    if (entry == nullptr) {
      tried += "\n  " + candidate + ": no " NUMRT_CONSTRUCTOR_NAME " entry";
      dlclose(handle);
      continue;
    }
    handle_ = handle;
    // dlsym returns an object pointer; copying its bytes avoids a cast to a function pointer,
    // which C++ supports only conditionally.
    std::memcpy(&constructor_, &entry, sizeof entry);
    // The path shown by --version: without "bin/.." and links.
    char* resolved = realpath(candidate.c_str(), nullptr);
    path_ = resolved != nullptr ? resolved : candidate;
    std::free(resolved);
    return true;
  }
  *message = "cannot load the numrt library (use --library PATH):" + tried;
  return false;
}

void Library::Adopt(NumrtConstructorFn constructor, std::string name) {
  constructor_ = constructor;
  path_ = std::move(name);
}

const char* ErrorDescription(int32_t number) {
  switch (static_cast<ErrorNumber>(number)) {
    case ErrorNumber::kInvalidArgument: return "invalid argument";
    case ErrorNumber::kOverflow: return "overflow";
    case ErrorNumber::kDivisionByZero: return "division by zero";
    case ErrorNumber::kTypeMismatch: return "type mismatch (text that is not a number)";
  }
  return "runtime error";
}

std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
  return buf;
}

Session::Session(NumrtConstructorFn constructor, refhost::ReferenceHost& host) : host_(host) {
  NumrtLibInstance* out = nullptr;
  instance_ = constructor(host_.context(), &out);
  // The constructor reports the instance twice, as result and through out. If the two differ, the
  // session counts as having no instance, and the destructor then makes no call.
  if (instance_ != out) instance_ = nullptr;
}

Session::~Session() {
  if (instance_ != nullptr) Slot<NumrtDestroyFn>(NUMRT_SLOT_DESTROY)(instance_);
}

Session::Call Session::Begin(int slot, const std::string& name) {
  Call c;
  c.slot = slot;
  c.name = name;
  c.errorMark = host_.errors.size();
  return c;
}

Session::Call Session::Begin(int slot, const std::string& name, std::vector<std::string> args,
                             uint32_t typeWord) {
  Call c = Begin(slot, name);
  c.args = std::move(args);
  c.hasTypeWord = true;
  c.typeWord = typeWord;
  return c;
}

// The trace line is written before the throw, so a failing call still shows up in it. With a mark
// of 2 and three errors now on the list, the error at index 2 belongs to this call.
void Session::End(const Call& call, const std::string& result, int column) {
  if (explain != nullptr) {
    std::string line = "slot " + std::to_string(call.slot) + " " + call.name + "(";
    for (size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + call.args[i];
    line += ")";
    if (call.hasTypeWord) line += " typeword " + Hex32(call.typeWord);
    if (!result.empty()) line += " -> " + result;
    for (size_t i = call.errorMark; i < host_.errors.size(); ++i) {
      line += "  error " + std::to_string(host_.errors[i]);
    }
    *explain << line << "\n";
  }
  if (stopAtErrors && host_.errors.size() > call.errorMark) {
    throw RuntimeError{host_.errors[call.errorMark], column, "slot " + std::to_string(call.slot) + " " + call.name};
  }
}

void Session::End(const Call& call, const Value& result, int column) {
  // Describing a value is done only for the trace; without one the empty text suffices.
  End(call, tracing() ? Describe(result) : std::string(), column);
}

std::vector<std::string> Session::Described(std::initializer_list<const Value*> values) const {
  std::vector<std::string> out;
  if (!tracing()) return out;
  for (const Value* v : values) out.push_back(Describe(*v));
  return out;
}

void Session::Note(const std::string& text) {
  if (explain != nullptr) *explain << "host " << text << "\n";
}

void Session::RaiseHostError(int32_t number, int column, const std::string& why) {
  // The host's own runtime errors (a count out of the Long range) go the
  // same way as the library's, so that vector files see them too.
  host_.errors.push_back(number);
  Note(why + "  error " + std::to_string(number));
  // The error is already recorded and traced at this point. If the session does not stop at
  // errors, the function returns and the caller has to carry on with a value of its own.
  if (stopAtErrors) throw RuntimeError{number, column, why};
}

}  // namespace numrt::cli
