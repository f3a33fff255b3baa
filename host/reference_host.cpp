/*
 * Backs the objects a library calls on its host with one record type and fills the method tables
 * that lead to it. A call comes in through the table in the record's first word, casts the
 * interface pointer back to the record, and works on that record or on the host it points to.
 * Calls with a failure path pass through Inject, which counts them, asks the observers, and then
 * asks the schedule whether to fail. Records come from the pool or the heap and stay in the host's
 * list after their last release, until Collect or the destructor deletes them. Nothing here locks,
 * so calls on one host must not overlap.
 */
#include "numrt/reference_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace numrt::refhost {

namespace {

// The schedule's count and decision once it is armed; kept out of line so
// that the disarmed path every host call takes is a count and one branch.
[[gnu::noinline]] std::optional<FailureStyle> InjectArmed(ReferenceHost& host, HostCall call) {
  const FailureSchedule& schedule = host.schedule;
  // A kind outside the mask leaves before the counter moves, so it takes no number and cannot
  // shift the call that fails.
  if ((schedule.calls & HostCallBit(call)) == 0) return std::nullopt;
  const int64_t n = ++host.scheduledCalls;
  // With failAt 3, calls 1 and 2 pass and 3 fails. Call 4 then passes, or fails too when
  // fromThenOn is set.
  if (n < schedule.failAt || (!schedule.fromThenOn && n != schedule.failAt)) {
    return std::nullopt;
  }
  // This total covers the schedule alone. Failures from SetFailurePoints raise injectedByKind but
  // not this count, so a walk that waits for zero is not misled by them.
  ++host.injectedFailures;
  ++host.injectedByKind[static_cast<size_t>(call)];
  if (!host.firstInjected) host.firstInjected = InjectedFailure{call, n, schedule.style};
  return schedule.style;
}

}  // namespace

// Answers for the observers ahead of the schedule. An untracked call and a call that simply does
// not fail both return nothing, so skip is what tells Inject not to count the first.
std::optional<FailureStyle> ReferenceHost::Observe(HostCall call, bool* skip) {
  *skip = untracked_ != nullptr && untracked_() != 0;
  if (*skip) return std::nullopt;
  // Logged before the decision to fail, so a call that a failure point refuses is in the log as
  // well.
  if (callLog_ != nullptr) callLog_->push_back(call);
  if (failurePoints_.empty()) return std::nullopt;
  const int64_t n = ++pointCounts_[static_cast<size_t>(call)];
  // The number counts calls of one kind, not calls overall: the point {kFind, 2} fails the second
  // Find however many other calls lie between.
  for (const auto& [kind, number] : failurePoints_) {
    if (kind == call && number == n) {
      ++injectedByKind[static_cast<size_t>(call)];
      return FailureStyle::kStatusNullOut;
    }
  }
  return std::nullopt;
}

// Null removes the observer. A set function is asked again at each call that reaches Inject, so
// its answer may change between calls.
void ReferenceHost::SetUntracked(int (*untracked)()) {
  untracked_ = untracked;
  UpdateObserved();
}
// The log is borrowed, not copied: it must outlive its use here or be detached by passing null.
void ReferenceHost::SetCallLog(std::vector<HostCall>* log) {
  callLog_ = log;
  UpdateObserved();
}
// Replaces the earlier points and restarts the per-kind counts, so the numbers are relative to
// this moment. An empty list switches the points off.
void ReferenceHost::SetFailurePoints(std::vector<std::pair<HostCall, int64_t>> points) {
  failurePoints_ = std::move(points);
  pointCounts_.fill(0);
  UpdateObserved();
}

// The order matters: an untracked call returns before any count, and a call failed by a point
// returns before the schedule, so it takes no number in scheduledCalls.
inline std::optional<FailureStyle> ReferenceHost::Inject(HostCall call) {
  if (observed_) [[unlikely]] {
    bool skip = false;
    const auto failure = Observe(call, &skip);
    if (skip) return std::nullopt;
    if (failure) {
      ++callsByKind[static_cast<size_t>(call)];
      return failure;
    }
  }
  ++callsByKind[static_cast<size_t>(call)];
  // Zero or a negative failAt means disarmed. The call still counts in callsByKind, but
  // scheduledCalls stands still.
  if (schedule.failAt <= 0) [[likely]]
    return std::nullopt;
  return InjectArmed(*this, call);
}

namespace {

// Statuses only this host gives; the others are the public header's
// NUMRT_S_OK, NUMRT_S_FALSE (a success that is not plain), NUMRT_E_INVALIDARG
// and NUMRT_E_FAIL.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
// Like kOutOfMemory, this has its top bit set, so it is negative as an int32_t, which is how a
// status of this form marks failure.
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154u);

const NumrtGuid kLocaleClassId = NUMRT_LOCALE_CLASS_ID_INIT;
const NumrtGuid kLocaleInterfaceId = NUMRT_LOCALE_INTERFACE_ID_INIT;

// A null id matches nothing, so CreateObject can pass on the library's pointers unchecked.
bool SameGuid(const NumrtGuid* a, const NumrtGuid& b) {
  return a != nullptr && a->data1 == b.data1 && a->data2 == b.data2 && a->data3 == b.data3 &&
         std::memcmp(a->data4, b.data4, sizeof b.data4) == 0;
}

