/* The failing host of the MemorySanitizer walk (see failing_host.h). */
#include "failing_host.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Inject returns either this or a failure style in the same int, so no style may have the value
   -1. */
enum { kNoFailure = -1 };

/* Counts a call that can fail; the style to fail it in, or kNoFailure. */
static int Inject(Host* host) {
  /* With failAt at 0 or below, nothing fails and calls are not even counted. */
  const Schedule* s = &host->schedule;
  if (s->failAt <= 0) return kNoFailure;
  /* The count starts at 1. With failAt 3, calls 1 and 2 succeed and call 3 fails; with fromThenOn
     set, calls 4, 5 and so on fail as well. */
  const long n = ++host->counted;
  if (n < s->failAt || (!s->fromThenOn && n != s->failAt)) return kNoFailure;
  host->injected += 1;
  return (int)s->style;
}

/* Records wrong use by the library and goes on, so one run can report several cases. The caller
   still chooses what to return. */
static void Misuse(Host* host, const char* what, long value) {
  host->misuse += 1;
  fprintf(stderr, "misuse: %s %ld\n", what, value);
}

/* A pointer out of a failing call, and the status it reports. */
static int32_t FailPointer(int style, void** out) {
  /* kStatusOutKept leaves whatever the caller had in the variable, so a library that reads it
     after a failure reads its own old or unset value. The other styles store NULL, and
     kSuccessNullOut even reports success with it. */
  if (style != kStatusOutKept) *out = NULL;
  return style == kSuccessNullOut ? NUMRT_S_OK : NUMRT_E_FAIL;
}

/* A value out of a failing call is never written. */
static int32_t FailValue(int style) { return style == kSuccessNullOut ? NUMRT_S_OK : NUMRT_E_FAIL; }

/* ------------------------------------------------------------------------ */
/* Objects                                                                  */
/* ------------------------------------------------------------------------ */

typedef struct Object {
  const void* methods; /* first: the interface pointer is the object */
  Host* host;
  int32_t refs;
} Object;

/* The size is that of the whole derived struct, and calloc zeroes the fields behind the base. The
   caller owns the first reference. Running out of real memory aborts, so it cannot be mistaken for
   an injected failure. */
static void* NewObject(Host* host, size_t size, const void* methods) {
  Object* o = calloc(1, size);
  if (o == NULL) abort();
  o->methods = methods;
  o->host = host;
  o->refs = 1;
  /* Release takes this back at the last reference, so a count other than 0 at the end means a
     leaked object. */
  host->liveObjects += 1;
  return o;
}

static int32_t AddRef(void* self) { return ++((Object*)self)->refs; }

/* The references left; the object is freed at the last. */
static int32_t Release(void* self, void (*freeParts)(void*)) {
  Object* o = self;
  if (o->refs <= 0) {
    Misuse(o->host, "release below zero", o->refs);
    return 0;
  }
  const int32_t refs = --o->refs;
  if (refs == 0) {
    o->host->liveObjects -= 1;
    /* Parts go before the object, since the pointers to them are stored inside it. */
    if (freeParts != NULL) freeParts(o);
    free(o);
  }
  return refs;
}

/* ------------------------------------------------------------------------ */
/* Texts                                                                    */
/* ------------------------------------------------------------------------ */

typedef struct Text {
  /* Must stay first: the interface pointer, the Object and the Text are converted into each other
     by plain casts. */
  Object base;
  uint16_t* units; /* length units and a terminating 0 */
  int32_t length;
} Text;

static Text* TextOf(NumrtHostString* s) { return (Text*)(void*)s; }
static void FreeUnits(void* text) { free(((Text*)text)->units); }

/* Replaces `removed` units at `at` by `count` units of `source` (8-bit
 * characters, or UTF-16 when wide is nonzero). */
static int32_t Splice(Text* t, int32_t at, int32_t removed, const void* source, int32_t count,
                      int32_t wide) {
  /* Removing beyond the end stops at the end. With length 5, at 3 and removed 10, only 2 units go. */
  if (removed > t->length - at) removed = t->length - at;
  const int32_t length = t->length - removed + count;
  /* The result is built in a fresh buffer. The old one stays whole until everything is copied, so
     source may point into this same text, and a failed allocation leaves the text unchanged. */
  uint16_t* units = malloc(((size_t)length + 1) * sizeof *units);
  if (units == NULL) return NUMRT_E_FAIL;
  memcpy(units, t->units, (size_t)at * sizeof *units);
  for (int32_t i = 0; i < count; ++i) {
    /* Going through unsigned char keeps 8-bit characters above 0x7F positive: 0xE9 becomes 0x00E9
       and not 0xFFE9. */
    units[at + i] =
        wide != 0 ? ((const uint16_t*)source)[i] : (uint16_t)((const unsigned char*)source)[i];
  }
  memcpy(units + at + count, t->units + at + removed,
         (size_t)(t->length - at - removed) * sizeof *units);
  units[length] = 0;
  free(t->units);
  t->units = units;
  t->length = length;
  return NUMRT_S_OK;
}

