// The recording instance and its table of recording entries.  Each entry
// writes the call's operands (reading lent texts and dates before the
// library may release them), forwards the call to the same slot of the
// library's own instance, and writes the result and the errors raised.
//
// The library is given a context of the recorder's: the host's words, with
// the services and RaiseError replaced by forwarders, so that every error
// and every object the services make is seen on its way to the host.  The
// locale service the library creates is handed over wrapped, so that the
// separators, symbol and digits the host reports can be written as @locale
// lines.  Every forwarder calls the host's own method with the host's own
// object and hands back exactly what it returned.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/lib_instance.h"
#include "frame/slot_names.h"
#include "recording.h"
#include "sink.h"

namespace {
// A depth count rather than a flag, so that a Reading opened inside another does not clear the
// mark when the inner one ends. It is per thread, since another thread may be in a library call at
// the same moment.
thread_local int tReading = 0;
}

// Lets a host object that is called on this thread tell the recorder's own reads from calls made
// by the library.
extern "C" int NumrtRecordIsReading(void) { return tReading > 0 ? 1 : 0; }

namespace numrt::record {
namespace {

// Marks the recorder's own reads of host objects.
struct Reading {
  // The constructor and destructor pair up, so each early return in ReadText and Date still
  // restores the count.
  Reading() { ++tReading; }
  ~Reading() { --tReading; }
  // A copy would lower the count on destruction without having raised it.
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
};

// The host calls that make something, whose failure a call line records
// as a failure point (the n-th such call of the slot call made nothing).
enum MakeCall { kAllocate, kCreateString, kCreateDate, kCreateObject, kGetLocaleInfo, kMakeCalls };
// Indexed by MakeCall, so the order here must follow the enum. The names become part of the
// recorded line.
const char* const kMakeCallNames[kMakeCalls] = {"allocate", "createString", "createDate",
                                                "createObject", "getLocaleInfo"};

// Declared ahead because each wrapper points back to the recording that owns it.
struct Recording;

// A copy of the host's context with the recorder's pointer behind it. RaiseError casts the context
// address back to this struct, which works only while context is the first member.
struct WrappedContext {
  NumrtHostContext context;  // first: the library passes its address to RaiseError
  Recording* recording;
};
// Each wrapper has a method table of its own, null wherever the host's
// object has a null method, so that the library declines what the host
// left out exactly as it would without the recorder.
struct WrappedServices {
  // Points to the table below and must stay first, where the library looks for an object's
  // methods. There is no inner pointer here: the host's own services are found through
  // recording->host.
  const NumrtHostServicesMethods* methods;
  Recording* recording;
  NumrtHostServicesMethods table;
};
// The same layout with the host's object in inner. The wrapper belongs to the Recording and holds
// no reference count of its own.
struct WrappedLocaleService {
  const NumrtLocaleServiceMethods* methods;
  NumrtLocaleService* inner;
  Recording* recording;
  NumrtLocaleServiceMethods table;
};
// Stands in for the host's locale info, so that the reads of separators, symbol and digits pass
// through the recorder.
struct WrappedLocaleInfo {
  const NumrtLocaleInfoMethods* methods;
  NumrtLocaleInfo* inner;
  Recording* recording;
  NumrtLocaleInfoMethods table;
};

// The forwarder where the host has the method, null where it has none.
template <typename Fn>
Fn Mirror(Fn hostMethod, Fn forwarder) {
  // A forwarder calls the host's method without a null test of its own. That holds because a
  // forwarder is put in a table only after this check.
  return hostMethod != nullptr ? forwarder : nullptr;
}

// The call in progress on a recording instance (one at a time).
struct CallRecord {
  // The text of the line so far. Operands go in before the library is called, results after it
  // returns.
  std::string line;
  // The error numbers in the order they were raised; one call may raise several.
  std::vector<int32_t> errors;
  // Counts successes as well as failures, which is what makes the number in a failure point the
  // n-th call of its kind.
  int32_t made[kMakeCalls] = {};
  // Kept apart from line because failures happen while the library runs; Arrow then adds them on
  // the operand side.
  std::string failures;
  // The locale settings the library read during this call, handed to the sink together with the
  // line.
  SeenLocale seen;
};

// The recording instance.  Its first word is the table, as the host reads it.
struct Recording {
  const int32_t* table;
  // The library's own instance. It stays null until construction has succeeded, and the slot
  // entries rely on it being set.
  NumrtLibInstance* real = nullptr;
  // Kept by pointer and read again at each forwarded call, so the host's context has to outlive
  // the instance.
  NumrtHostContext* host = nullptr;
  // The library is given the address of this member and of services, so a Recording must not be
  // moved or copied once Construct has run.
  WrappedContext context{};
  WrappedServices services{};
  // Shared, since several instances can write to one recording.
  std::shared_ptr<Sink> sink;
  uint32_t id = 0;
  CallRecord call;
  // Held by pointer so that a wrapper's address stays the same when the vector grows. Wrappers
  // stay here until Destroy deletes the Recording, whatever AddRef and Release do to the host's
  // object.
  std::vector<std::unique_ptr<WrappedLocaleService>> localeServices;
  std::vector<std::unique_ptr<WrappedLocaleInfo>> localeInfos;
};

// One table for all recording instances. Its entries are offsets from their own addresses, so
// copying the table elsewhere would break them.
int32_t gTable[NUMRT_SLOT_COUNT];

// Valid because the handle Construct gives the host is the address of a Recording.
Recording& Of(NumrtLibInstance* self) { return *reinterpret_cast<Recording*>(self); }

// Looks the slot up in the real instance's table, not in gTable; going through gTable would call
// the recorder again. Fn must be the type that belongs to the slot, as nothing checks it.
template <typename Fn>
Fn Real(const Recording& r, int slot) {
  return NUMRT_SLOT(r.real, slot, Fn);
}

// ---- Tokens ----------------------------------------------------------

const char kHex[] = "0123456789ABCDEF";

// Writes a fixed number of digits, highest first, and drops the bits above them. With v = 42 and
// digits = 8 the shifts run from 28 down to 0 and give 0000002A.
void AppendHex(std::string& s, uint64_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 0xF];
}
// A 32-bit value as its bit pattern: 3 becomes l:00000003 and -1 becomes l:FFFFFFFF.
void Word(std::string& s, uint32_t v) {
  s += " l:";
  AppendHex(s, v, 8);
}
// Writes the raw bits rather than a decimal number, so NaN payloads, negative zero and the last
// bit of a Double survive. The value 0.5 becomes 3FE0000000000000.
void Bytes8(std::string& s, const char* tag, const void* p) {
  s += tag;
  if (p == nullptr) {
    s += "null";
    return;
  }
  // The copy makes no demand on the pointer's alignment or on the type of what is stored there.
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  AppendHex(s, v, 16);
}

// Null and unreadable are kept apart because the line names them differently.
enum class ReadStatus { kRead, kNull, kUnreadable };

// Copies the text's 16-bit units into out. Because out is cleared first, it is empty for both null
// and unreadable texts.
ReadStatus ReadText(NumrtHostString* text, std::u16string* out) {
  out->clear();
  if (text == nullptr) return ReadStatus::kNull;
  // A text without Length or CharAt cannot be read (nor can the library
  // read it); GetChars is taken where there is one.
  if (text->methods->Length == nullptr || text->methods->CharAt == nullptr)
    return ReadStatus::kUnreadable;
  // From here on the host's methods are called for the recorder, so the mark has to be up before
  // Length.
  Reading reading;
  const int32_t length = text->methods->Length(text);
  if (length < 0) return ReadStatus::kUnreadable;
  const uint16_t* chars = nullptr;
  // The block form needs a status that is not negative and a pointer that is not null; otherwise
  // the text is fetched one unit at a time. An empty text takes the other branch, whose loop then
  // does nothing.
  if (length > 0 && text->methods->GetChars != nullptr &&
      text->methods->GetChars(text, &chars, -1) >= 0 && chars != nullptr) {
    // The length decides how much is copied, so a zero unit inside the text does not cut it short.
    out->assign(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
  } else {
    for (int32_t i = 0; i < length; ++i)
      out->push_back(static_cast<char16_t>(text->methods->CharAt(text, i) & 0xFFFFu));
  }
  return ReadStatus::kRead;
}

// A null text and an empty one stay distinct: the first gives the bare word null, the second goes
// through AppendQuoted with no characters.
void Text(std::string& s, const char* tag, NumrtHostString* text) {
  std::u16string chars;
  s += tag;
  switch (ReadText(text, &chars)) {
    case ReadStatus::kNull: s += "null"; break;
    case ReadStatus::kUnreadable: s += "unreadable"; break;
    case ReadStatus::kRead: AppendQuoted(s, chars); break;
  }
}

// Writes six plain decimal fields, three from GetDate and three from GetTime. Fields 2024, 1, 31,
// 9, 5 and 0 give 2024/1/31/9/5/0.
void Date(std::string& s, const char* tag, NumrtHostDate* date) {
  s += tag;
  if (date == nullptr) {
    s += "null";
    return;
  }
  if (date->methods->GetDate == nullptr || date->methods->GetTime == nullptr) {
    s += "unreadable";
    return;
  }
  Reading reading;
  // Zeroed so that a field the host leaves unwritten has a defined value.
  int32_t f[7] = {};
  if (date->methods->GetDate(date, &f[0], &f[1], &f[2]) < 0 ||
      date->methods->GetTime(date, &f[3], &f[4], &f[5], &f[6]) < 0) {
    s += "unreadable";
    return;
  }
  // GetTime fills a seventh field, f[6], which is read but left out of the line.
  for (int i = 0; i < 6; ++i) {
    if (i > 0) s += '/';
    s += std::to_string(f[i]);
  }
}

// The pointer is to the first element, and the array's header lies directly before it. A
// one-dimensional array with bounds 0 and 2 gives a:1/0/2 followed by three groups of 16 hex
// digits.
void CashFlows(std::string& s, const double* values) {
  s += " a:";
  if (values == nullptr) {
    s += "null";
    return;
  }
  NumrtHostArrayHeader h;
  // Steps back by the header's size in bytes, hence the cast away from double.
  std::memcpy(&h, reinterpret_cast<const unsigned char*>(values) - sizeof h, sizeof h);
  s += std::to_string(h.dimensionCount) + "/" + std::to_string(h.lowerBound) + "/" +
       std::to_string(h.upperBound);
  // The elements the library reads: those of a one-dimensional array whose
  // bounds give a count.
  const int64_t count = int64_t{h.upperBound} - int64_t{h.lowerBound} + 1;
  // Otherwise the line ends with the header alone and no element is touched. The count is worked
  // out in 64 bits because bounds such as INT32_MIN and INT32_MAX would overflow 32. A count of 0,
  // as with bounds 1 and 0, is accepted and adds nothing.
  if (h.dimensionCount != 1 || count < 0 || count > INT32_MAX) return;
  for (int64_t i = 0; i < count; ++i) {
    s += '/';
    uint64_t v;
    std::memcpy(&v, values + i, sizeof v);
    AppendHex(s, v, 16);
  }
}

// An operand word as its type field says: a 32-bit value, the 8 bytes it
// points to, or (where dates are taken) a date.  A type the library does
// not know is written as the word's low 32 bits and never followed.
void Operand(std::string& s, NumrtOperandWord word, uint32_t type, bool dates) {
  switch (type) {
    case NUMRT_TYPE_DOUBLE:
    case NUMRT_TYPE_CURRENCY: Bytes8(s, " d:", reinterpret_cast<const void*>(word)); return;
    // In a slot that takes no dates, this type leaves the switch and is written as a plain word,
    // so the pointer is not followed.
    case NUMRT_TYPE_DATE:
      if (dates) {
        Date(s, " D:", reinterpret_cast<NumrtHostDate*>(word));
        return;
      }
      break;
    default: break;
  }
  Word(s, static_cast<uint32_t>(word));
}
// The TypeWord's fields as the library reads them: the left type is the
// whole upper half, so a set top byte is an unknown type.
uint32_t LeftType(uint32_t tw) { return tw >> 16; }
// For a TypeWord of 0x00030508 the left type is 3 and the right type 5; the lowest byte plays no
// part in either. With 0x01030508 the left type is 0x103.
uint32_t RightType(uint32_t tw) { return (tw >> 8) & 0xFFu; }

// ---- A call -----------------------------------------------------------

void Begin(Recording& r, int slot) {
  // Clears what the previous call left behind, then writes the start of the line. Instance 2 and
  // slot 1 give "% 2 1"; a negative slot marks the construction and gives "% 2 new".
  CallRecord& c = r.call;
  c.line.clear();
  c.errors.clear();
  c.failures.clear();
  for (int32_t& n : c.made) n = 0;
  // Reset for each call, since Saw and Digits keep just the first value they see.
  for (SeenSetting& s : c.seen) s = SeenSetting{};
  c.line += "% ";
  c.line += std::to_string(r.id);
  c.line += ' ';
  if (slot < 0) {
    c.line += "new";
  } else {
    c.line += std::to_string(slot);
  }
}

// Called after the library has returned, when the failure points are known. They go before the
// arrow because they describe how the host behaved, not what the library produced.
void Arrow(Recording& r) {
  r.call.line += r.call.failures;
  r.call.line += " =>";
}

// Closes the line and hands it to the sink, so results must be appended before this. Two errors 5
// and 13 are written as e:5,13, and a call without errors gets no e: token.
void End(Recording& r) {
  CallRecord& c = r.call;
  if (!c.errors.empty()) {
    c.line += " e:";
    for (size_t i = 0; i < c.errors.size(); ++i) {
      if (i > 0) c.line += ',';
      c.line += std::to_string(c.errors[i]);
    }
  }
  c.line += " ;\n";
  r.sink->Write(c.seen, c.line);
}

// Slots that return nothing meaningful get no r: token, so a leftover register value does not
// enter the recording. The entry still hands the value back to the host.
void Returned(Recording& r, int slot, int32_t value) {
  if (SlotReturnsResult(slot)) {
    r.call.line += " r:";
    AppendHex(r.call.line, static_cast<uint32_t>(value), 8);
  }
}

// Must be called for successful calls too, or the numbering would slip. If two allocations succeed
// and the third fails, the line gets x:allocate/3.
void Made(Recording& r, MakeCall kind, bool nothing) {
  CallRecord& c = r.call;
  ++c.made[kind];
  if (!nothing) return;
  c.failures += " x:";
  c.failures += kMakeCallNames[kind];
  c.failures += '/';
  c.failures += std::to_string(c.made[kind]);
}

// ---- The host's objects, forwarded ---------------------------------------

int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t number, int32_t zero2) {
  Recording& r = *reinterpret_cast<WrappedContext*>(context)->recording;
  // The number is noted before the host is called.
  r.call.errors.push_back(number);
  // The host gets its own context here, not the copy the library holds.
  return r.host->raiseError(r.host, zero, number, zero2);
}

// The library calls the services through the pointer it found in the wrapped context, so self is
// the WrappedServices.
Recording& OfServices(NumrtHostServices* self) {
  return *reinterpret_cast<WrappedServices*>(self)->recording;
}

// Notes a text setting the first time the library asks for it in a call; later reads in the same
// call change nothing. The text is read through ReadText, so the host sees it marked as the
// recorder's read.
void Saw(Recording& r, LocaleSetting setting, NumrtHostString* text) {
  SeenSetting& s = r.call.seen[setting];
  if (s.seen) return;
  s.seen = true;
  std::u16string chars;
  const ReadStatus status = ReadText(text, &chars);
  s.none = status == ReadStatus::kNull;
  // A text whose length the host cannot tell counts as empty.
  if (status == ReadStatus::kRead) s.text = chars;
}

// Needed ahead of its definition by GetLocaleInfo below.
NumrtLocaleInfo* Wrap(Recording& r, NumrtLocaleInfo* inner);

// Static functions with the signatures of the method table, so their addresses can be placed in a
// wrapper's table by Wrap.
struct LocaleInfoForward {
  static WrappedLocaleInfo& W(NumrtLocaleInfo* self) {
    return *reinterpret_cast<WrappedLocaleInfo*>(self);
  }
  // References are counted on the host's object alone.
  static int32_t AddRef(NumrtLocaleInfo* self) {
    NumrtLocaleInfo* i = W(self).inner;
    return i->methods->AddRef(i);
  }
  // Even when the host's object goes away here, the wrapper stays allocated in localeInfos; it
  // must not be used to reach the object afterwards.
  static int32_t Release(NumrtLocaleInfo* self) {
    NumrtLocaleInfo* i = W(self).inner;
    return i->methods->Release(i);
  }
  // One function per text setting, chosen at compile time because a table entry has no room for an
  // extra argument. It covers kDecimal, kGrouping and kSymbol; digits are a number and have their
  // own forwarder.
  template <LocaleSetting setting>
  static int32_t Get(NumrtLocaleInfo* self, NumrtHostString** out) {
    WrappedLocaleInfo& w = W(self);
    NumrtLocaleInfo* i = w.inner;
    int32_t status;
    if constexpr (setting == kDecimal) status = i->methods->GetDecimalSeparator(i, out);
    if constexpr (setting == kGrouping) status = i->methods->GetThousandsSeparator(i, out);
    if constexpr (setting == kSymbol) status = i->methods->GetCurrencySymbol(i, out);
    // Looks at *out whatever the status says, so the setting is judged by the text that was
    // delivered.
    Saw(*w.recording, setting, *out);
    return status;
  }
  static int32_t Digits(NumrtLocaleInfo* self, int32_t* out) {
    WrappedLocaleInfo& w = W(self);
    NumrtLocaleInfo* i = w.inner;
    const int32_t status = i->methods->GetCurrencyDigits(i, out);
    // What the library goes on with: the host's digits, or (when it wrote
    // none) what the location held, which the replay's host then reports.
    SeenSetting& s = w.recording->call.seen[kDigits];
    // As in Saw, the first value in a call is the one recorded.
    if (!s.seen) {
      s.seen = true;
      s.digits = *out;
    }
    return status;
  }
};

// Works like LocaleInfoForward, one level up: its GetLocaleInfo is where the locale infos get
// wrapped.
struct LocaleServiceForward {
  static WrappedLocaleService& W(NumrtLocaleService* self) {
    return *reinterpret_cast<WrappedLocaleService*>(self);
  }
  static int32_t AddRef(NumrtLocaleService* self) {
    NumrtLocaleService* i = W(self).inner;
    return i->methods->AddRef(i);
  }
  static int32_t Release(NumrtLocaleService* self) {
    NumrtLocaleService* i = W(self).inner;
    return i->methods->Release(i);
  }
  static int32_t GetLocaleInfo(NumrtLocaleService* self, NumrtLocaleInfo** out) {
    WrappedLocaleService& w = W(self);
    const int32_t status = w.inner->methods->GetLocaleInfo(w.inner, out);
    // Success is judged by the pointer, not the status: a null *out counts as a failure point even
    // if the host reported success.
    Made(*w.recording, kGetLocaleInfo, *out == nullptr);
    // Replaces the host's object with the wrapper; without this the library would read the
    // settings unseen.
    if (*out != nullptr) *out = Wrap(*w.recording, *out);
    return status;
  }
};

// Builds the wrapper's table from the host object's methods, stores the wrapper in the Recording
// and returns it as if it were the host's object. Two calls for the same object give two wrappers.
NumrtLocaleInfo* Wrap(Recording& r, NumrtLocaleInfo* inner) {
  auto w = std::make_unique<WrappedLocaleInfo>();
  const NumrtLocaleInfoMethods* m = inner->methods;
  // Starts all null, so a method that is not mirrored below is absent for the library.
  w->table = NumrtLocaleInfoMethods{};
  w->table.AddRef = Mirror(m->AddRef, &LocaleInfoForward::AddRef);
  w->table.Release = Mirror(m->Release, &LocaleInfoForward::Release);
  w->table.GetDecimalSeparator = Mirror(m->GetDecimalSeparator, &LocaleInfoForward::Get<kDecimal>);
  w->table.GetThousandsSeparator =
      Mirror(m->GetThousandsSeparator, &LocaleInfoForward::Get<kGrouping>);
  w->table.GetCurrencyDigits = Mirror(m->GetCurrencyDigits, &LocaleInfoForward::Digits);
  w->table.GetCurrencySymbol = Mirror(m->GetCurrencySymbol, &LocaleInfoForward::Get<kSymbol>);
  w->methods = &w->table;
  w->inner = inner;
  w->recording = &r;
  r.localeInfos.push_back(std::move(w));
  // The pointer is taken from the vector because w is empty after the move.
  return reinterpret_cast<NumrtLocaleInfo*>(r.localeInfos.back().get());
}

// The same steps for the locale service, whose wrapper is kept in localeServices.
NumrtLocaleService* Wrap(Recording& r, NumrtLocaleService* inner) {
  auto w = std::make_unique<WrappedLocaleService>();
  const NumrtLocaleServiceMethods* m = inner->methods;
  w->table = NumrtLocaleServiceMethods{};
  w->table.AddRef = Mirror(m->AddRef, &LocaleServiceForward::AddRef);
  w->table.Release = Mirror(m->Release, &LocaleServiceForward::Release);
  w->table.GetLocaleInfo = Mirror(m->GetLocaleInfo, &LocaleServiceForward::GetLocaleInfo);
  w->methods = &w->table;
  w->inner = inner;
  w->recording = &r;
  r.localeServices.push_back(std::move(w));
  return reinterpret_cast<NumrtLocaleService*>(r.localeServices.back().get());
}

// Forwarders for the host's services. Those that make something report to Made after the host
// returns; Free makes nothing and is not counted.
struct ServicesForward {
  // Gives the host's own services object, which has to be passed as self to the host's methods.
  static NumrtHostServices* Host(Recording& r) { return r.host->services; }
  static int32_t CreateObject(NumrtHostServices* self, const NumrtGuid* classId, void* outer,
                              const NumrtGuid* interfaceId, void** out) {
    Recording& r = OfServices(self);
    NumrtHostServices* h = Host(r);
    const int32_t status = h->methods->CreateObject(h, classId, outer, interfaceId, out);
    Made(r, kCreateObject, *out == nullptr);
    // The class id is not looked at: any object made here is treated as a locale service. The cast
    // holds only as long as the library asks for no other class.
    if (*out != nullptr) *out = Wrap(r, static_cast<NumrtLocaleService*>(*out));
    return status;
  }
  static int32_t CreateString(NumrtHostServices* self, const char* text8, NumrtHostString** out) {
    Recording& r = OfServices(self);
    NumrtHostServices* h = Host(r);
    const int32_t status = h->methods->CreateString(h, text8, out);
    Made(r, kCreateString, *out == nullptr);
    return status;
  }
  static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
    Recording& r = OfServices(self);
    NumrtHostServices* h = Host(r);
    const int32_t status = h->methods->Allocate(h, outBlock, size);
    // Here a negative status is enough, and it is tested first, so *outBlock is not read after
    // such a failure.
    Made(r, kAllocate, status < 0 || *outBlock == nullptr);
    return status;
  }
  static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
    NumrtHostServices* h = Host(OfServices(self));
    return h->methods->Free(h, addressOfVariable);
  }
  static int32_t CreateDate(NumrtHostServices* self, int32_t year, int32_t month, int32_t day,
                            int32_t hour, int32_t minute, int32_t second, int32_t zero,
                            NumrtHostDate** out) {
    Recording& r = OfServices(self);
    NumrtHostServices* h = Host(r);
    const int32_t status =
        h->methods->CreateDate(h, year, month, day, hour, minute, second, zero, out);
    // The date itself is not written here; a date that becomes the result is read by the slot's
    // entry once the library returns.
    Made(r, kCreateDate, *out == nullptr);
    return status;
  }
};
void WrapServices(Recording& r) {
  // The caller has checked that the host has services. The methods are compared one by one, so a
  // new service method needs both a forwarder and a line here.
  const NumrtHostServicesMethods* m = r.host->services->methods;
  NumrtHostServicesMethods& t = r.services.table;
  t = NumrtHostServicesMethods{};
  t.CreateObject = Mirror(m->CreateObject, &ServicesForward::CreateObject);
  t.CreateString = Mirror(m->CreateString, &ServicesForward::CreateString);
  t.Allocate = Mirror(m->Allocate, &ServicesForward::Allocate);
  t.Free = Mirror(m->Free, &ServicesForward::Free);
  t.CreateDate = Mirror(m->CreateDate, &ServicesForward::CreateDate);
  // The table lies inside the Recording, another reason why its address must not change.
  r.services.methods = &t;
  r.services.recording = &r;
}

