// A reference host seen through copies of its method tables: every method
// the library may call passes through a recorder that notes which slot made
// the call, and any one method may be left null, as a host that offers
// less would leave it.  The fault walk uses it to check that a null method
// is declined and never called, and to keep the table of the host methods
// each slot may call (docs/embedding.md) true to the code.
//
// One interposer at a time (the recorders are plain functions and reach it
// through a global); objects the host makes for the library are switched to
// the copied tables as they are handed over, and a test switches the
// objects it lends with Adopt().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::testing {

enum class HostMethod : int32_t {
  kCreateObject,
  kCreateString,
  kAllocate,
  kFree,
  kCreateDate,
  kStringAddRef,
  kStringRelease,
  kLength,
  kDelete,
  kAssign,
  kPrepend,
  kAppend,
  kInsert,
  kGetChars,
  kFind,
  kSetCharAt,
  kCharAt,
  kSubstring,
  kDateAddRef,
  kDateRelease,
  kGetDate,
  kGetTime,
  kServiceAddRef,
  kServiceRelease,
  kGetLocaleInfo,
  kInfoAddRef,
  kInfoRelease,
  kGetDecimalSeparator,
  kGetThousandsSeparator,
  kGetCurrencyDigits,
  kGetCurrencySymbol,
  kRaiseError,
};
constexpr int kHostMethods = 32;

inline const char* HostMethodName(HostMethod m) {
  static constexpr std::array<const char*, kHostMethods> kNames = {
      "HostServices.CreateObject",
      "HostServices.CreateString",
      "HostServices.Allocate",
      "HostServices.Free",
      "HostServices.CreateDate",
      "HostString.AddRef",
      "HostString.Release",
      "HostString.Length",
      "HostString.Delete",
      "HostString.Assign",
      "HostString.Prepend",
      "HostString.Append",
      "HostString.Insert",
      "HostString.GetChars",
      "HostString.Find",
      "HostString.SetCharAt",
      "HostString.CharAt",
      "HostString.Substring",
      "HostDate.AddRef",
      "HostDate.Release",
      "HostDate.GetDate",
      "HostDate.GetTime",
      "LocaleService.AddRef",
      "LocaleService.Release",
      "LocaleService.GetLocaleInfo",
      "LocaleInfo.AddRef",
      "LocaleInfo.Release",
      "LocaleInfo.GetDecimalSeparator",
      "LocaleInfo.GetThousandsSeparator",
      "LocaleInfo.GetCurrencyDigits",
      "LocaleInfo.GetCurrencySymbol",
      "HostContext.RaiseError",
  };
  return kNames[static_cast<size_t>(m)];
}

// The slot being called: kOutside while the test itself calls the host,
// kConstructor during _libConstructor.
constexpr int kOutside = -2;
constexpr int kConstructor = -1;

class HostInterposer {
 public:
  // Switches the host's context and services to the copied tables, with
  // `absent` (if any) null in them.
  explicit HostInterposer(refhost::ReferenceHost& host, const HostMethod* absent = nullptr);
  ~HostInterposer();
  HostInterposer(const HostInterposer&) = delete;
  HostInterposer& operator=(const HostInterposer&) = delete;

  // An object the test lends the library, switched to the copied tables.
  void Adopt(NumrtHostString* s) {
    if (originalStrings == nullptr) originalStrings = s->methods;
    s->methods = &strings_;
  }
  void Adopt(NumrtHostDate* d) {
    if (originalDates == nullptr) originalDates = d->methods;
    d->methods = &dates_;
  }

  // While alive, the host calls are the given slot's.
  class SlotScope {
   public:
    explicit SlotScope(int slot);
    ~SlotScope();
    SlotScope(const SlotScope&) = delete;
    SlotScope& operator=(const SlotScope&) = delete;

   private:
    int previous_;
  };

