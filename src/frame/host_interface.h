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

// HostServices
inline int32_t CreateObject(HostServices* s, const Guid* classId, const Guid* interfaceId,
                            void** out) {
  return s->methods->CreateObject(s, classId, nullptr, interfaceId, out);
}
inline int32_t CreateString(HostServices* s, const char* text8, HostString** out) {
  return s->methods->CreateString(s, text8, out);
}
inline int32_t Allocate(HostServices* s, void** outBlock, uint32_t size) {
  return s->methods->Allocate(s, outBlock, size);
}
inline int32_t Free(HostServices* s, void** addressOfVariable) {
  return s->methods->Free(s, addressOfVariable);
}
inline int32_t CreateDate(HostServices* s, int32_t year, int32_t month, int32_t day, int32_t hour,
                          int32_t minute, int32_t second, HostDate** out) {
  return s->methods->CreateDate(s, year, month, day, hour, minute, second, 0, out);
}

// HostString.  Text handed over: pointer, first character, count (-1: up to
// the terminating 0), wide flag (0: 8-bit, -1: UTF-16).
constexpr int32_t kNarrow = 0;
constexpr int32_t kWide = -1;

inline int32_t Release(HostString* s) { return s->methods->Release(s); }
inline int32_t Delete(HostString* s, int32_t index, int32_t count) {
  return s->methods->Delete(s, index, count);
}
inline int32_t Assign(HostString* s, const void* text, int32_t start, int32_t count, int32_t wide) {
  return s->methods->Assign(s, text, start, count, wide);
}
inline int32_t Prepend(HostString* s, const void* text, int32_t start, int32_t count,
                       int32_t wide) {
  return s->methods->Prepend(s, text, start, count, wide);
}
inline int32_t Append(HostString* s, const void* text, int32_t start, int32_t count, int32_t wide) {
  return s->methods->Append(s, text, start, count, wide);
}
inline int32_t Insert(HostString* s, int32_t index, const void* text, int32_t start, int32_t count,
                      int32_t wide) {
  return s->methods->Insert(s, index, text, start, count, wide);
}
inline int32_t GetChars(HostString* s, const uint16_t** out) {
  return s->methods->GetChars(s, out, -1);
}
// 0 when found (index written), 1 when not found.
inline int32_t Find(HostString* s, const uint16_t* zeroEnded, int32_t* outIndex) {
  return s->methods->Find(s, zeroEnded, 0, -1, outIndex);
}
inline int32_t SetCharAt(HostString* s, int32_t index, uint32_t codeUnit) {
  return s->methods->SetCharAt(s, index, codeUnit);
}
inline int32_t Substring(HostString* s, int32_t start, HostString** out) {
  return s->methods->Substring(s, start, -1, out);
}

// HostDate
inline int32_t AddRef(HostDate* d) { return d->methods->AddRef(d); }
inline int32_t Release(HostDate* d) { return d->methods->Release(d); }
inline int32_t GetDate(HostDate* d, int32_t* year, int32_t* month, int32_t* day) {
  return d->methods->GetDate(d, year, month, day);
}
inline int32_t GetTime(HostDate* d, int32_t* hour, int32_t* minute, int32_t* second) {
  int32_t unused = 0;
  return d->methods->GetTime(d, hour, minute, second, &unused);
}

// LocaleService and LocaleInfo
inline int32_t Release(LocaleService* l) { return l->methods->Release(l); }
inline int32_t GetLocaleInfo(LocaleService* l, LocaleInfo** out) {
  return l->methods->GetLocaleInfo(l, out);
}
inline int32_t Release(LocaleInfo* l) { return l->methods->Release(l); }
inline int32_t GetDecimalSeparator(LocaleInfo* l, HostString** out) {
  return l->methods->GetDecimalSeparator(l, out);
}
inline int32_t GetThousandsSeparator(LocaleInfo* l, HostString** out) {
  return l->methods->GetThousandsSeparator(l, out);
}
inline int32_t GetCurrencyDigits(LocaleInfo* l, int32_t* out) {
  return l->methods->GetCurrencyDigits(l, out);
}
inline int32_t GetCurrencySymbol(LocaleInfo* l, HostString** out) {
  return l->methods->GetCurrencySymbol(l, out);
}

}  // namespace host

// Reading a text.  Length and CharAt are read through these two alone, so
// that every count the library indexes with is one a text can have and
// every character it compares is a code unit.

// HostString.Length into *length; false for a negative answer.  No text
// has a negative length: the host is at fault, and the caller ends the
// operation as for a refused edit, before any arithmetic or index is made
// from the count (INT32_MIN - 4 would not even be a number).
inline bool TextLength(HostString* s, int32_t* length) {
  *length = s->methods->Length(s);
  return *length >= 0;
}

// The UTF-16 code unit at index: the low 16 bits of HostString.CharAt (a
// host may hand back a 32-bit word with the upper bits set); 0 at or past
// the end.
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
