// A session of the command: the loaded library, the reference host as its
// host, one library instance, and the record of the slot calls made (for
// --explain and for vector files).
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "expression/value.h"
#include "numrt/library_loader.h"

namespace numrt::expression {

// The loaded shared library and its one entry (see numrt/library_loader.h).
class Library {
 public:
  ~Library();
  // Tries the given path, or (when empty) the usual places: the installed
  // library directory beside bin/, the build tree's library directory, the
  // path the command was built with, next to the executable.  Returns false
  // with a message.
  bool Load(const std::string& path, const std::string& argv0, std::string* message);
  // A library linked into the program (fuzz targets): its entry, no file.
  void Adopt(NumrtConstructorFn constructor, std::string name);
  NumrtConstructorFn constructor() const {
    return adopted_ != nullptr ? adopted_ : library_.constructor();
  }
  const std::string& path() const { return path_; }

 private:
  loader::SharedLibrary library_;
  NumrtConstructorFn adopted_ = nullptr;
  std::string path_;
};

// Thrown when a slot raised a runtime error and the session stops at errors.
struct RuntimeError {
  int32_t number;
  int column;
  std::string context;  // the call that raised it: "slot 7 DivideWide"
};

// Thrown at the next slot call once the session's interrupt flag is set.
struct Interrupted {};

// A variable of the command's session.  A date is kept by its components:
// each use gets a fresh host date, so no host object outlives its line.
struct Variable {
  Value value;
  refhost::DateParts date;
  std::string name;  // as it was written when last assigned (Tab offers it so)
};

class Session {
 public:
  Session(Library& library, refhost::ReferenceHost& host) : Session(library.constructor(), host) {}
  // A host that links the library rather than loading it passes the entry.
  Session(NumrtConstructorFn constructor, refhost::ReferenceHost& host);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return instance_ != nullptr; }
  NumrtLibInstance* instance() const { return instance_; }
  refhost::ReferenceHost& host() { return host_; }
  NumrtConstructorFn constructor() const { return constructor_; }

  template <typename Fn>
  Fn Slot(int slot) const {
    return NUMRT_SLOT(instance_, slot, Fn);
  }

  // Call tracing.  Begin() notes the errors raised so far; End() writes the
  // trace line (when explaining) and, when stopping at errors, throws the
  // first error the call raised.
  struct Call {
    int slot;
    std::string name;  // the slot's name, from frame/slot_names.h
    std::vector<std::string> args;
    bool hasTypeWord = false;
    uint32_t typeWord = 0;
    size_t errorMark = 0;
  };
  Call Begin(int slot);
  // A call that takes a TypeWord, with its operands described.
  Call Begin(int slot, std::vector<std::string> args, uint32_t typeWord);
  void End(const Call& call, const std::string& result, int column);
  void End(const Call& call, const Value& result, int column);
  // Operand descriptions for the trace, made only while explaining.
  bool tracing() const { return explain != nullptr; }
  std::vector<std::string> Described(std::initializer_list<const Value*> values) const;
  // A host-side step (no slot): shown by --explain.
  void Note(const std::string& text);
  void RaiseHostError(int32_t number, int column, const std::string& why);

  bool stopAtErrors = true;
  // Replaying a recording (numrt check --host reference): the recorded
  // host's @locale lines and failure points are left out.
  bool replayWithReferenceHost = false;
  std::ostream* explain = nullptr;
  // Assigned on the command's own lines (names in lower case); "ans" is the
  // last result.
  std::map<std::string, Variable> variables;
  // The host's clock for now() and today() (tests set a fixed one).
  std::function<refhost::DateParts()> clock;
  // Set from a signal handler (Ctrl-C): the next slot call stops the
  // evaluation with Interrupted instead.
  const volatile std::sig_atomic_t* interrupt = nullptr;

 private:
  refhost::ReferenceHost& host_;
  NumrtConstructorFn constructor_;
  NumrtLibInstance* instance_ = nullptr;
};

std::string Hex32(uint32_t v);

}  // namespace numrt::expression