// These names become part of the texts in faults and localeReleases, so renaming one changes what
// a test that compares those texts sees.
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kString: return "HostString";
    case ObjectKind::kDate: return "HostDate";
    case ObjectKind::kLocaleService: return "LocaleService";
    case ObjectKind::kLocaleInfo: return "LocaleInfo";
    case ObjectKind::kServices: return "HostServices";
  }
  return "object";
}

}  // namespace

namespace {

// A string record's characters.  std::u16string is not standard layout in
// every C++ library (emscripten's is not), so the record keeps it in storage
// of its own: the record stays standard layout whatever the library.
class TextStorage {
 public:
  // Placement new starts the string's lifetime inside the raw bytes, so get() is valid from here
  // until the destructor.
  TextStorage() { new (bytes_) std::u16string(); }
  // The compiler sees plain bytes and would not destroy the string itself. Without this call a
  // long text's heap buffer would leak.
  ~TextStorage() { get().~basic_string(); }
  // A bytewise copy would leave two strings owning one buffer, so copying is ruled out, and with
  // it copying of the records.
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;
  // The cast alone yields a pointer to the byte array; launder makes it a valid pointer to the
  // string living there.
  std::u16string& get() { return *std::launder(reinterpret_cast<std::u16string*>(bytes_)); }

 private:
  alignas(std::u16string) unsigned char bytes_[sizeof(std::u16string)];
};

}  // namespace

// Every object is one standard-layout record whose first word is its method
// table, so the interface pointer and the record pointer are the same.
struct ReferenceHost::Object {
  // Must stay the first field: callers find the table through it, and the casts between interface
  // and record rely on both sharing one address.
  const void* methods;
  ReferenceHost* host;
  // Zero means released. The record may still be in memory then, waiting for Collect or reuse, and
  // Usable reads this field to notice late calls.
  int32_t refs;
  ObjectKind kind;
  TextStorage characters;  // strings
  DateParts date;          // dates
  size_t index;            // position in the host's list
  Object* nextFree;        // the pool's next record, while pooled
  // The floor for Release: going below it is recorded as a fault. At 0 the floor cannot be
  // crossed, because Release stops at zero references.
  int32_t guardRefs;       // references when guarded (0: not guarded)
  std::u16string& text() { return characters.get(); }
};
// Standard layout is what guarantees that a pointer to the record is also a pointer to its first
// field. A new field that breaks this stops the build here.
static_assert(std::is_standard_layout_v<ReferenceHost::Object>);

// Static functions, so their addresses fit the plain function pointers of the tables. On strings,
// dates and locale objects Usable runs before Inject, so a call on a released object records a
// fault and takes no number in the schedule. As a friend of the host, this struct reaches Inject,
// scratch_ and blocks_.
struct Methods {
  using Object = ReferenceHost::Object;

  // Does no check of its own: the pointer must be one of this host's records, not null and not yet
  // deleted.
  static Object* Of(const void* iface) {
    return reinterpret_cast<Object*>(const_cast<void*>(iface));
  }

  // Records a call on a released object; the call then fails.  The check
  // sits on every method, so the recording is kept out of line.
  static bool Usable(Object* o, const char* method) {
    // A late call is noticed while the record still holds zero references. Once the pool hands the
    // record to a new object, the count is 1 again and an old pointer looks valid, which is why
    // keepReleasedObjects is on by default.
    if (o->refs > 0) [[likely]]
      return true;
    RecordUseAfterRelease(o, method);
    return false;
  }
  [[gnu::cold, gnu::noinline]] static void RecordUseAfterRelease(Object* o, const char* method) {
    o->host->faults.push_back(std::string(KindName(o->kind)) + "." + method +
                              " called after its last release");
  }

  // An index outside the text: the call fails and the misuse is recorded.
  [[gnu::cold, gnu::noinline]] static void RecordBadIndex(Object* o, const char* method,
                                                          int32_t index) {
    o->host->faults.push_back(std::string(KindName(o->kind)) + "." + method + " at index " +
                              std::to_string(index) + " of a text of " +
                              std::to_string(o->text().size()));
  }

  // Records and nothing more: the edit or release that led here goes on, so the object really
  // changes.
  [[gnu::cold, gnu::noinline]] static void RecordGuarded(Object* o, const char* what) {
    o->host->faults.push_back(std::string(KindName(o->kind)) + "." + what +
                              " on an object the library does not own");
  }

  // What a scheduled failure leaves in a pointer out and reports.
  template <typename T>
  static int32_t FailPointer(FailureStyle style, T** out, int32_t failure) {
    // The three styles give null with the failure, an untouched out with the failure, and null
    // with NUMRT_S_OK.
    if (style != FailureStyle::kStatusOutKept) *out = nullptr;
    return style == FailureStyle::kSuccessNullOut ? NUMRT_S_OK : failure;
  }
  // A value out (digits, a date's fields, an index) is never written.
  static int32_t FailValue(FailureStyle style, int32_t failure) {
    return style == FailureStyle::kSuccessNullOut ? NUMRT_S_OK : failure;
  }