  // Every method each slot called (kConstructor for _libConstructor), and
  // the methods called since the last ClearStep.
  std::map<int, std::set<HostMethod>> bySlot;
  std::set<HostMethod> step;
  void ClearStep() { step.clear(); }
  // Calls of the absent method that reached the host (the library called
  // through a null entry would crash first; this counts a host that
  // somehow still got the call).
  int64_t absentCalls = 0;

  static HostInterposer* current() { return current_; }
  static int slot() { return slot_; }
  void Note(HostMethod m) {
    if (slot_ == kOutside) return;
    // A recorder between host and library reads what it records through
    // the host's methods: those calls are its, not the library's.
    if (untracked != nullptr && untracked() != 0) return;
    bySlot[slot_].insert(m);
    step.insert(m);
    if (sequence != nullptr) sequence->emplace_back(slot_, m);
  }
  // When set: every call in order, with the slot that made it.
  std::vector<std::pair<int, HostMethod>>* sequence = nullptr;
  // When set and answering nonzero, a call is not noted.
  int (*untracked)() = nullptr;

  // The reference host's own tables, for the test's own calls.
  const NumrtHostServicesMethods& originalServices() const { return *originalServices_; }

  // The copied tables.
  NumrtHostServicesMethods services_{};
  NumrtHostStringMethods strings_{};
  NumrtHostDateMethods dates_{};
  NumrtLocaleServiceMethods localeServices_{};
  NumrtLocaleInfoMethods localeInfos_{};
  NumrtRaiseErrorFn raiseError_ = nullptr;

  // The reference host's tables (the same for every object of a kind).
  static inline const NumrtHostStringMethods* originalStrings = nullptr;
  static inline const NumrtHostDateMethods* originalDates = nullptr;
  static inline const NumrtLocaleServiceMethods* originalLocaleServices = nullptr;
  static inline const NumrtLocaleInfoMethods* originalLocaleInfos = nullptr;
  static inline NumrtRaiseErrorFn originalRaiseError = nullptr;

 private:
  refhost::ReferenceHost& host_;
  const NumrtHostServicesMethods* originalServices_;
  static inline HostInterposer* current_ = nullptr;
  static inline int slot_ = kOutside;
};

// Releases an object by the reference host's own table, whatever the copy
// holds (the test gives back what it owns even when Release is absent).
template <typename T>
void ReleaseByHost(T* object);
template <>
inline void ReleaseByHost(NumrtHostString* s) {
  (HostInterposer::originalStrings != nullptr && HostInterposer::current() != nullptr
       ? HostInterposer::originalStrings
       : s->methods)
      ->Release(s);
}
template <>
inline void ReleaseByHost(NumrtHostDate* d) {
  (HostInterposer::originalDates != nullptr && HostInterposer::current() != nullptr
       ? HostInterposer::originalDates
       : d->methods)
      ->Release(d);
}

