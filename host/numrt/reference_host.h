// The reference host: a small host runtime that offers the library every
// object it calls on — the context with its RaiseError callback, host
// services, UTF-16 texts, dates, and a locale service whose settings a test
// or a tool can change between calls.  It counts references and live
// objects, records every error raised and every misuse of an object, and can
// be told to fail each call that the library has a failure path for.
//
// It is a test and tooling host: single-threaded per host object, and it
// keeps released objects until Collect() or destruction so that a use after
// release is recorded instead of touching freed memory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numrt/numrt.h"

namespace numrt::refhost {

// What the locale reports.  An empty optional makes the matching LocaleInfo
// call write nothing (and report failure).
struct LocaleSettings {
  std::optional<std::u16string> decimalSeparator = u".";
  std::optional<std::u16string> thousandsSeparator = u",";
  std::optional<std::u16string> currencySymbol = u"$";
  std::optional<int32_t> currencyDigits = 2;
};

// Switches that make host calls fail.
struct FailureSwitches {
  bool allocate = false;      // Allocate returns a failure status
  bool allocateNull = false;  // Allocate succeeds but delivers null
  // Allocate returns a failure status and still writes a block into the out
  // location: the block stays the host's (live until it frees it).
  bool allocateFailWithBlock = false;
  bool createObject = false;   // CreateObject fails, writes null
  bool getLocaleInfo = false;  // GetLocaleInfo fails, writes nothing
  bool createDate = false;     // CreateDate fails, writes nothing
};

// The failure schedule
// -------------------
// Every host call that has a failure path is counted; the schedule makes the
// N-th counted call fail (that call alone, or every counted call from the
// N-th on) in one of the styles real hosts show.  A fault-injection walk arms
// the schedule with N = 1, 2, ... and runs the same workload each time until
// a run ends with `injectedFailures == 0`:
//
//   ReferenceHost host;
//   host.Arm({.failAt = n, .fromThenOn = false, .style = FailureStyle::kStatusOutKept});
//   ... run the workload ...
//   if (host.injectedFailures == 0) break;   // the workload has fewer calls than n
//
// `calls` narrows the counting to some kinds (a mask of HostCallBit), e.g. to
// fail only text edits; calls of other kinds then neither count nor fail.  A
// fuzzer draws all four fields from its input.  `callsByKind` counts every
// call, scheduled or not, so a walk can check that its workload reaches every
// kind, and `injectedByKind` what failed.  The FailureSwitches above still
// work beside the schedule.
enum class HostCall : int32_t {
  kAllocate,       // HostServices.Allocate
  kCreateString,   // HostServices.CreateString
  kCreateDate,     // HostServices.CreateDate
  kCreateObject,   // HostServices.CreateObject
  kGetLocaleInfo,  // LocaleService.GetLocaleInfo
  kLocaleGetter,   // LocaleInfo.GetDecimalSeparator/GetThousandsSeparator/
                   // GetCurrencySymbol/GetCurrencyDigits
  kSubstring,      // HostString.Substring
  kGetChars,       // HostString.GetChars
  kFind,           // HostString.Find
  kGetDate,        // HostDate.GetDate
  kGetTime,        // HostDate.GetTime
  kTextEdit,       // HostString.Delete/Assign/Prepend/Append/Insert/SetCharAt
  kLength,         // HostString.Length (fails by answering a negative length)
};
constexpr int kHostCallKinds = 13;
constexpr uint32_t HostCallBit(HostCall call) { return 1u << static_cast<int32_t>(call); }
constexpr uint32_t kEveryHostCall = (1u << kHostCallKinds) - 1;
const char* HostCallName(HostCall call);

enum class FailureStyle : int32_t {
  // A failure status; an out pointer receives null (a value out, such as the
  // currency digits or a date's fields, is left as it was).
  kStatusNullOut,
  // A failure status; the out location is left exactly as it was.
  kStatusOutKept,
  // A success status, but an out pointer receives null (a value out is left
  // as it was).  A text edit in this style does its edit and reports the
  // positive status 1, which is no failure.
  kSuccessNullOut,
};
// HostString.Length has neither a status nor an out: a failing Length
// answers a negative length, INT32_MIN in the first style and -1 in the
// other two.
const char* FailureStyleName(FailureStyle style);

struct FailureSchedule {
  int64_t failAt = 0;       // the counted call that fails first, from 1; 0: none fails
  bool fromThenOn = false;  // false: that call alone; true: it and every later one
  FailureStyle style = FailureStyle::kStatusNullOut;
  uint32_t calls = kEveryHostCall;  // the kinds that count, as HostCallBit bits
};

struct InjectedFailure {
  HostCall call;
  int64_t number;  // its place among the counted calls
  FailureStyle style;
};

struct DateParts {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateParts&) const = default;
};

enum class ObjectKind : int32_t { kString, kDate, kLocaleService, kLocaleInfo, kServices };

class ReferenceHost {
 public:
  ReferenceHost();
  ~ReferenceHost();
  ReferenceHost(const ReferenceHost&) = delete;
  ReferenceHost& operator=(const ReferenceHost&) = delete;

  NumrtHostContext* context();

  LocaleSettings locale;
  FailureSwitches fail;
  // ORed into every HostString.CharAt answer: a host may hand a code unit
  // back in a 32-bit word whose upper 16 bits are set.  The library takes
  // the low 16 bits alone.
  uint32_t charAtUpperBits = 0;