// ---- The recording entries ----------------------------------------------

using Word_ = NumrtOperandWord;

// Writes the 8 bytes at a result location. Entries call it before the library with o: and after it
// with w:, so a location the library left alone shows the same bytes twice.
void Location8(Recording& r, const char* tag, const void* out) { Bytes8(r.call.line, tag, out); }

// The slot number is a template parameter because the host calls a slot without passing its
// number, so each slot needs a function of its own. Adding Long 3 and Double 0.5 through slot 1
// writes l:00000003 and d:3FE0000000000000 before the call, and w:400C000000000000, which is 3.5,
// after it.
template <int S>
int32_t BinaryWide(NumrtLibInstance* self, Word_ left, Word_ right, uint32_t tw, void* out) {
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, left, LeftType(tw), false);
  Operand(r.call.line, right, RightType(tw), false);
  r.call.line += " tw:";
  AppendHex(r.call.line, tw, 8);
  Location8(r, " o:", out);
  // The host's arguments are passed on unchanged, with the library's instance in place of self.
  const int32_t result = Real<NumrtBinaryWideFn>(r, S)(r.real, left, right, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// The narrow form has no result location: the result is the return value, written by Returned. The
// six comparison slots use this function as well.
template <int S>
int32_t BinaryNarrow(NumrtLibInstance* self, Word_ left, Word_ right, uint32_t tw) {
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, left, LeftType(tw), false);
  Operand(r.call.line, right, RightType(tw), false);
  r.call.line += " tw:";
  AppendHex(r.call.line, tw, 8);
  const int32_t result = Real<NumrtBinaryNarrowFn>(r, S)(r.real, left, right, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The whole TypeWord in 8 digits, including the lowest byte, which the operands' tokens do not
// show.
void TypeWordToken(Recording& r, uint32_t tw) {
  r.call.line += " tw:";
  AppendHex(r.call.line, tw, 8);
}

// With one operand, its type is the left field of the TypeWord.
template <int S>
int32_t UnaryWide(NumrtLibInstance* self, Word_ operand, uint32_t tw, void* out) {
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  TypeWordToken(r, tw);
  Location8(r, " o:", out);
  const int32_t result = Real<NumrtUnaryWideFn>(r, S)(r.real, operand, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

template <int S>
int32_t UnaryNarrow(NumrtLibInstance* self, Word_ operand, uint32_t tw) {
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  TypeWordToken(r, tw);
  const int32_t result = Real<NumrtUnaryNarrowFn>(r, S)(r.real, operand, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// Forwards the call first and frees the recorder's side last. The handle is invalid once this
// returns.
int32_t Destroy(NumrtLibInstance* self) {
  Recording* r = &Of(self);
  Begin(*r, NUMRT_SLOT_DESTROY);
  // The context, services and locale wrappers must still exist here, because the library can call
  // the host through them while it takes itself down.
  const int32_t result = Real<NumrtDestroyFn>(*r, NUMRT_SLOT_DESTROY)(r->real);
  Arrow(*r);
  End(*r);
  // Flushed at this point, so the lines of a finished instance do not wait for the sink to close.
  Flush(*r->sink);
  // Frees the wrappers too. The sink lives on while other owners hold it.
  delete r;
  return result;
}

// The text is read and written before the library is called, and the 8-byte result location is
// shown before and after.
int32_t TextToNumberWide(NumrtLibInstance* self, NumrtHostString* text, uint32_t tw, void* out) {
  constexpr int S = NUMRT_SLOT_TEXT_TO_NUMBER_WIDE;
  Recording& r = Of(self);
  Begin(r, S);
  Text(r.call.line, " t:", text);
  TypeWordToken(r, tw);
  Location8(r, " o:", out);
  const int32_t result = Real<NumrtTextToNumberWideFn>(r, S)(r.real, text, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// Differs from the wide form in that the number comes back as the return value.
int32_t TextToNumberNarrow(NumrtLibInstance* self, NumrtHostString* text, uint32_t tw) {
  constexpr int S = NUMRT_SLOT_TEXT_TO_NUMBER_NARROW;
  Recording& r = Of(self);
  Begin(r, S);
  Text(r.call.line, " t:", text);
  TypeWordToken(r, tw);
  const int32_t result = Real<NumrtTextToNumberNarrowFn>(r, S)(r.real, text, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The text result: null, the text the location held (kept), or a new text.
void TextResult(Recording& r, NumrtHostString* before, NumrtHostString* after) {
  // Compares addresses, not contents: a new text with equal characters at another address is
  // written out in full. A null result is not taken as kept even if the location was null before.
  if (after != nullptr && after == before) {
    r.call.line += " T:kept";
    return;
  }
  Text(r.call.line, " T:", after);
}
void TextLocation(Recording& r, NumrtHostString* const* out) {
  // Notes just whether the location held a text, not which one.
  r.call.line += *out == nullptr ? " ot:null" : " ot:text";
}

// Both the returned value and the location are outputs here, so the line gets an r: token if the
// slot has a result, followed by the T: token.
int32_t NumberToText(NumrtLibInstance* self, Word_ operand, uint32_t tw, NumrtHostString** out) {
  constexpr int S = NUMRT_SLOT_NUMBER_TO_TEXT;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  TypeWordToken(r, tw);
  TextLocation(r, out);
  // Saved for the comparison in TextResult. It is not dereferenced after the call, when the old
  // text may be gone.
  NumrtHostString* before = *out;
  const int32_t result = Real<NumrtNumberToTextFn>(r, S)(r.real, operand, tw, out);
  Arrow(r);
  Returned(r, S, result);
  TextResult(r, before, *out);
  End(r);
  return result;
}

// Shared by the currency, percent and number slots, which have the same signature.
template <int S>
int32_t Render(NumrtLibInstance* self, Word_ operand, int32_t decimals, int32_t leadingZero,
               int32_t parentheses, int32_t grouping, uint32_t tw, NumrtHostString** out) {
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  // Four l: tokens in parameter order; their position is what tells them apart in the line.
  for (int32_t v : {decimals, leadingZero, parentheses, grouping})
    Word(r.call.line, static_cast<uint32_t>(v));
  TypeWordToken(r, tw);
  TextLocation(r, out);
  NumrtHostString* before = *out;
  const int32_t result = Real<NumrtRenderFn>(r, S)(r.real, operand, decimals, leadingZero,
                                                   parentheses, grouping, tw, out);
  Arrow(r);
  Returned(r, S, result);
  TextResult(r, before, *out);
  End(r);
  return result;
}

// The boolean is written as the 32 bits received, without reducing it to 0 or 1.
int32_t BooleanToNumberWide(NumrtLibInstance* self, int32_t boolean, uint32_t tw, void* out) {
  constexpr int S = NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE;
  Recording& r = Of(self);
  Begin(r, S);
  Word(r.call.line, static_cast<uint32_t>(boolean));
  TypeWordToken(r, tw);
  Location8(r, " o:", out);
  const int32_t result = Real<NumrtBooleanToNumberWideFn>(r, S)(r.real, boolean, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// This slot takes no TypeWord, so the line has no tw: token.
int32_t BooleanToNumberNarrow(NumrtLibInstance* self, int32_t boolean) {
  constexpr int S = NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW;
  Recording& r = Of(self);
  Begin(r, S);
  Word(r.call.line, static_cast<uint32_t>(boolean));
  const int32_t result = Real<NumrtBooleanToNumberNarrowFn>(r, S)(r.real, boolean);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The date's fields are read before the call, and an unreadable date is still passed on to the
// library.
int32_t DateToNumberWide(NumrtLibInstance* self, NumrtHostDate* date, uint32_t tw, void* out) {
  constexpr int S = NUMRT_SLOT_DATE_TO_NUMBER_WIDE;
  Recording& r = Of(self);
  Begin(r, S);
  Date(r.call.line, " D:", date);
  TypeWordToken(r, tw);
  Location8(r, " o:", out);
  const int32_t result = Real<NumrtDateToNumberWideFn>(r, S)(r.real, date, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// As the wide form, with the number as the return value.
int32_t DateToNumberNarrow(NumrtLibInstance* self, NumrtHostDate* date, uint32_t tw) {
  constexpr int S = NUMRT_SLOT_DATE_TO_NUMBER_NARROW;
  Recording& r = Of(self);
  Begin(r, S);
  Date(r.call.line, " D:", date);
  TypeWordToken(r, tw);
  const int32_t result = Real<NumrtDateToNumberNarrowFn>(r, S)(r.real, date, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The date result: null, the date the location held (kept), or a new date.
void DateResult(Recording& r, NumrtHostDate* before, NumrtHostDate* after) {
  // The same test by address as TextResult, for dates.
  if (after != nullptr && after == before) {
    r.call.line += " D:kept";
    return;
  }
  Date(r.call.line, " D:", after);
}
void DateLocation(Recording& r, NumrtHostDate* const* out) {
  r.call.line += *out == nullptr ? " od:null" : " od:date";
}

// Built like NumberToText, with od: and D: tokens for the location and the result.
int32_t NumberToDate(NumrtLibInstance* self, Word_ operand, uint32_t tw, NumrtHostDate** out) {
  constexpr int S = NUMRT_SLOT_NUMBER_TO_DATE;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  TypeWordToken(r, tw);
  DateLocation(r, out);
  NumrtHostDate* before = *out;
  const int32_t result = Real<NumrtNumberToDateFn>(r, S)(r.real, operand, tw, out);
  Arrow(r);
  Returned(r, S, result);
  DateResult(r, before, *out);
  End(r);
  return result;
}

// Either operand may be a date, so both are written with dates allowed.
int32_t AddToDate(NumrtLibInstance* self, Word_ left, Word_ right, uint32_t tw,
                  NumrtHostDate** out) {
  constexpr int S = NUMRT_SLOT_ADD_TO_DATE;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, left, LeftType(tw), true);
  Operand(r.call.line, right, RightType(tw), true);
  TypeWordToken(r, tw);
  DateLocation(r, out);
  // The location's date is released by the slot: it is no result even when
  // the new date lands at the same address.
  const int32_t result = Real<NumrtAddToDateFn>(r, S)(r.real, left, right, tw, out);
  Arrow(r);
  Returned(r, S, result);
  Date(r.call.line, " D:", *out);
  End(r);
  return result;
}

// The left operand is a date by its parameter type, so the left field of the TypeWord is not
// consulted.
int32_t SubtractFromDate(NumrtLibInstance* self, NumrtHostDate* left, Word_ right, uint32_t tw,
                         NumrtDateOrDouble* out) {
  constexpr int S = NUMRT_SLOT_SUBTRACT_FROM_DATE;
  Recording& r = Of(self);
  Begin(r, S);
  Date(r.call.line, " D:", left);
  Operand(r.call.line, right, RightType(tw), true);
  TypeWordToken(r, tw);
  // The right operand's type decides which member of the union holds the result: date minus date
  // gives a number, date minus a number gives a date. It is settled before the call so that both
  // sides of the line treat the location alike.
  const bool number = RightType(tw) == NUMRT_TYPE_DATE;
  if (number) {
    Location8(r, " o:", out);
  } else {
    // Only in this case does the location hold a date pointer that can be tested for null.
    DateLocation(r, &out->date);
  }
  const int32_t result = Real<NumrtSubtractFromDateFn>(r, S)(r.real, left, right, tw, out);
  Arrow(r);
  Returned(r, S, result);
  if (number) {
    Location8(r, " w:", out);
  } else {
    Date(r.call.line, " D:", out->date);
  }
  End(r);
  return result;
}

// The generator's state is the instance's; the recorder reads (never
// writes) whether it is seeded and the state a clock seeding left, so that
// the replay can seed the same state: the minimal standard generator's step
// is a multiplication by 16807 modulo 2^31 - 1, undone by its inverse.
constexpr int64_t kModulus = 2147483647;
constexpr int64_t kInverse = 1407677000;  // 16807 * kInverse = 1 modulo 2^31 - 1
// Keeps the two constants in step at compile time. The product needs 64 bits.
static_assert((16807 * kInverse) % kModulus == 1);

int32_t NextRandom(NumrtLibInstance* self) {
  constexpr int S = NUMRT_SLOT_NEXT_RANDOM;
  Recording& r = Of(self);
  Begin(r, S);
  // Must be read before the call, because drawing a number can seed the generator.
  const bool seeded = r.real->randomSeeded != 0;
  const int32_t result = Real<NumrtNextRandomFn>(r, S)(r.real);
  if (!seeded) {
    // A state of 2^31 - 1 follows the seed 0 (and the seeds equal to it
    // modulo 2^31 - 1); any other follows state * inverse.
    const int64_t state = r.real->randomSeed;
    // A state of 16807 gives back seed 1, since 16807 times the inverse leaves 1. The product
    // stays below 2^62, so it fits in 64 bits.
    const int64_t seed = state == kModulus ? 0 : (state * kInverse) % kModulus;
    // Known only after the call, yet written before the arrow, because the replay needs it as an
    // input.
    r.call.line += " s:" + std::to_string(seed);
  }
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The result is unsigned; the cast for Returned keeps its bits, so the token is the same.
uint32_t SeedRandomFromClock(NumrtLibInstance* self) {
  constexpr int S = NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK;
  Recording& r = Of(self);
  Begin(r, S);
  const uint32_t result = Real<NumrtSeedRandomFromClockFn>(r, S)(r.real);
  Arrow(r);
  Returned(r, S, static_cast<int32_t>(result));
  End(r);
  return result;
}

// The seed is written as a bit pattern, so a negative seed is preserved exactly.
int32_t SeedRandom(NumrtLibInstance* self, int32_t seed) {
  constexpr int S = NUMRT_SLOT_SEED_RANDOM;
  Recording& r = Of(self);
  Begin(r, S);
  Word(r.call.line, static_cast<uint32_t>(seed));
  const int32_t result = Real<NumrtSeedRandomFn>(r, S)(r.real, seed);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The digit count is an ordinary l: token between the operand and the TypeWord.
int32_t RoundWide(NumrtLibInstance* self, Word_ operand, int32_t digits, uint32_t tw, void* out) {
  constexpr int S = NUMRT_SLOT_ROUND_WIDE;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  Word(r.call.line, static_cast<uint32_t>(digits));
  TypeWordToken(r, tw);
  Location8(r, " o:", out);
  const int32_t result = Real<NumrtRoundWideFn>(r, S)(r.real, operand, digits, tw, out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// As RoundWide, with the rounded value as the return value and no location tokens.
int32_t RoundNarrow(NumrtLibInstance* self, Word_ operand, int32_t digits, uint32_t tw) {
  constexpr int S = NUMRT_SLOT_ROUND_NARROW;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  Word(r.call.line, static_cast<uint32_t>(digits));
  TypeWordToken(r, tw);
  const int32_t result = Real<NumrtRoundNarrowFn>(r, S)(r.real, operand, digits, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// Takes any operand type through the TypeWord; the return value is the whole result.
int32_t NumberToBoolean(NumrtLibInstance* self, Word_ operand, uint32_t tw) {
  constexpr int S = NUMRT_SLOT_NUMBER_TO_BOOLEAN;
  Recording& r = Of(self);
  Begin(r, S);
  Operand(r.call.line, operand, LeftType(tw), false);
  TypeWordToken(r, tw);
  const int32_t result = Real<NumrtNumberToBooleanFn>(r, S)(r.real, operand, tw);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The text alone is the operand, so no TypeWord is written.
int32_t TextIsNumber(NumrtLibInstance* self, NumrtHostString* text) {
  constexpr int S = NUMRT_SLOT_TEXT_IS_NUMBER;
  Recording& r = Of(self);
  Begin(r, S);
  Text(r.call.line, " t:", text);
  const int32_t result = Real<NumrtTextIsNumberFn>(r, S)(r.real, text);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// Two l: tokens, character first. The character is written in full width, not cut to 16 bits.
int32_t IsDigitOfBase(NumrtLibInstance* self, uint32_t character, int32_t base) {
  constexpr int S = NUMRT_SLOT_IS_DIGIT_OF_BASE;
  Recording& r = Of(self);
  Begin(r, S);
  Word(r.call.line, character);
  Word(r.call.line, static_cast<uint32_t>(base));
  const int32_t result = Real<NumrtIsDigitOfBaseFn>(r, S)(r.real, character, base);
  Arrow(r);
  Returned(r, S, result);
  End(r);
  return result;
}

// The financial slots: Double amounts by pointer, cash-flow arrays, a
// timing flag, and the Double result through the last pointer.
void Amount(Recording& r, const double* p) { Bytes8(r.call.line, " d:", p); }

// The second half of each financial entry. The caller must have run Begin and written its
// operands; this adds the location, forwards the call with out as the last argument and ends the
// line. Fn is named by the caller because it cannot be deduced, and the arguments must be in the
// slot's order.
template <typename Fn, typename... Args>
int32_t Finance(NumrtLibInstance* self, int slot, double* out, Args... args) {
  Recording& r = Of(self);
  Location8(r, " o:", out);
  const int32_t result = Real<Fn>(r, slot)(r.real, args..., out);
  Arrow(r);
  Location8(r, " w:", out);
  End(r);
  return result;
}

// Writes five d: tokens in parameter order. A null amount is written as null and forwarded as it
// is.
int32_t DoubleDecliningBalance(NumrtLibInstance* self, const double* cost, const double* salvage,
                               const double* life, const double* period, const double* factor,
                               double* out) {
  constexpr int S = NUMRT_SLOT_DOUBLE_DECLINING_BALANCE;
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {cost, salvage, life, period, factor}) Amount(r, p);
  return Finance<NumrtDoubleDecliningBalanceFn>(self, S, out, cost, salvage, life, period, factor);
}

// Serves future value, period count, payment and present value. The four amounts have neutral
// names because their meaning depends on the slot; the order is the host's.
template <int S>
int32_t Annuity(NumrtLibInstance* self, const double* a, const double* b, const double* c,
                const double* d, int32_t type, double* out) {
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {a, b, c, d}) Amount(r, p);
  Word(r.call.line, static_cast<uint32_t>(type));
  return Finance<NumrtAnnuityFn>(self, S, out, a, b, c, d, type);
}

// Serves the interest and principal payments, which take one amount more than Annuity.
template <int S>
int32_t AnnuityPeriod(NumrtLibInstance* self, const double* rate, const double* per,
                      const double* nper, const double* pv, const double* fv, int32_t type,
                      double* out) {
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {rate, per, nper, pv, fv}) Amount(r, p);
  Word(r.call.line, static_cast<uint32_t>(type));
  return Finance<NumrtAnnuityPeriodFn>(self, S, out, rate, per, nper, pv, fv, type);
}

// The cash flows come first in the line, then the estimate, as in the signature.
int32_t InternalRateOfReturn(NumrtLibInstance* self, const double* values, const double* estimate,
                             double* out) {
  constexpr int S = NUMRT_SLOT_INTERNAL_RATE_OF_RETURN;
  Recording& r = Of(self);
  Begin(r, S);
  CashFlows(r.call.line, values);
  Amount(r, estimate);
  return Finance<NumrtInternalRateOfReturnFn>(self, S, out, values, estimate);
}

// One array and two rates, the finance rate before the reinvestment rate.
int32_t ModifiedInternalRateOfReturn(NumrtLibInstance* self, const double* values,
                                     const double* financeRate, const double* reinvestRate,
                                     double* out) {
  constexpr int S = NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN;
  Recording& r = Of(self);
  Begin(r, S);
  CashFlows(r.call.line, values);
  Amount(r, financeRate);
  Amount(r, reinvestRate);
  return Finance<NumrtModifiedInternalRateOfReturnFn>(self, S, out, values, financeRate,
                                                      reinvestRate);
}

// Here the rate precedes the array, the reverse of the two entries above.
int32_t NetPresentValue(NumrtLibInstance* self, const double* rate, const double* values,
                        double* out) {
  constexpr int S = NUMRT_SLOT_NET_PRESENT_VALUE;
  Recording& r = Of(self);
  Begin(r, S);
  Amount(r, rate);
  CashFlows(r.call.line, values);
  return Finance<NumrtNetPresentValueFn>(self, S, out, rate, values);
}

// The timing flag stands between the amounts and the estimate, so the estimate cannot join the
// loop.
int32_t RatePerPeriod(NumrtLibInstance* self, const double* nper, const double* pmt,
                      const double* pv, const double* fv, int32_t type, const double* estimate,
                      double* out) {
  constexpr int S = NUMRT_SLOT_RATE_PER_PERIOD;
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {nper, pmt, pv, fv}) Amount(r, p);
  Word(r.call.line, static_cast<uint32_t>(type));
  Amount(r, estimate);
  return Finance<NumrtRatePerPeriodFn>(self, S, out, nper, pmt, pv, fv, type, estimate);
}

// Three amounts and no timing flag.
int32_t StraightLineDepreciation(NumrtLibInstance* self, const double* cost, const double* salvage,
                                 const double* life, double* out) {
  constexpr int S = NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION;
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {cost, salvage, life}) Amount(r, p);
  return Finance<NumrtStraightLineDepreciationFn>(self, S, out, cost, salvage, life);
}

// Four amounts; apart from the factor, the same operands as DoubleDecliningBalance.
int32_t SumOfYearsDepreciation(NumrtLibInstance* self, const double* cost, const double* salvage,
                               const double* life, const double* period, double* out) {
  constexpr int S = NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION;
  Recording& r = Of(self);
  Begin(r, S);
  for (const double* p : {cost, salvage, life, period}) Amount(r, p);
  return Finance<NumrtSumOfYearsDepreciationFn>(self, S, out, cost, salvage, life, period);
}

// ---- The table -------------------------------------------------------------

template <typename Fn>
void Put(int slot, Fn fn) {
  // Self-relative, as the library's own table: entry i holds the function's
  // address minus the entry's.
  gTable[slot] =
      static_cast<int32_t>(static_cast<intptr_t>(reinterpret_cast<uintptr_t>(fn)) -
                           static_cast<intptr_t>(reinterpret_cast<uintptr_t>(&gTable[slot])));
}

// Wide forms sit at odd slots and narrow forms at the even slot after them. S = 0 fills slots 1
// and 2, and S = 6 fills 13 and 14.
template <int... S>
void PutBinary(std::integer_sequence<int, S...>) {
  (Put(2 * S + 1, &BinaryWide<2 * S + 1>), ...);
  (Put(2 * S + 2, &BinaryNarrow<2 * S + 2>), ...);
}
// Relies on the comparison slots following NUMRT_SLOT_EQUAL without a gap.
template <int... S>
void PutCompare(std::integer_sequence<int, S...>) {
  (Put(NUMRT_SLOT_EQUAL + S, &BinaryNarrow<NUMRT_SLOT_EQUAL + S>), ...);
}
// Takes the wide slots alone and puts the narrow form at the next number, so it suits only
// operations whose two slots are neighbours.
template <int... S>
void PutUnary() {
  (Put(S, &UnaryWide<S>), ...);
  (Put(S + 1, &UnaryNarrow<S + 1>), ...);
}

// A slot missing here would keep the offset 0, which points at the table entry itself instead of a
// function. A new slot therefore needs an entry here as well as a recording function of the right
// signature.
void FillTable() {
  Put(NUMRT_SLOT_DESTROY, &Destroy);
  PutBinary(std::make_integer_sequence<int, 7>());   // 1-14
  PutCompare(std::make_integer_sequence<int, 6>());  // 15-20
  PutUnary<NUMRT_SLOT_CONVERT_WIDE, NUMRT_SLOT_ABSOLUTE_WIDE, NUMRT_SLOT_NEGATE_WIDE,
           NUMRT_SLOT_SIGN_WIDE, NUMRT_SLOT_SINE_WIDE, NUMRT_SLOT_COSINE_WIDE,
           NUMRT_SLOT_TANGENT_WIDE, NUMRT_SLOT_ARC_TANGENT_WIDE, NUMRT_SLOT_NATURAL_LOG_WIDE,
           NUMRT_SLOT_EXPONENTIAL_WIDE, NUMRT_SLOT_SQUARE_ROOT_WIDE, NUMRT_SLOT_TRUNCATE_WIDE,
           NUMRT_SLOT_FLOOR_WIDE>();
  Put(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, &TextToNumberWide);
  Put(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW, &TextToNumberNarrow);
  Put(NUMRT_SLOT_NUMBER_TO_TEXT, &NumberToText);
  Put(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE, &BooleanToNumberWide);
  Put(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW, &BooleanToNumberNarrow);
  Put(NUMRT_SLOT_DATE_TO_NUMBER_WIDE, &DateToNumberWide);
  Put(NUMRT_SLOT_DATE_TO_NUMBER_NARROW, &DateToNumberNarrow);
  Put(NUMRT_SLOT_NUMBER_TO_DATE, &NumberToDate);
  Put(NUMRT_SLOT_NEXT_RANDOM, &NextRandom);
  Put(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK, &SeedRandomFromClock);
  Put(NUMRT_SLOT_SEED_RANDOM, &SeedRandom);
  Put(NUMRT_SLOT_ROUND_WIDE, &RoundWide);
  Put(NUMRT_SLOT_ROUND_NARROW, &RoundNarrow);
  // The slot number appears twice and must match: once as the place in the table, once as the slot
  // the function forwards to and writes in the line.
  Put(NUMRT_SLOT_RENDER_CURRENCY, &Render<NUMRT_SLOT_RENDER_CURRENCY>);
  Put(NUMRT_SLOT_RENDER_PERCENT, &Render<NUMRT_SLOT_RENDER_PERCENT>);
  Put(NUMRT_SLOT_NUMBER_TO_BOOLEAN, &NumberToBoolean);
  Put(NUMRT_SLOT_RENDER_NUMBER, &Render<NUMRT_SLOT_RENDER_NUMBER>);
  Put(NUMRT_SLOT_TEXT_IS_NUMBER, &TextIsNumber);
  Put(NUMRT_SLOT_ADD_TO_DATE, &AddToDate);
  Put(NUMRT_SLOT_SUBTRACT_FROM_DATE, &SubtractFromDate);
  Put(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, &DoubleDecliningBalance);
  Put(NUMRT_SLOT_FUTURE_VALUE, &Annuity<NUMRT_SLOT_FUTURE_VALUE>);
  Put(NUMRT_SLOT_INTEREST_PAYMENT, &AnnuityPeriod<NUMRT_SLOT_INTEREST_PAYMENT>);
  Put(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN, &InternalRateOfReturn);
  Put(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN, &ModifiedInternalRateOfReturn);
  Put(NUMRT_SLOT_PERIOD_COUNT, &Annuity<NUMRT_SLOT_PERIOD_COUNT>);
  Put(NUMRT_SLOT_NET_PRESENT_VALUE, &NetPresentValue);
  Put(NUMRT_SLOT_PAYMENT, &Annuity<NUMRT_SLOT_PAYMENT>);
  Put(NUMRT_SLOT_PRINCIPAL_PAYMENT, &AnnuityPeriod<NUMRT_SLOT_PRINCIPAL_PAYMENT>);
  Put(NUMRT_SLOT_PRESENT_VALUE, &Annuity<NUMRT_SLOT_PRESENT_VALUE>);
  Put(NUMRT_SLOT_RATE_PER_PERIOD, &RatePerPeriod);
  Put(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, &StraightLineDepreciation);
  Put(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, &SumOfYearsDepreciation);
  Put(NUMRT_SLOT_IS_DIGIT_OF_BASE, &IsDigitOfBase);
}

}  // namespace

// Makes the Recording complete before it calls the library's constructor, because that constructor
// may already allocate or raise errors through the wrapped context. A host that refuses the first
// allocation would give a line like "% 1 new x:allocate/1 => null ;".
NumrtLibInstance* Construct(NumrtConstructorFn real, const std::shared_ptr<Sink>& sink,
                            NumrtHostContext* context, NumrtLibInstance** out) {
  // Instances may be made on several threads, and the table must be full before the first of them
  // is used.
  static std::once_flag filled;
  std::call_once(filled, FillTable);
  // The recording instance lives on the recorder's heap: asking the host for
  // it would add a host call the library does not make.
  auto r = std::make_unique<Recording>();
  r->table = gTable;
  r->host = context;
  r->sink = sink;
  // The whole context is copied first, so words the recorder does not replace reach the library as
  // the host set them.
  r->context.context = *context;
  r->context.recording = r.get();
  // A context without services or RaiseError stays without them, and
  // every null method of the services stays null: the library refuses or
  // declines them as it would the host's own.
  if (context->raiseError != nullptr) r->context.context.raiseError = RaiseError;
  if (context->services != nullptr) {
    WrapServices(*r);
    r->context.context.services = reinterpret_cast<NumrtHostServices*>(&r->services);
  }
  // Taken before the outcome is known, so a failed construction uses up a number too.
  r->id = sink->NextId();
  Begin(*r, -1);
  // The library writes its handle here, which keeps it from reaching the host's variable.
  NumrtLibInstance* realOut = nullptr;
  NumrtLibInstance* made = real(&r->context.context, &realOut);
  Arrow(*r);
  r->call.line += made != nullptr ? " ok" : " null";
  End(*r);
  // The line has been written by now; the Recording is freed on return, as r still owns it.
  if (made == nullptr) {
    *out = nullptr;
    return nullptr;
  }
  r->real = made;
  *out = reinterpret_cast<NumrtLibInstance*>(r.release());
  // Ownership has passed to the handle, and Destroy is what deletes the Recording.
  return *out;
}

}  // namespace numrt::record