namespace interposer_detail {

// Each object a method hands out is switched to the copied tables.
inline void Take(NumrtHostString** out) {
  if (out != nullptr && *out != nullptr) {
    if (HostInterposer::originalStrings == nullptr)
      HostInterposer::originalStrings = (*out)->methods;
    (*out)->methods = &HostInterposer::current()->strings_;
  }
}
inline void Take(NumrtHostDate** out) {
  if (out != nullptr && *out != nullptr) {
    if (HostInterposer::originalDates == nullptr) HostInterposer::originalDates = (*out)->methods;
    (*out)->methods = &HostInterposer::current()->dates_;
  }
}
inline void Take(NumrtLocaleInfo** out) {
  if (out != nullptr && *out != nullptr) {
    if (HostInterposer::originalLocaleInfos == nullptr) {
      HostInterposer::originalLocaleInfos = (*out)->methods;
    }
    (*out)->methods = &HostInterposer::current()->localeInfos_;
  }
}
template <typename T>
void Take(T) {}

template <typename Table, HostMethod M, auto Member>
struct Recorder;
template <typename Table, HostMethod M, typename R, typename Self, typename... A,
          R (*Table::*Member)(Self*, A...)>
struct Recorder<Table, M, Member> {
  static R Call(Self* self, A... args);
};

template <typename Table>
const Table* Original();
template <>
inline const NumrtHostStringMethods* Original() {
  return HostInterposer::originalStrings;
}
template <>
inline const NumrtHostDateMethods* Original() {
  return HostInterposer::originalDates;
}
template <>
inline const NumrtLocaleServiceMethods* Original() {
  return HostInterposer::originalLocaleServices;
}
template <>
inline const NumrtLocaleInfoMethods* Original() {
  return HostInterposer::originalLocaleInfos;
}
template <>
inline const NumrtHostServicesMethods* Original() {
  return &HostInterposer::current()->originalServices();
}

template <typename Table, HostMethod M, typename R, typename Self, typename... A,
          R (*Table::*Member)(Self*, A...)>
R Recorder<Table, M, Member>::Call(Self* self, A... args) {
  HostInterposer* in = HostInterposer::current();
  in->Note(M);
  const R result = (Original<Table>()->*Member)(self, args...);
  (Take(args), ...);
  if constexpr (M == HostMethod::kCreateObject) {
    // The out location of CreateObject is a void**: the locale service.
    void** out = std::get<sizeof...(A) - 1>(std::tuple<A...>(args...));
    if (out != nullptr && *out != nullptr) {
      auto* service = static_cast<NumrtLocaleService*>(*out);
      if (HostInterposer::originalLocaleServices == nullptr) {
        HostInterposer::originalLocaleServices = service->methods;
      }
      service->methods = &in->localeServices_;
    }
  }
  return result;
}

inline int32_t RecordRaiseError(NumrtHostContext* context, int32_t zero, int32_t number,
                                int32_t zero2) {
  HostInterposer::current()->Note(HostMethod::kRaiseError);
  return HostInterposer::originalRaiseError(context, zero, number, zero2);
}

}  // namespace interposer_detail

inline HostInterposer::SlotScope::SlotScope(int slot) : previous_(slot_) { slot_ = slot; }
inline HostInterposer::SlotScope::~SlotScope() { slot_ = previous_; }

inline HostInterposer::HostInterposer(refhost::ReferenceHost& host, const HostMethod* absent)
    : host_(host), originalServices_(host.context()->services->methods) {
  using namespace interposer_detail;
  using H = HostMethod;
  current_ = this;
#define NUMRT_RECORD(table, Type, method, id) \
  table.method = &Recorder<Type, id, &Type::method>::Call
  NUMRT_RECORD(services_, NumrtHostServicesMethods, CreateObject, H::kCreateObject);
  NUMRT_RECORD(services_, NumrtHostServicesMethods, CreateString, H::kCreateString);
  NUMRT_RECORD(services_, NumrtHostServicesMethods, Allocate, H::kAllocate);
  NUMRT_RECORD(services_, NumrtHostServicesMethods, Free, H::kFree);
  NUMRT_RECORD(services_, NumrtHostServicesMethods, CreateDate, H::kCreateDate);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, AddRef, H::kStringAddRef);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Release, H::kStringRelease);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Length, H::kLength);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Delete, H::kDelete);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Assign, H::kAssign);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Prepend, H::kPrepend);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Append, H::kAppend);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Insert, H::kInsert);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, GetChars, H::kGetChars);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Find, H::kFind);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, SetCharAt, H::kSetCharAt);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, CharAt, H::kCharAt);
  NUMRT_RECORD(strings_, NumrtHostStringMethods, Substring, H::kSubstring);
  NUMRT_RECORD(dates_, NumrtHostDateMethods, AddRef, H::kDateAddRef);
  NUMRT_RECORD(dates_, NumrtHostDateMethods, Release, H::kDateRelease);
  NUMRT_RECORD(dates_, NumrtHostDateMethods, GetDate, H::kGetDate);
  NUMRT_RECORD(dates_, NumrtHostDateMethods, GetTime, H::kGetTime);
  NUMRT_RECORD(localeServices_, NumrtLocaleServiceMethods, AddRef, H::kServiceAddRef);
  NUMRT_RECORD(localeServices_, NumrtLocaleServiceMethods, Release, H::kServiceRelease);
  NUMRT_RECORD(localeServices_, NumrtLocaleServiceMethods, GetLocaleInfo, H::kGetLocaleInfo);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, AddRef, H::kInfoAddRef);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, Release, H::kInfoRelease);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, GetDecimalSeparator, H::kGetDecimalSeparator);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, GetThousandsSeparator,
               H::kGetThousandsSeparator);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, GetCurrencyDigits, H::kGetCurrencyDigits);
  NUMRT_RECORD(localeInfos_, NumrtLocaleInfoMethods, GetCurrencySymbol, H::kGetCurrencySymbol);