  // The failure schedule (see above).  Arm() sets it and clears the counts
  // below; assigning `schedule` directly keeps them.
  FailureSchedule schedule;
  void Arm(const FailureSchedule& s);
  int64_t scheduledCalls = 0;    // calls counted by the schedule so far
  int64_t injectedFailures = 0;  // calls the schedule made fail
  std::optional<InjectedFailure> firstInjected;
  std::array<int64_t, kHostCallKinds> callsByKind{};  // every call with a failure path
  std::array<int64_t, kHostCallKinds> injectedByKind{};

  // Host calls seen from outside.  A recorder between this host and the
  // library (libnumrt_record) reads the objects it records through these
  // same methods; while `untracked` answers nonzero (the recorder's
  // NumrtRecordIsReading) a call is neither counted, logged nor failed.
  // `callLog`, when set, receives every other call with a failure path, in
  // order.  The failure points make the n-th call of a kind, counted from
  // SetFailurePoints, fail in the first style (a replayed recording's host
  // failures).
  void SetUntracked(int (*untracked)());
  void SetCallLog(std::vector<HostCall>* log);
  void SetFailurePoints(std::vector<std::pair<HostCall, int64_t>> points);

  // Marks an object the library is lent but does not own (an operand, or
  // whatever the caller's result variable held): any edit of it, or a
  // release below the references it has now, is recorded in `faults`.
  void Guard(const void* object);
  void Unguard(const void* object);  // before the owner releases it

  // Every error number raised through RaiseError, in order.
  std::vector<int32_t> errors;
  void ClearErrors() { errors.clear(); }

  // New objects, each carrying one reference that the caller owns.
  NumrtHostString* NewString(std::u16string_view text);
  NumrtHostString* NewString(std::string_view latin1);
  NumrtHostDate* NewDate(const DateParts& parts);

  // Reading objects (no reference is taken).
  static std::u16string Text(NumrtHostString* s);
  // The characters of a text a slot handed over, releasing its reference;
  // empty for null.
  static std::u16string TakeText(NumrtHostString* s);
  // The parts of a date a slot handed over, releasing its reference;
  // nothing for null (the null date).
  static std::optional<DateParts> TakeDate(NumrtHostDate* d);
  static std::string Utf8(NumrtHostString* s);
  static std::string Utf8(std::u16string_view text);  // lone surrogates kept as they are
  static DateParts Parts(NumrtHostDate* d);
  static int32_t RefCount(const void* object);

  // Accounting.  Live means created and not yet released to zero.
  int32_t LiveObjects() const;  // strings, dates and locale objects
  int32_t LiveObjects(ObjectKind kind) const;
  int32_t LiveBlocks() const { return liveBlocks_; }
  int32_t createObjectCalls = 0;
  int32_t getLocaleInfoCalls = 0;
  int32_t allocateCalls = 0;
  int32_t freeCalls = 0;
  // Misuse: a release below zero, a call on a released object, a free of a
  // block this host did not hand out, an index outside the text (Insert,
  // Delete and SetCharAt, and CharAt before index 0).  Tests expect this to
  // stay empty.
  std::vector<std::string> faults;
  // The latest releases of locale objects, in order ("LocaleInfo",
  // "LocaleService"): at most kLocaleReleasesKept, the oldest dropped first,
  // so a host that serves a million instances keeps a bounded record.
  static constexpr size_t kLocaleReleasesKept = 16;
  std::vector<std::string> localeReleases;
  int64_t localeReleaseCount = 0;  // all of them

  // Frees the records of released objects.
  void Collect();
  // Released objects are kept (so a later use is recorded as a fault) until
  // Collect(); long runs such as benchmarks and fuzzing turn this off to
  // recycle each object's record at its last release (no heap traffic per
  // object once the pool is warm).
  bool keepReleasedObjects = true;

  struct Object;  // implementation detail, public for the method tables

 private:
  friend struct Methods;
  // Counts a call of the given kind; the style to fail it in, if it fails.
  std::optional<FailureStyle> Inject(HostCall call);
  Object* NewObject(ObjectKind kind);
  [[gnu::noinline]] Object* AllocateObject(ObjectKind kind);
  void Forget(Object* object);

  // Whether any of the observers above is set: the one branch the
  // ordinary path takes for them.
  bool observed_ = false;
  int (*untracked_)() = nullptr;
  std::vector<HostCall>* callLog_ = nullptr;
  std::vector<std::pair<HostCall, int64_t>> failurePoints_;
  std::array<int64_t, kHostCallKinds> pointCounts_{};
  std::optional<FailureStyle> Observe(HostCall call, bool* skip);
  void UpdateObserved() {
    observed_ = untracked_ != nullptr || callLog_ != nullptr || !failurePoints_.empty();
  }

  struct ContextRecord {
    NumrtHostContext context;  // first: RaiseError receives its address
    ReferenceHost* host;
  };
  ContextRecord record_{};
  Object* services_ = nullptr;
  std::vector<Object*> objects_;
  Object* pool_ = nullptr;  // records freed at their last release, for reuse
  std::u16string scratch_;  // the characters of the text edit in progress
  std::vector<void*> blocks_;
  int32_t liveBlocks_ = 0;
};

// A library instance created through a constructor entry and destroyed when
// it goes out of scope (unless destroyed already).
class Instance {
 public:
  Instance(ReferenceHost& host, NumrtConstructorFn constructor);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  NumrtLibInstance* get() const { return instance_; }
  explicit operator bool() const { return instance_ != nullptr; }
  template <typename Fn>
  Fn Slot(int slot) const {
    return NUMRT_SLOT(instance_, slot, Fn);
  }
  // Calls slot 0 and returns its status.
  int32_t Destroy();

 private:
  NumrtLibInstance* instance_ = nullptr;
};

}  // namespace numrt::refhost