  // Every text edit passes here first: a guarded text records the write,
  // and the schedule may refuse the edit (failure status, text untouched)
  // or let it through with the positive status 1.
  static bool EditAllowed(Object* o, const char* method, int32_t* status) {
    *status = NUMRT_S_OK;
    // Every way out sets status, so a caller that is refused can return it as it stands.
    if (!Usable(o, method)) {
      *status = NUMRT_E_FAIL;
      return false;
    }
    // Recorded before the schedule is asked, so an attempted edit of a guarded text is a fault
    // even when the schedule then refuses it.
    if (o->guardRefs > 0) RecordGuarded(o, method);
    if (auto style = o->host->Inject(HostCall::kTextEdit)) {
      if (*style != FailureStyle::kSuccessNullOut) {
        *status = kOutOfMemory;
        return false;
      }
      *status = NUMRT_S_FALSE;
    }
    // The caller goes on to its edit and returns status instead of a fixed NUMRT_S_OK. That is how
    // NUMRT_S_FALSE from the third style reaches the library with the edit done.
    return true;
  }

  // A template so that each instance has the exact signature its table slot expects; the body is
  // the same for all of them.
  template <typename T>
  static int32_t AddRef(T* self) {
    Object* o = Of(self);
    // A released object cannot be revived: the count stays at zero and the answer is 0.
    if (!Usable(o, "AddRef")) return 0;
    return ++o->refs;
  }

  static void LastRelease(Object* o) {
    if (o->kind == ObjectKind::kLocaleService || o->kind == ObjectKind::kLocaleInfo) {
      std::vector<std::string>& record = o->host->localeReleases;
      // At 16 entries the oldest goes before the new one is added, so the list stays at 16 while
      // localeReleaseCount keeps growing.
      if (record.size() == ReferenceHost::kLocaleReleasesKept) record.erase(record.begin());
      record.emplace_back(KindName(o->kind));
      ++o->host->localeReleaseCount;
    }
    // Must come last, since from here on the next NewObject may turn the record into an object of
    // another kind.
    if (!o->host->keepReleasedObjects) o->host->Forget(o);
  }

  template <typename T>
  static int32_t Release(T* self) {
    Object* o = Of(self);
    if (!Usable(o, "Release")) return 0;
    const int32_t refs = --o->refs;
    // For a text guarded at 2 references, AddRef to 3 and Release back to 2 is fine; one more
    // Release gives 1, which is below 2 and is recorded.
    if (refs < o->guardRefs) RecordGuarded(o, "Release");
    if (refs == 0) LastRelease(o);
    return refs;
  }

  // Text handed over by the library: pointer, first character, count (-1 up
  // to the terminating 0), wide flag.
  // The characters are copied out first: they may come from the very text
  // being edited (a pointer from its GetChars).
  static bool Decode(const void* p, int32_t start, int32_t count, int32_t wide,
                     std::u16string* out) {
    // Clearing keeps the capacity, so repeated edits through the host's scratch_ seldom need to
    // allocate.
    out->clear();
    // Null stands for the empty text: a count of 0 or -1 is accepted, while a count of 3 is
    // refused because there is nothing to read.
    if (p == nullptr) return count <= 0;
    if (start < 0 || count < -1) return false;
    if (wide != 0) {
      // The start is in units of the text: a start of 2 skips two code units here, which is four
      // bytes, but two bytes in the narrow branch.
      const char16_t* s = static_cast<const char16_t*>(p) + start;
      size_t n = 0;
      if (count == -1) {
        while (s[n] != 0) ++n;
      } else {
        n = static_cast<size_t>(count);
      }
      out->assign(s, n);
    } else {
      // Unsigned, so a byte above 0x7F widens to the same value: 0xE9 becomes U+00E9 and is not
      // sign-extended to 0xFFE9.
      const unsigned char* s = static_cast<const unsigned char*>(p) + start;
      // With a count of -1 the ending zero stops the loop and is not copied; with an explicit
      // count, zero bytes inside the text are copied like others.
      for (int32_t i = 0; count == -1 ? s[i] != 0 : i < count; ++i) out->push_back(s[i]);
    }
    return true;
  }