/* The library's text argument: pointer, first character, count (-1: up to
 * the terminating 0), wide flag. */
static int32_t Edit(NumrtHostString* self, const char* method, int32_t at, int32_t removed,
                    const void* text, int32_t start, int32_t count, int32_t wide) {
  Text* t = TextOf(self);
  /* A position equal to the length is allowed, as Append uses it. The check comes before Inject,
     so a misused call does not use up a number in the schedule. */
  if (at < 0 || at > t->length) {
    Misuse(t->base.host, method, at);
    return NUMRT_E_INVALIDARG;
  }
  const int style = Inject(t->base.host);
  /* An edit has no output pointer to clear. Under kSuccessNullOut it is carried out and reports
     NUMRT_S_FALSE at the end, a success code other than NUMRT_S_OK; the other styles fail before
     the text is touched. */
  if (style != kNoFailure && style != kSuccessNullOut) return NUMRT_E_FAIL;
  /* Stays 0 for a NULL text, which inserts nothing; TextDelete relies on this. */
  int32_t n = 0;
  if (text != NULL) {
    /* The start offset counts characters of the source's own width, so the cast must come before
       the addition. */
    text = wide != 0 ? (const void*)((const uint16_t*)text + start)
                     : (const void*)((const char*)text + start);
    if (count >= 0) {
      n = count;
    } else if (wide != 0) {
      while (((const uint16_t*)text)[n] != 0) ++n;
    } else {
      n = (int32_t)strlen(text);
    }
  }
  const int32_t status = Splice(t, at, removed, text, n, wide);
  return status == NUMRT_S_OK && style == kSuccessNullOut ? NUMRT_S_FALSE : status;
}

/* Declared early because TextSubstring creates texts, while NewText needs the method table that
   contains TextSubstring. */
static Text* NewText(Host* host, const void* units, int32_t count, int32_t wide);

static int32_t TextAddRef(NumrtHostString* self) { return AddRef(self); }
static int32_t TextRelease(NumrtHostString* self) { return Release(self, FreeUnits); }
static int32_t TextLength(NumrtHostString* self) {
  Text* t = TextOf(self);
  const int style = Inject(t->base.host);
  /* Length has no status to return, so a failure shows as a negative number: INT32_MIN for one
     style, -1 for the others. */
  if (style != kNoFailure) return style == kStatusNullOut ? INT32_MIN : -1;
  return t->length;
}
static int32_t TextDelete(NumrtHostString* self, int32_t index, int32_t count) {
  /* Splice limits the count only from above, so a negative one has to be stopped here. */
  if (count < 0) return NUMRT_E_INVALIDARG;
  return Edit(self, "Delete", index, count, NULL, 0, 0, 0);
}
/* Replaces everything from position 0 over the full length. The new characters may come from this
   same text, as Splice copies before it frees. */
static int32_t TextAssign(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                          int32_t wide) {
  return Edit(self, "Assign", 0, TextOf(self)->length, p, start, count, wide);
}
static int32_t TextPrepend(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                           int32_t wide) {
  return Edit(self, "Prepend", 0, 0, p, start, count, wide);
}
static int32_t TextAppend(NumrtHostString* self, const void* p, int32_t start, int32_t count,
                          int32_t wide) {
  return Edit(self, "Append", TextOf(self)->length, 0, p, start, count, wide);
}
static int32_t TextInsert(NumrtHostString* self, int32_t index, const void* p, int32_t start,
                          int32_t count, int32_t wide) {
  return Edit(self, "Insert", index, 0, p, start, count, wide);
}
/* Hands out the text's own buffer without a copy. The pointer ends with the next successful edit,
   because Splice frees the old buffer. */
static int32_t TextGetChars(NumrtHostString* self, const uint16_t** out, int32_t minusOne) {
  (void)minusOne;
  const int style = Inject(TextOf(self)->base.host);
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  *out = TextOf(self)->units;
  return NUMRT_S_OK;
}
/* Returns 0 when found and 1 when not, and writes the index only when found. An injected
   kSuccessNullOut also returns 0 but leaves the index unwritten, so a library that trusts the
   status alone reads an unset value. */
