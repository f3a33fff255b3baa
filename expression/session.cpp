#include "expression/session.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frame/error_numbers.h"
#include "frame/slot_names.h"

namespace numrt::expression {

Library::~Library() = default;

bool Library::Load(const std::string& path, const std::string& argv0, std::string* message) {
  std::vector<std::string> candidates;
  if (!path.empty()) {
    candidates.push_back(path);
  } else {
    // An installed numrt takes the library installed beside it first, so
    // that a build tree left on the machine does not shadow it.
    const std::string here = loader::DirectoryOf(loader::ExecutablePath(argv0.c_str()));
    const std::string file = loader::LibraryFileName();
#ifdef _WIN32
    // Installed on Windows, the DLL lies beside numrt.exe in bin/, where the
    // system itself looks first.
    candidates.push_back(here + "/" + file);
#endif
#ifdef NUMRT_INSTALL_LIBDIR
    candidates.push_back(here + "/../" NUMRT_INSTALL_LIBDIR "/" + file + "." NUMRT_SOVERSION);
    candidates.push_back(here + "/../" NUMRT_INSTALL_LIBDIR "/" + file);
#endif
    candidates.push_back(here + "/../lib/" + file);
    candidates.push_back(here + "/../src/" + file);
#ifdef NUMRT_LIBRARY_PATH
    candidates.push_back(NUMRT_LIBRARY_PATH);
#endif
#ifndef _WIN32
    candidates.push_back(here + "/" + file);
#endif
  }
  std::string tried;
  for (const std::string& candidate : candidates) {
    if (!loader::FileExists(candidate)) {
      tried += "\n  " + candidate + ": not found";
      continue;
    }
    std::string why;
    if (!library_.Open(candidate, &why)) {
      tried += "\n  " + why;
      continue;
    }
    path_ = candidate;
#ifndef _WIN32
    // The path shown by --version: without "bin/.." and links.
    if (char* resolved = realpath(candidate.c_str(), nullptr)) {
      path_ = resolved;
      std::free(resolved);
    }
#endif
    return true;
  }
  *message = "cannot load the numrt library (use --library PATH):" + tried;
  return false;
}

void Library::Adopt(NumrtConstructorFn constructor, std::string name) {
  adopted_ = constructor;
  path_ = std::move(name);
}

std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
  return buf;
}

Session::Session(NumrtConstructorFn constructor, refhost::ReferenceHost& host)
    : host_(host), constructor_(constructor) {
  NumrtLibInstance* out = nullptr;
  instance_ = constructor(host_.context(), &out);
  if (instance_ != out) instance_ = nullptr;
}

Session::~Session() {
  if (instance_ != nullptr) Slot<NumrtDestroyFn>(NUMRT_SLOT_DESTROY)(instance_);
}

namespace {

// "AddWide", "Equal"; "slot 81" for a number that is no slot.
std::string SlotName(int slot) {
  if (!IsSlot(slot)) return "slot " + std::to_string(slot);
  return std::string(SlotOperation(slot)) + std::string(SlotFormSuffix(slot));
}

}  // namespace

Session::Call Session::Begin(int slot) {
  // Between two slot calls is where an evaluation can stop cleanly: every
  // host object of the line is held by the evaluator and goes back.
  if (interrupt != nullptr && *interrupt != 0) throw Interrupted{};
  Call c;
  c.slot = slot;
  c.name = SlotName(slot);
  c.errorMark = host_.errors.size();
  return c;
}

Session::Call Session::Begin(int slot, std::vector<std::string> args, uint32_t typeWord) {
  Call c = Begin(slot);
  c.args = std::move(args);
  c.hasTypeWord = true;
  c.typeWord = typeWord;
  return c;
}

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
    throw RuntimeError{host_.errors[call.errorMark], column,
                       "slot " + std::to_string(call.slot) + " " + call.name};
  }
}

void Session::End(const Call& call, const Value& result, int column) {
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
  if (stopAtErrors) throw RuntimeError{number, column, why};
}

}  // namespace numrt::expression