  // HostString ---------------------------------------------------------------
  static int32_t Length(NumrtHostString* self) {
    Object* o = Of(self);
    if (!Usable(o, "Length")) return 0;
    if (auto style = o->host->Inject(HostCall::kLength)) {
      return *style == FailureStyle::kStatusNullOut ? INT32_MIN : -1;
    }
    // Counts UTF-16 code units, so a character stored as a surrogate pair counts as 2.
    return static_cast<int32_t>(o->text().size());
  }
  static int32_t Delete(NumrtHostString* self, int32_t index, int32_t count) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "Delete", &status)) return status;
    const int32_t length = static_cast<int32_t>(o->text().size());
    // An index equal to the length is allowed and deletes nothing.
    if (index < 0 || index > length) {
      RecordBadIndex(o, "Delete", index);
      return NUMRT_E_INVALIDARG;
    }
    // A negative count is refused by status alone; unlike a bad index it leaves no entry in
    // faults.
    if (count < 0) return NUMRT_E_INVALIDARG;
    // Cuts the count to what is left: in a text of 5, index 3 with count 10 removes 2 units.
    // Comparing with length - index also avoids the overflow that index + count could cause.
    o->text().erase(static_cast<size_t>(index),
                    static_cast<size_t>(std::min(count, length - index)));
    return status;
  }
  static int32_t Assign(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                        int32_t wide) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "Assign", &status)) return status;
    std::u16string& t = o->host->scratch_;
    // A refused text leaves before the assignment, so the old characters survive.
    if (!Decode(p, start, count, wide, &t)) return NUMRT_E_INVALIDARG;
    // A copy, not a move, so scratch_ keeps its buffer for the next edit.
    o->text() = t;
    return status;
  }
  static int32_t Prepend(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                         int32_t wide) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "Prepend", &status)) return status;
    std::u16string& t = o->host->scratch_;
    if (!Decode(p, start, count, wide, &t)) return NUMRT_E_INVALIDARG;
    o->text().insert(0, t);
    return status;
  }
  static int32_t Append(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                        int32_t wide) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "Append", &status)) return status;
    std::u16string& t = o->host->scratch_;
    if (!Decode(p, start, count, wide, &t)) return NUMRT_E_INVALIDARG;
    o->text().append(t);
    return status;
  }
  static int32_t Insert(NumrtHostString* self, int32_t index, const void* p, int32_t start,
                        int32_t count, int32_t wide) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "Insert", &status)) return status;
    // The index is checked before the text is decoded, so a bad index is recorded even when the
    // text arguments are bad too. An index equal to the length appends.
    if (index < 0 || index > static_cast<int32_t>(o->text().size())) {
      RecordBadIndex(o, "Insert", index);
      return NUMRT_E_INVALIDARG;
    }
    std::u16string& t = o->host->scratch_;
    if (!Decode(p, start, count, wide, &t)) return NUMRT_E_INVALIDARG;
    o->text().insert(static_cast<size_t>(index), t);
    return status;
  }
  // Hands out the record's own buffer without copying. The pointer holds until the text is next
  // edited or the record is reused or deleted, so the library must not keep it across an edit.
  static int32_t GetChars(NumrtHostString* self, const uint16_t** out, int32_t) {
    Object* o = Of(self);
    if (!Usable(o, "GetChars")) return NUMRT_E_FAIL;
    if (auto style = o->host->Inject(HostCall::kGetChars))
      return FailPointer(*style, out, NUMRT_E_FAIL);
    *out = reinterpret_cast<const uint16_t*>(o->text().c_str());
    return NUMRT_S_OK;
  }
  // Searches from the first code unit for an exact match. The answer 1 means not found, and
  // outIndex is then left alone.
  static int32_t Find(NumrtHostString* self, const uint16_t* needle, int32_t, int32_t,
                      int32_t* outIndex) {
    Object* o = Of(self);
    // A null needle is answered before Inject, so such a call is not counted.
    if (!Usable(o, "Find") || needle == nullptr) return 1;
    if (auto style = o->host->Inject(HostCall::kFind)) return FailValue(*style, NUMRT_E_FAIL);
    std::u16string n;
    // The needle ends at its first zero. An empty needle matches at index 0.
    for (const uint16_t* p = needle; *p != 0; ++p) n.push_back(*p);
    const size_t at = o->text().find(n);
    if (at == std::u16string::npos) return 1;
    *outIndex = static_cast<int32_t>(at);
    return 0;
  }
  static int32_t SetCharAt(NumrtHostString* self, int32_t index, uint32_t codeUnit) {
    Object* o = Of(self);
    int32_t status;
    if (!EditAllowed(o, "SetCharAt", &status)) return status;
    // Stricter than Insert: an index equal to the length is refused, as there is no code unit
    // there to replace.
    if (index < 0 || index >= static_cast<int32_t>(o->text().size())) {
      RecordBadIndex(o, "SetCharAt", index);
      return NUMRT_E_INVALIDARG;
    }
    // Drops the upper half, so 0x00010041 stores U+0041.
    o->text()[static_cast<size_t>(index)] = static_cast<char16_t>(codeUnit & 0xFFFFu);
    return status;
  }
  // Has no failure path, so it does not go through Inject and is missing from the counts and the
  // call log.
  static uint32_t CharAt(NumrtHostString* self, int32_t index) {
    Object* o = Of(self);
    if (!Usable(o, "CharAt")) return 0;
    // At or past the end is 0 by the interface; before index 0 is misuse.
    if (index < 0) RecordBadIndex(o, "CharAt", index);
    if (index < 0 || index >= static_cast<int32_t>(o->text().size())) return 0;
    // With charAtUpperBits at 0xFFFF0000, a stored U+0041 is answered as 0xFFFF0041. The 0 for an
    // index outside the text returns earlier, without these bits.
    return o->text()[static_cast<size_t>(index)] | o->host->charAtUpperBits;
  }
  static int32_t Substring(NumrtHostString* self, int32_t start, int32_t, NumrtHostString** out) {
    Object* o = Of(self);
    if (!Usable(o, "Substring")) return NUMRT_E_FAIL;
    if (auto style = o->host->Inject(HostCall::kSubstring)) {
      return FailPointer(*style, out, kOutOfMemory);
    }
    const int32_t length = static_cast<int32_t>(o->text().size());
    // An outside start is clamped, not recorded: in a text of 5, start 2 gives the last 3 units, 9
    // gives an empty text and -1 the whole. The view passed to NewString stays valid because this
    // text is live and its record cannot be in the pool.
    const int32_t from = std::clamp(start, 0, length);
    *out = o->host->NewString(std::u16string_view(o->text()).substr(static_cast<size_t>(from)));
    return NUMRT_S_OK;
  }

  // HostDate -----------------------------------------------------------------
  static int32_t GetDate(NumrtHostDate* self, int32_t* y, int32_t* m, int32_t* d) {
    Object* o = Of(self);
    if (!Usable(o, "GetDate")) return NUMRT_E_FAIL;
    if (auto style = o->host->Inject(HostCall::kGetDate)) return FailValue(*style, NUMRT_E_FAIL);
    *y = o->date.year;
    *m = o->date.month;
    *d = o->date.day;
    return NUMRT_S_OK;
  }
  static int32_t GetTime(NumrtHostDate* self, int32_t* h, int32_t* mi, int32_t* s,
                         int32_t* unused) {
    Object* o = Of(self);
    if (!Usable(o, "GetTime")) return NUMRT_E_FAIL;
    if (auto style = o->host->Inject(HostCall::kGetTime)) return FailValue(*style, NUMRT_E_FAIL);
    *h = o->date.hour;
    *mi = o->date.minute;
    *s = o->date.second;
    // This out, unlike the other three, may be null.
    if (unused != nullptr) *unused = 0;
    return NUMRT_S_OK;
  }

  // LocaleService and LocaleInfo ---------------------------------------------
  static int32_t GetLocaleInfo(NumrtLocaleService* self, NumrtLocaleInfo** out) {
    Object* o = Of(self);
    if (!Usable(o, "GetLocaleInfo")) return NUMRT_E_FAIL;
    ReferenceHost* h = o->host;
    // Raised before Inject, so calls that fail or are untracked count here although callsByKind
    // may not show them.
    ++h->getLocaleInfoCalls;
    if (auto style = h->Inject(HostCall::kGetLocaleInfo))
      return FailPointer(*style, out, NUMRT_E_FAIL);
    // The switch is read after the schedule, so a call it refuses has still taken its number
    // there.
    if (h->fail.getLocaleInfo) return NUMRT_E_FAIL;
    *out = reinterpret_cast<NumrtLocaleInfo*>(h->NewObject(ObjectKind::kLocaleInfo));
    return NUMRT_S_OK;
  }
  // The member pointer picks which setting to read, and method is just the name that a fault text
  // would show.
  static int32_t TextSetting(NumrtLocaleInfo* self, const char* method,
                             std::optional<std::u16string> LocaleSettings::*field,
                             NumrtHostString** out) {
    Object* o = Of(self);
    if (!Usable(o, method)) return NUMRT_E_FAIL;
    if (auto style = o->host->Inject(HostCall::kLocaleGetter)) {
      return FailPointer(*style, out, NUMRT_E_FAIL);
    }
    // Read from the host at the time of the call, not when the LocaleInfo was made, so a changed
    // setting shows up in objects the library already holds.
    const auto& value = o->host->locale.*field;
    // An empty setting fails without touching out, unlike a scheduled failure, which may write
    // null.
    if (!value) return NUMRT_E_FAIL;
    *out = o->host->NewString(std::u16string_view(*value));
    return NUMRT_S_OK;
  }
  static int32_t GetDecimalSeparator(NumrtLocaleInfo* self, NumrtHostString** out) {
    return TextSetting(self, "GetDecimalSeparator", &LocaleSettings::decimalSeparator, out);
  }
  static int32_t GetThousandsSeparator(NumrtLocaleInfo* self, NumrtHostString** out) {
    return TextSetting(self, "GetThousandsSeparator", &LocaleSettings::thousandsSeparator, out);
  }
  static int32_t GetCurrencySymbol(NumrtLocaleInfo* self, NumrtHostString** out) {
    return TextSetting(self, "GetCurrencySymbol", &LocaleSettings::currencySymbol, out);
  }
  static int32_t GetCurrencyDigits(NumrtLocaleInfo* self, int32_t* out) {
    Object* o = Of(self);
    if (!Usable(o, "GetCurrencyDigits")) return NUMRT_E_FAIL;
    // Shares its kind with the three text getters, so the four are numbered in one sequence.
    if (auto style = o->host->Inject(HostCall::kLocaleGetter))
      return FailValue(*style, NUMRT_E_FAIL);
    if (!o->host->locale.currencyDigits) return NUMRT_E_FAIL;
    *out = *o->host->locale.currencyDigits;
    return NUMRT_S_OK;
  }

  // HostServices -------------------------------------------------------------
  static ReferenceHost* HostOf(NumrtHostServices* self) { return Of(self)->host; }

  // The services methods skip the Usable check, because the services record keeps its one
  // reference for as long as the host lives.
  static int32_t CreateObject(NumrtHostServices* self, const NumrtGuid* classId, void*,
                              const NumrtGuid* interfaceId, void** out) {
    ReferenceHost* h = HostOf(self);
    ++h->createObjectCalls;
    if (auto style = h->Inject(HostCall::kCreateObject)) {
      return FailPointer(*style, out, kClassNotRegistered);
    }
    *out = nullptr;
    if (h->fail.createObject) return NUMRT_E_FAIL;
    // Both ids must match. The status differs from that of the createObject switch, so a caller
    // can tell an unknown class from a forced failure.
    if (!SameGuid(classId, kLocaleClassId) || !SameGuid(interfaceId, kLocaleInterfaceId)) {
      return kClassNotRegistered;
    }
    *out = h->NewObject(ObjectKind::kLocaleService);
    return NUMRT_S_OK;
  }
  // A null text8 gives an empty text. Otherwise the bytes up to the ending zero become one code
  // unit each, with no UTF-8 decoding.
  static int32_t CreateString(NumrtHostServices* self, const char* text8, NumrtHostString** out) {
    if (auto style = HostOf(self)->Inject(HostCall::kCreateString)) {
      return FailPointer(*style, out, kOutOfMemory);
    }
    *out = HostOf(self)->NewString(std::string_view(text8 == nullptr ? "" : text8));
    return NUMRT_S_OK;
  }
  static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
    ReferenceHost* h = HostOf(self);
    ++h->allocateCalls;
    if (auto style = h->Inject(HostCall::kAllocate)) {
      return FailPointer(*style, outBlock, kOutOfMemory);
    }
    // The schedule comes first, then allocate, then allocateNull: with both switches on, the call
    // fails and the out location is left alone.
    if (h->fail.allocate) return kOutOfMemory;
    if (h->fail.allocateNull) {
      *outBlock = nullptr;
      return NUMRT_S_OK;
    }
    // malloc(0) may return null, which the next line would take for exhausted memory, so an empty
    // request gets one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return kOutOfMemory;
    // Garbage, not zeros: a field the library forgets to set shows up.
    std::memset(block, 0xA5, size);
    // Being listed is what lets Free recognise the block and the destructor release it if the
    // library does not.
    h->blocks_.push_back(block);
    ++h->liveBlocks_;
    *outBlock = block;
    // The failure status comes with the block written: it is still a live
    // block of this host, which the library must neither use nor free.
    return h->fail.allocateFailWithBlock ? kOutOfMemory : NUMRT_S_OK;
  }
  // Takes the address of the caller's variable so that it can set it to null after freeing.
  static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
    ReferenceHost* h = HostOf(self);
    ++h->freeCalls;
    void* block = *addressOfVariable;
    // Looks for the exact start address by a linear search, so the cost grows with the number of
    // live blocks.
    auto it = std::find(h->blocks_.begin(), h->blocks_.end(), block);
    // Null is not in the list either, so freeing a null variable is recorded as a fault, as is
    // freeing the same block again through a second copy of its pointer. The variable keeps its
    // value.
    if (it == h->blocks_.end()) {
      h->faults.push_back("Free of a block this host did not allocate");
      return NUMRT_E_INVALIDARG;
    }
    h->blocks_.erase(it);
    --h->liveBlocks_;
    std::free(block);
    *addressOfVariable = nullptr;
    return NUMRT_S_OK;
  }
  // Stores the fields as they come, without a range check: a month of 13 would be read back by
  // GetDate as 13.
  static int32_t CreateDate(NumrtHostServices* self, int32_t y, int32_t m, int32_t d, int32_t hh,
                            int32_t mi, int32_t s, int32_t, NumrtHostDate** out) {
    ReferenceHost* h = HostOf(self);
    if (auto style = h->Inject(HostCall::kCreateDate))
      return FailPointer(*style, out, NUMRT_E_FAIL);
    if (h->fail.createDate) return NUMRT_E_FAIL;
    *out = h->NewDate(DateParts{y, m, d, hh, mi, s});
    return NUMRT_S_OK;
  }

  static int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t number,
                            int32_t zero2) {
    // The library passes the address it got from context(). As context is the first field of
    // ContextRecord, the same address leads to the host beside it.
    auto* record = reinterpret_cast<ReferenceHost::ContextRecord*>(context);
    ReferenceHost* h = record->host;
    // Nonzero padding is recorded, but the error number is kept all the same.
    if (zero != 0 || zero2 != 0) h->faults.push_back("RaiseError called with nonzero padding");
    h->errors.push_back(number);
    // Returns normally, so the library goes on running after an error instead of being unwound.
    return 0;
  }
};

