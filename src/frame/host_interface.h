// Calls on the host's objects.  Every host object is COM-style: its first
// word points to a method table and the object is passed first.  These
// wrappers keep the method-table plumbing out of the routines that use them.
#pragma once

#include <cstdint>

#include "frame/error_numbers.h"
#include "frame/lib_instance.h"

namespace numrt {

// Reports a runtime error to the host; the host's callback returns and the
// caller goes on with its placeholder result.
inline void RaiseError(LibInstance* self, ErrorNumber errorNumber) {
  self->host->raiseError(self->host, 0, ToInt(errorNumber), 0);
}

inline HostServices* Services(LibInstance* self) { return self->host->services; }

namespace host {

// A method the host left null is declined, never called: a create makes
// nothing (its out location keeps the null the caller put there), an edit,
// search or read fails with kDeclined, a Release or AddRef is skipped, a
// locale getter leaves the default.  _libConstructor refuses a host whose
// services, Allocate, Free or RaiseError is null, so Allocate and Free are
// called without a test.  The table of which slot may call which method is
// in docs/embedding.md.
constexpr int32_t kDeclined = NUMRT_E_FAIL;

// Calls the method with the object first, or answers kDeclined when the
// host left it null.
template <typename Object, typename Method, typename... Args>
inline int32_t CallOrDecline(Object* object, Method method, Args... args) {
  if (method != nullptr) [[likely]]
    return method(object, args...);
  return kDeclined;
}

// HostServices
inline int32_t CreateObject(HostServices* s, const Guid* classId, const Guid* interfaceId,
                            void** out) {
  return CallOrDecline(s, s->methods->CreateObject, classId, nullptr, interfaceId, out);
}
inline int32_t CreateString(HostServices* s, const char* text8, HostString** out) {
  return CallOrDecline(s, s->methods->CreateString, text8, out);
}
inline int32_t Allocate(HostServices* s, void** outBlock, uint32_t size) {
  return s->methods->Allocate(s, outBlock, size);
}
inline int32_t Free(HostServices* s, void** addressOfVariable) {
  return s->methods->Free(s, addressOfVariable);
}
inline int32_t CreateDate(HostServices* s, int32_t year, int32_t month, int32_t day, int32_t hour,
                          int32_t minute, int32_t second, HostDate** out) {
  return CallOrDecline(s, s->methods->CreateDate, year, month, day, hour, minute, second, 0, out);
}

// HostString.  Text handed over: pointer, first character, count (-1: up to
// the terminating 0), wide flag (0: 8-bit, -1: UTF-16).
constexpr int32_t kNarrow = 0;
constexpr int32_t kWide = -1;

inline int32_t Release(HostString* s) {
  return s->methods->Release != nullptr ? s->methods->Release(s) : 0;
}
inline int32_t Delete(HostString* s, int32_t index, int32_t count) {
  return CallOrDecline(s, s->methods->Delete, index, count);
}
inline int32_t Assign(HostString* s, const void* text, int32_t start, int32_t count, int32_t wide) {
  return CallOrDecline(s, s->methods->Assign, text, start, count, wide);
}
inline int32_t Prepend(HostString* s, const void* text, int32_t start, int32_t count,
                       int32_t wide) {
  return CallOrDecline(s, s->methods->Prepend, text, start, count, wide);
}
inline int32_t Append(HostString* s, const void* text, int32_t start, int32_t count, int32_t wide) {
  return CallOrDecline(s, s->methods->Append, text, start, count, wide);
}
inline int32_t Insert(HostString* s, int32_t index, const void* text, int32_t start, int32_t count,
                      int32_t wide) {
  return CallOrDecline(s, s->methods->Insert, index, text, start, count, wide);
}
inline int32_t GetChars(HostString* s, const uint16_t** out) {
  return CallOrDecline(s, s->methods->GetChars, out, -1);
}
// 0 when found (index written), 1 when not found.
inline int32_t Find(HostString* s, const uint16_t* zeroEnded, int32_t* outIndex) {
  return CallOrDecline(s, s->methods->Find, zeroEnded, 0, -1, outIndex);
}
// A SetCharAt the host left null is a refused edit.
inline int32_t SetCharAt(HostString* s, int32_t index, uint32_t codeUnit) {
  return CallOrDecline(s, s->methods->SetCharAt, index, codeUnit);
}
inline int32_t Substring(HostString* s, int32_t start, HostString** out) {
  return CallOrDecline(s, s->methods->Substring, start, -1, out);
}

// HostDate.  A reference of the library's own is taken only from a date
// whose AddRef and Release both exist (HoldsReferences); otherwise the date
// is read as lent.
inline bool HoldsReferences(HostDate* d) {
  return d->methods->AddRef != nullptr && d->methods->Release != nullptr;
}
inline int32_t AddRef(HostDate* d) {
  return d->methods->AddRef != nullptr ? d->methods->AddRef(d) : 0;
}
inline int32_t Release(HostDate* d) {
  return d->methods->Release != nullptr ? d->methods->Release(d) : 0;
}
inline int32_t GetDate(HostDate* d, int32_t* year, int32_t* month, int32_t* day) {
  return CallOrDecline(d, d->methods->GetDate, year, month, day);
}
inline int32_t GetTime(HostDate* d, int32_t* hour, int32_t* minute, int32_t* second) {
  int32_t unused = 0;
  return CallOrDecline(d, d->methods->GetTime, hour, minute, second, &unused);
}

// LocaleService and LocaleInfo
inline int32_t Release(LocaleService* l) {
  return l->methods->Release != nullptr ? l->methods->Release(l) : 0;
}
inline int32_t GetLocaleInfo(LocaleService* l, LocaleInfo** out) {
  return CallOrDecline(l, l->methods->GetLocaleInfo, out);
}
inline int32_t Release(LocaleInfo* l) {
  return l->methods->Release != nullptr ? l->methods->Release(l) : 0;
}
inline int32_t GetDecimalSeparator(LocaleInfo* l, HostString** out) {
  return CallOrDecline(l, l->methods->GetDecimalSeparator, out);
}
inline int32_t GetThousandsSeparator(LocaleInfo* l, HostString** out) {
  return CallOrDecline(l, l->methods->GetThousandsSeparator, out);
}
// A null GetCurrencyDigits leaves *out as it was: the digits stay unknown
// and the default is used.
inline int32_t GetCurrencyDigits(LocaleInfo* l, int32_t* out) {
  return CallOrDecline(l, l->methods->GetCurrencyDigits, out);
}
inline int32_t GetCurrencySymbol(LocaleInfo* l, HostString** out) {
  return CallOrDecline(l, l->methods->GetCurrencySymbol, out);
}

}  // namespace host

// Reading a text.  Length and CharAt are read through these two alone, so
// that every count the library indexes with is one a text can have and
// every character it compares is a code unit.

// HostString.Length into *length; false for a negative answer.  No text
// has a negative length: the host is at fault, and the caller ends the
// operation as for a refused edit, before any arithmetic or index is made
// from the count (INT32_MIN - 4 would not even be a number).
//
// A text whose Length or CharAt the host left null cannot be read: it
// counts as a negative length, so every operation that reads or measures a
// text ends there (ReadableText tells so without a call).
inline bool ReadableText(HostString* s) {
  return s->methods->Length != nullptr && s->methods->CharAt != nullptr;
}
inline bool TextLength(HostString* s, int32_t* length) {
  *length = ReadableText(s) ? s->methods->Length(s) : -1;
  return *length >= 0;
}

// The UTF-16 code unit at index: the low 16 bits of HostString.CharAt (a
// host may hand back a 32-bit word with the upper bits set); 0 at or past
// the end.  Only for a text that TextLength or ReadableText accepted.
inline uint16_t CodeUnitAt(HostString* s, int32_t index) {
  return static_cast<uint16_t>(s->methods->CharAt(s, index) & 0xFFFFu);
}

// The library's own creations.  A create is judged by the pointer the host
// leaves in the location, never by its status alone: null goes there first,
// so a host that fails and leaves the location as it was, or reports success
// and writes null, is seen to have made nothing.

// A new text from 8-bit characters (null: empty) into *out; true when there
// is one.
inline bool CreateText(LibInstance* self, const char* text8, HostString** out) {
  *out = nullptr;
  host::CreateString(Services(self), text8, out);
  return *out != nullptr;
}

// Gives back a text the library created and leaves its location null.
inline void DiscardText(HostString** out) {
  host::Release(*out);
  *out = nullptr;
}

// A new date into *out; the host's status, passed on unchanged.
inline int32_t CreateDate(LibInstance* self, int32_t year, int32_t month, int32_t day, int32_t hour,
                          int32_t minute, int32_t second, HostDate** out) {
  *out = nullptr;
  return host::CreateDate(Services(self), year, month, day, hour, minute, second, out);
}

}  // namespace numrt