static int32_t TextFind(NumrtHostString* self, const uint16_t* needle, int32_t zero,
                        int32_t minusOne, int32_t* outIndex) {
  (void)zero;
  (void)minusOne;
  const Text* t = TextOf(self);
  const int style = Inject(t->base.host);
  if (style != kNoFailure) return style == kSuccessNullOut ? 0 : FailValue(style);
  int32_t n = 0;
  while (needle[n] != 0) ++n;
  /* A needle longer than the text never enters the loop and gives 1. An empty needle matches at
     index 0. */
  for (int32_t i = 0; i + n <= t->length; ++i) {
    if (memcmp(t->units + i, needle, (size_t)n * sizeof *needle) == 0) {
      *outIndex = i;
      return 0;
    }
  }
  return 1;
}
static int32_t TextSetCharAt(NumrtHostString* self, int32_t index, uint32_t codeUnit) {
  Text* t = TextOf(self);
  /* Unlike in Edit, an index equal to the length is refused, since writing there would overwrite
     the terminating 0. */
  if (index < 0 || index >= t->length) {
    Misuse(t->base.host, "SetCharAt", index);
    return NUMRT_E_INVALIDARG;
  }
  const int style = Inject(t->base.host);
  if (style != kNoFailure && style != kSuccessNullOut) return NUMRT_E_FAIL;
  t->units[index] = (uint16_t)codeUnit;
  return style == kSuccessNullOut ? NUMRT_S_FALSE : NUMRT_S_OK;
}
static uint32_t TextCharAt(NumrtHostString* self, int32_t index) {
  const Text* t = TextOf(self);
  if (index < 0) Misuse(t->base.host, "CharAt", index);
  /* The upper half is filled on purpose, so a caller must use only the low 16 bits: 'A' comes back
     as 0xA5A50041. An index past the end gives unit 0 and is not counted as misuse. */
  return index >= 0 && index < t->length ? 0xA5A50000u | t->units[index] : 0xA5A50000u;
}
static int32_t TextSubstring(NumrtHostString* self, int32_t start, int32_t minusOne,
                             NumrtHostString** out) {
  (void)minusOne;
  const Text* t = TextOf(self);
  const int style = Inject(t->base.host);
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  if (start < 0) start = 0;
  /* A start outside the text is moved to the nearest end: with length 5, start 9 becomes 5 and the
     result is an empty text. */
  if (start > t->length) start = t->length;
  *out = (NumrtHostString*)NewText(t->base.host, t->units + start, t->length - start, -1);
  return NUMRT_S_OK;
}

static const NumrtHostStringMethods kTextMethods = {
    .AddRef = TextAddRef,
    .Release = TextRelease,
    .Length = TextLength,
    .Delete = TextDelete,
    .Assign = TextAssign,
    .Prepend = TextPrepend,
    .Append = TextAppend,
    .Insert = TextInsert,
    .GetChars = TextGetChars,
    .Find = TextFind,
    .SetCharAt = TextSetCharAt,
    .CharAt = TextCharAt,
    .Substring = TextSubstring,
};

static Text* NewText(Host* host, const void* units, int32_t count, int32_t wide) {
  Text* t = NewObject(host, sizeof *t, &kTextMethods);
  /* Starts as an empty text of one terminating 0, because Splice copies from the old buffer and
     then frees it. */
  t->units = calloc(1, sizeof *t->units);
  if (t->units == NULL || Splice(t, 0, 0, units, count, wide) != NUMRT_S_OK) abort();
  return t;
}

/* Does not pass through Inject, so building a text directly neither fails by schedule nor shifts
   the count. The caller owns one reference. */
NumrtHostString* HostText(Host* host, const char* text8) {
  return (NumrtHostString*)NewText(host, text8, (int32_t)strlen(text8), 0);
}

/* Reads the result without counting a call. The pointer still belongs to the text and must not be
   freed. */
const uint16_t* TextUnits(NumrtHostString* text, int32_t* length) {
  *length = TextOf(text)->length;
  return TextOf(text)->units;
}

/* ------------------------------------------------------------------------ */
/* Dates                                                                    */
/* ------------------------------------------------------------------------ */

typedef struct Date {
  Object base;
  int32_t year, month, day, hour, minute, second;
} Date;

static Date* DateOf(NumrtHostDate* d) { return (Date*)(void*)d; }