namespace {

// Starting from zeros leaves a slot that is not named here null, and assigning by name keeps the
// table right whatever the order of its fields.
const NumrtHostStringMethods kStringMethods = [] {
  NumrtHostStringMethods m{};
  m.AddRef = &Methods::AddRef<NumrtHostString>;
  m.Release = &Methods::Release<NumrtHostString>;
  m.Length = &Methods::Length;
  m.Delete = &Methods::Delete;
  m.Assign = &Methods::Assign;
  m.Prepend = &Methods::Prepend;
  m.Append = &Methods::Append;
  m.Insert = &Methods::Insert;
  m.GetChars = &Methods::GetChars;
  m.Find = &Methods::Find;
  m.SetCharAt = &Methods::SetCharAt;
  m.CharAt = &Methods::CharAt;
  m.Substring = &Methods::Substring;
  return m;
}();

const NumrtHostDateMethods kDateMethods = [] {
  NumrtHostDateMethods m{};
  m.AddRef = &Methods::AddRef<NumrtHostDate>;
  m.Release = &Methods::Release<NumrtHostDate>;
  m.GetDate = &Methods::GetDate;
  m.GetTime = &Methods::GetTime;
  return m;
}();

const NumrtLocaleServiceMethods kLocaleServiceMethods = [] {
  NumrtLocaleServiceMethods m{};
  m.AddRef = &Methods::AddRef<NumrtLocaleService>;
  m.Release = &Methods::Release<NumrtLocaleService>;
  m.GetLocaleInfo = &Methods::GetLocaleInfo;
  return m;
}();

const NumrtLocaleInfoMethods kLocaleInfoMethods = [] {
  NumrtLocaleInfoMethods m{};
  m.AddRef = &Methods::AddRef<NumrtLocaleInfo>;
  m.Release = &Methods::Release<NumrtLocaleInfo>;
  m.GetDecimalSeparator = &Methods::GetDecimalSeparator;
  m.GetThousandsSeparator = &Methods::GetThousandsSeparator;
  m.GetCurrencyDigits = &Methods::GetCurrencyDigits;
  m.GetCurrencySymbol = &Methods::GetCurrencySymbol;
  return m;
}();

// No AddRef or Release is filled in: the services record belongs to the host and is not counted by
// the library.
const NumrtHostServicesMethods kServicesMethods = [] {
  NumrtHostServicesMethods m{};
  m.CreateObject = &Methods::CreateObject;
  m.CreateString = &Methods::CreateString;
  m.Allocate = &Methods::Allocate;
  m.Free = &Methods::Free;
  m.CreateDate = &Methods::CreateDate;
  return m;
}();

// Asked for new and for reused records alike; changing the table is what lets a pooled text come
// back as a date.
const void* MethodsFor(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kString: return &kStringMethods;
    case ObjectKind::kDate: return &kDateMethods;
    case ObjectKind::kLocaleService: return &kLocaleServiceMethods;
    case ObjectKind::kLocaleInfo: return &kLocaleInfoMethods;
    case ObjectKind::kServices: return &kServicesMethods;
  }
  return nullptr;
}

}  // namespace