#undef NUMRT_RECORD
  if (originalRaiseError == nullptr) originalRaiseError = host.context()->raiseError;
  raiseError_ = &RecordRaiseError;
  if (absent != nullptr) {
    switch (*absent) {
      case H::kCreateObject: services_.CreateObject = nullptr; break;
      case H::kCreateString: services_.CreateString = nullptr; break;
      case H::kAllocate: services_.Allocate = nullptr; break;
      case H::kFree: services_.Free = nullptr; break;
      case H::kCreateDate: services_.CreateDate = nullptr; break;
      case H::kStringAddRef: strings_.AddRef = nullptr; break;
      case H::kStringRelease: strings_.Release = nullptr; break;
      case H::kLength: strings_.Length = nullptr; break;
      case H::kDelete: strings_.Delete = nullptr; break;
      case H::kAssign: strings_.Assign = nullptr; break;
      case H::kPrepend: strings_.Prepend = nullptr; break;
      case H::kAppend: strings_.Append = nullptr; break;
      case H::kInsert: strings_.Insert = nullptr; break;
      case H::kGetChars: strings_.GetChars = nullptr; break;
      case H::kFind: strings_.Find = nullptr; break;
      case H::kSetCharAt: strings_.SetCharAt = nullptr; break;
      case H::kCharAt: strings_.CharAt = nullptr; break;
      case H::kSubstring: strings_.Substring = nullptr; break;
      case H::kDateAddRef: dates_.AddRef = nullptr; break;
      case H::kDateRelease: dates_.Release = nullptr; break;
      case H::kGetDate: dates_.GetDate = nullptr; break;
      case H::kGetTime: dates_.GetTime = nullptr; break;
      case H::kServiceAddRef: localeServices_.AddRef = nullptr; break;
      case H::kServiceRelease: localeServices_.Release = nullptr; break;
      case H::kGetLocaleInfo: localeServices_.GetLocaleInfo = nullptr; break;
      case H::kInfoAddRef: localeInfos_.AddRef = nullptr; break;
      case H::kInfoRelease: localeInfos_.Release = nullptr; break;
      case H::kGetDecimalSeparator: localeInfos_.GetDecimalSeparator = nullptr; break;
      case H::kGetThousandsSeparator: localeInfos_.GetThousandsSeparator = nullptr; break;
      case H::kGetCurrencyDigits: localeInfos_.GetCurrencyDigits = nullptr; break;
      case H::kGetCurrencySymbol: localeInfos_.GetCurrencySymbol = nullptr; break;
      case H::kRaiseError: raiseError_ = nullptr; break;
    }
  }
  host.context()->services->methods = &services_;
  host.context()->raiseError = raiseError_;
}

inline HostInterposer::~HostInterposer() {
  host_.context()->services->methods = originalServices_;
  host_.context()->raiseError = originalRaiseError;
  current_ = nullptr;
}

}  // namespace numrt::testing