static int32_t DateAddRef(NumrtHostDate* self) { return AddRef(self); }
static int32_t DateRelease(NumrtHostDate* self) { return Release(self, NULL); }
static int32_t DateGetDate(NumrtHostDate* self, int32_t* year, int32_t* month, int32_t* day) {
  const Date* d = DateOf(self);
  const int style = Inject(d->base.host);
  /* On failure the three outputs stay unwritten, even in the style that reports success. */
  if (style != kNoFailure) return FailValue(style);
  *year = d->year;
  *month = d->month;
  *day = d->day;
  return NUMRT_S_OK;
}
static int32_t DateGetTime(NumrtHostDate* self, int32_t* hour, int32_t* minute, int32_t* second,
                           int32_t* unused) {
  const Date* d = DateOf(self);
  (void)unused; /* the fourth value is never written: nothing may read it */
  const int style = Inject(d->base.host);
  if (style != kNoFailure) return FailValue(style);
  *hour = d->hour;
  *minute = d->minute;
  *second = d->second;
  return NUMRT_S_OK;
}

void DateFields(NumrtHostDate* date, int32_t fields[6]) {
  const Date* d = DateOf(date);
  const int32_t f[6] = {d->year, d->month, d->day, d->hour, d->minute, d->second};
  memcpy(fields, f, sizeof f);
}

static const NumrtHostDateMethods kDateMethods = {
    .AddRef = DateAddRef,
    .Release = DateRelease,
    .GetDate = DateGetDate,
    .GetTime = DateGetTime,
};

/* Stores the fields as given, with no range check and no injection. The caller owns one reference. */
NumrtHostDate* HostDateOf(Host* host, int32_t year, int32_t month, int32_t day, int32_t hour,
                          int32_t minute, int32_t second) {
  Date* d = NewObject(host, sizeof *d, &kDateMethods);
  d->year = year;
  d->month = month;
  d->day = day;
  d->hour = hour;
  d->minute = minute;
  d->second = second;
  return (NumrtHostDate*)d;
}

/* ------------------------------------------------------------------------ */
/* The locale: "," decimal and "." grouping, "EUR" with 2 digits             */
/* ------------------------------------------------------------------------ */

static Host* HostOf(const void* object) { return ((const Object*)object)->host; }

/* Takes any object, since HostOf needs only the common base. It counts as one call that can fail;
   creating the text inside adds no second one. */
static int32_t LocaleText(void* self, const char* text8, NumrtHostString** out) {
  const int style = Inject(HostOf(self));
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  *out = HostText(HostOf(self), text8);
  return NUMRT_S_OK;
}

static int32_t InfoAddRef(NumrtLocaleInfo* self) { return AddRef(self); }
static int32_t InfoRelease(NumrtLocaleInfo* self) { return Release(self, NULL); }
static int32_t InfoDecimal(NumrtLocaleInfo* self, NumrtHostString** out) {
  return LocaleText(self, ",", out);
}
static int32_t InfoThousands(NumrtLocaleInfo* self, NumrtHostString** out) {
  return LocaleText(self, ".", out);
}
static int32_t InfoSymbol(NumrtLocaleInfo* self, NumrtHostString** out) {
  return LocaleText(self, "EUR", out);
}
static int32_t InfoDigits(NumrtLocaleInfo* self, int32_t* out) {
  const int style = Inject(HostOf(self));
  if (style != kNoFailure) return FailValue(style);
  *out = 2;
  return NUMRT_S_OK;
}

static const NumrtLocaleInfoMethods kInfoMethods = {
    .AddRef = InfoAddRef,
    .Release = InfoRelease,
    .GetDecimalSeparator = InfoDecimal,
    .GetThousandsSeparator = InfoThousands,
    .GetCurrencyDigits = InfoDigits,
    .GetCurrencySymbol = InfoSymbol,
};

static int32_t ServiceAddRef(NumrtLocaleService* self) { return AddRef(self); }
static int32_t ServiceRelease(NumrtLocaleService* self) { return Release(self, NULL); }
static int32_t ServiceGetInfo(NumrtLocaleService* self, NumrtLocaleInfo** out) {
  const int style = Inject(HostOf(self));
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  *out = NewObject(HostOf(self), sizeof(Object), &kInfoMethods);
  return NUMRT_S_OK;
}

static const NumrtLocaleServiceMethods kServiceMethods = {
    .AddRef = ServiceAddRef,
    .Release = ServiceRelease,
    .GetLocaleInfo = ServiceGetInfo,
};

/* ------------------------------------------------------------------------ */
/* Services and the context                                                 */
/* ------------------------------------------------------------------------ */

static Host* HostOfServices(NumrtHostServices* services) {
  /* The services struct is embedded in Host, so stepping back by its offset gives the host. */
  return (Host*)(void*)((char*)services - offsetof(Host, services));
}