ReferenceHost::ReferenceHost() {
  // The pool is still empty, so this record comes from the heap. It goes into objects_ like
  // others, but LiveObjects() leaves it out and Collect keeps it.
  services_ = NewObject(ObjectKind::kServices);
  record_.context.services = reinterpret_cast<NumrtHostServices*>(services_);
  record_.context.raiseError = &Methods::RaiseError;
  record_.host = this;
}

// Deletes the records whatever their reference counts and frees blocks still handed out, so
// pointers into this host, context() included, must not be used afterwards.
ReferenceHost::~ReferenceHost() {
  for (Object* o : objects_) delete o;  // the pooled records among them
  for (void* b : blocks_) std::free(b);
}

NumrtHostContext* ReferenceHost::context() { return &record_.context; }

const char* HostCallName(HostCall call) {
  switch (call) {
    case HostCall::kAllocate: return "Allocate";
    case HostCall::kCreateString: return "CreateString";
    case HostCall::kCreateDate: return "CreateDate";
    case HostCall::kCreateObject: return "CreateObject";
    case HostCall::kGetLocaleInfo: return "GetLocaleInfo";
    case HostCall::kLocaleGetter: return "LocaleInfo getter";
    case HostCall::kSubstring: return "Substring";
    case HostCall::kGetChars: return "GetChars";
    case HostCall::kFind: return "Find";
    case HostCall::kGetDate: return "GetDate";
    case HostCall::kGetTime: return "GetTime";
    case HostCall::kTextEdit: return "text edit";
    case HostCall::kLength: return "Length";
  }
  return "call";
}

const char* FailureStyleName(FailureStyle style) {
  switch (style) {
    case FailureStyle::kStatusNullOut: return "failure status, null out";
    case FailureStyle::kStatusOutKept: return "failure status, out kept";
    case FailureStyle::kSuccessNullOut: return "success status, null out";
  }
  return "style";
}

// Restarts the numbering at 1 for a new run. Errors, faults, the observers and the counts behind
// SetFailurePoints are left as they were.
void ReferenceHost::Arm(const FailureSchedule& s) {
  schedule = s;
  scheduledCalls = 0;
  injectedFailures = 0;
  firstInjected.reset();
  callsByKind.fill(0);
  injectedByKind.fill(0);
}

// Takes the present count as the floor, so the owner should take its own references first. A later
// AddRef does not raise the floor.
void ReferenceHost::Guard(const void* object) {
  auto* o = reinterpret_cast<Object*>(const_cast<void*>(object));
  o->guardRefs = o->refs;
}

void ReferenceHost::Unguard(const void* object) {
  reinterpret_cast<Object*>(const_cast<void*>(object))->guardRefs = 0;
}

// A record freed at its last release stays in the list (with no
// references it counts as no live object) and goes to the pool, where it
// serves the next object of any kind: a long run makes no heap allocation
// per object, and a pooled text keeps its capacity.
// (The pooled path is the one a benchmark takes at every object, so the
// allocation is kept out of line and the rest stays small enough to inline.)
inline ReferenceHost::Object* ReferenceHost::NewObject(ObjectKind kind) {
  if (pool_ == nullptr) [[unlikely]]
    return AllocateObject(kind);
  Object* o = pool_;
  // The top record leaves the pool. Its host and index still hold, since it did not leave
  // objects_; the fields below are what differs from one object to the next.
  pool_ = o->nextFree;
  o->methods = MethodsFor(kind);
  o->refs = 1;
  o->kind = kind;
  o->text().clear();
  o->date = {};
  // Without this, a guard left by the previous object would make ordinary releases of the new one
  // look like faults.
  o->guardRefs = 0;
  return o;
}