static int32_t CreateObject(NumrtHostServices* self, const NumrtGuid* classId, void* outer,
                            const NumrtGuid* interfaceId, void** out) {
  static const NumrtGuid kClass = NUMRT_LOCALE_CLASS_ID_INIT;
  static const NumrtGuid kInterface = NUMRT_LOCALE_INTERFACE_ID_INIT;
  Host* host = HostOfServices(self);
  /* The injected failure is decided before the identifiers are compared, so in that case wrong
     ones go unreported. */
  const int style = Inject(host);
  if (style != kNoFailure) return FailPointer(style, out);
  /* Exactly one class and one interface are known, and an outer object is not accepted. */
  if (outer != NULL || memcmp(classId, &kClass, sizeof kClass) != 0 ||
      memcmp(interfaceId, &kInterface, sizeof kInterface) != 0) {
    Misuse(host, "CreateObject with other identifiers", 0);
    *out = NULL;
    return NUMRT_E_FAIL;
  }
  *out = NewObject(host, sizeof(Object), &kServiceMethods);
  return NUMRT_S_OK;
}

static int32_t CreateString(NumrtHostServices* self, const char* text8, NumrtHostString** out) {
  Host* host = HostOfServices(self);
  const int style = Inject(host);
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  *out = HostText(host, text8 == NULL ? "" : text8);
  return NUMRT_S_OK;
}

static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
  Host* host = HostOfServices(self);
  const int style = Inject(host);
  /* The nastiest style: a real block comes with a failure status. The library must neither use nor
     free it. It is left out of liveBlocks and freed by FreeKeptBlocks. Once the list is full, the
     call falls through to FailPointer, which leaves the variable alone. */
  if (style == kStatusOutKept && host->keptBlockCount < kKeptBlocks) {
    /* A block with a failure status: the host's still. */
    void* block = malloc(size);
    host->keptBlocks[host->keptBlockCount++] = block;
    *outBlock = block;
    return NUMRT_E_FAIL;
  }
  if (style != kNoFailure) return FailPointer(style, outBlock);
  *outBlock = malloc(size); /* not cleared: the library sets what it reads */
  if (*outBlock == NULL) abort();
  host->liveBlocks += 1;
  return NUMRT_S_OK;
}

/* Takes the address of the variable so that it can clear it. It lowers liveBlocks on each call, so
   only calls paired with a successful Allocate bring the count back to 0. */
static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
  Host* host = HostOfServices(self);
  for (int i = 0; i < host->keptBlockCount; ++i) {
    if (host->keptBlocks[i] == *addressOfVariable) Misuse(host, "Free of a kept block", i);
  }
  free(*addressOfVariable);
  *addressOfVariable = NULL;
  host->liveBlocks -= 1;
  return NUMRT_S_OK;
}

static int32_t CreateDate(NumrtHostServices* self, int32_t year, int32_t month, int32_t day,
                          int32_t hour, int32_t minute, int32_t second, int32_t zero,
                          NumrtHostDate** out) {
  Host* host = HostOfServices(self);
  (void)zero;
  const int style = Inject(host);
  if (style != kNoFailure) return FailPointer(style, (void**)out);
  *out = HostDateOf(host, year, month, day, hour, minute, second);
  return NUMRT_S_OK;
}

static const NumrtHostServicesMethods kServicesMethods = {
    .CreateObject = CreateObject,
    .CreateString = CreateString,
    .Allocate = Allocate,
    .Free = Free,
    .CreateDate = CreateDate,
};

static int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t errorNumber,
                          int32_t zero2) {
  /* Works because the context lies at the start of Host; moving that member would break this cast. */
  Host* host = (Host*)(void*)context;
  if (zero != 0 || zero2 != 0) Misuse(host, "RaiseError padding", errorNumber);
  host->errors += 1;
  return 0;
}

/* Must run before the host is used. It clears every counter and the list of kept blocks, so
   FreeKeptBlocks has to come first when a host is reused. */
void InitHost(Host* host, Schedule schedule) {
  memset(host, 0, sizeof *host);
  host->services.methods = &kServicesMethods;
  /* Points into the host itself, so an initialized Host must not be copied or moved. */
  host->context.services = &host->services;
  host->context.raiseError = RaiseError;
  host->schedule = schedule;
}

/* Run this once the library is done with the host. Resetting the count makes a second call do
   nothing. */
void FreeKeptBlocks(Host* host) {
  for (int i = 0; i < host->keptBlockCount; ++i) free(host->keptBlocks[i]);
  host->keptBlockCount = 0;
}