ReferenceHost::Object* ReferenceHost::AllocateObject(ObjectKind kind) {
  // The values follow the order of the fields in Object, so a field added there must be matched
  // here. The index is the size before the push, which is the slot the record then takes.
  auto* o = new Object{MethodsFor(kind), this, 1, kind, {}, {}, objects_.size(), nullptr, 0};
  objects_.push_back(o);
  return o;
}

// Last in, first out: the record released most recently is the next one handed out. Its count must
// already be zero, or two owners would share it.
inline void ReferenceHost::Forget(Object* o) {
  o->nextFree = pool_;
  pool_ = o;
}

NumrtHostString* ReferenceHost::NewString(std::u16string_view text) {
  Object* o = NewObject(ObjectKind::kString);
  o->text().append(text.data(), text.size());  // the new record's text is empty
  return reinterpret_cast<NumrtHostString*>(o);
}

NumrtHostString* ReferenceHost::NewString(std::string_view latin1) {
  Object* o = NewObject(ObjectKind::kString);
  // Going through unsigned char keeps bytes above 0x7F at U+0080 to U+00FF.
  for (unsigned char c : latin1) o->text().push_back(c);
  return reinterpret_cast<NumrtHostString*>(o);
}

NumrtHostDate* ReferenceHost::NewDate(const DateParts& parts) {
  Object* o = NewObject(ObjectKind::kDate);
  o->date = parts;
  return reinterpret_cast<NumrtHostDate*>(o);
}

// Reads the record directly, so the call is not counted, logged or failed, and returns a copy that
// later edits do not touch.
std::u16string ReferenceHost::Text(NumrtHostString* s) {
  return reinterpret_cast<Object*>(s)->text();
}

std::u16string ReferenceHost::TakeText(NumrtHostString* s) {
  if (s == nullptr) return u"";
  // Copied before the release, which may put the record in the pool where the next object clears
  // its text.
  std::u16string t = Text(s);
  // Goes through the method table as the library would, so the guard check and the last-release
  // handling apply here too.
  s->methods->Release(s);
  return t;
}

std::optional<DateParts> ReferenceHost::TakeDate(NumrtHostDate* d) {
  if (d == nullptr) return std::nullopt;
  // Copied first for the same reason as in TakeText: after the release the record may serve
  // another object.
  const DateParts p = Parts(d);
  d->methods->Release(d);
  return p;
}

std::string ReferenceHost::Utf8(NumrtHostString* s) {
  return Utf8(std::u16string_view(reinterpret_cast<Object*>(s)->text()));
}

std::string ReferenceHost::Utf8(std::u16string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t c = t[i];
    // Joins a high unit with a low unit right after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, written as F0 9F 98 80. The length test keeps a high unit at the end from
    // reading past the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      // Steps over the low unit, which would otherwise be written a second time on its own.
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Lone surrogates come out here as three bytes, D800 as ED A0 80. Strict UTF-8 readers
      // reject that, but no information is lost.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

DateParts ReferenceHost::Parts(NumrtHostDate* d) { return reinterpret_cast<Object*>(d)->date; }

// Gives 0 for a released object, as long as its record has not been deleted by Collect or reused.
int32_t ReferenceHost::RefCount(const void* object) {
  return reinterpret_cast<const Object*>(object)->refs;
}

int32_t ReferenceHost::LiveObjects() const {
  int32_t n = 0;
  // The services record holds a reference for the host's whole life, so counting it would keep the
  // result from ever reaching zero. Pooled records hold none and drop out by themselves.
  for (const Object* o : objects_) n += (o->kind != ObjectKind::kServices && o->refs > 0);
  return n;
}

int32_t ReferenceHost::LiveObjects(ObjectKind kind) const {
  int32_t n = 0;
  for (const Object* o : objects_) n += (o->kind == kind && o->refs > 0);
  return n;
}

void ReferenceHost::Collect() {
  // Has to be emptied because the loop deletes the records it chains together; a pointer left here
  // would hand out freed memory.
  pool_ = nullptr;  // its records are released ones, freed here
  std::vector<Object*> keep;
  for (Object* o : objects_) {
    // Live records keep their addresses, so the library's pointers to them stay valid. Pointers to
    // released objects are dead after this, and a late call on one can no longer be recorded.
    if (o->refs > 0 || o->kind == ObjectKind::kServices) {
      o->index = keep.size();
      keep.push_back(o);
    } else {
      delete o;
    }
  }
  objects_.swap(keep);
}

Instance::Instance(ReferenceHost& host, NumrtConstructorFn constructor) {
  NumrtLibInstance* out = nullptr;
  // The instance is what the constructor returns; the local out is dropped. A null return leaves
  // an Instance that tests false. The library has been given the host's context here, so the host
  // must outlive this object.
  instance_ = constructor(host.context(), &out);
}

Instance::~Instance() {
  // The test covers a failed construction and an earlier Destroy, both of which leave the pointer
  // null.
  if (instance_ != nullptr) Destroy();
}

// Needs an Instance that tests true, and may be called once on it.
int32_t Instance::Destroy() {
  const int32_t status = Slot<NumrtDestroyFn>(NUMRT_SLOT_DESTROY)(instance_);
  // Cleared whatever the status, so a destroy that reports failure is not tried again by the
  // destructor.
  instance_ = nullptr;
  return status;
}

}  // namespace numrt::refhost
