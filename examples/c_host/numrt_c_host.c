/*
 * A language host in plain C11 that embeds numrt.
 *
 * It loads the library with dlopen, gives it a HostContext made of its own
 * objects (services, UTF-16 texts, dates, a locale service), asks for an
 * instance through `_libConstructor`, and then does what a host does for
 * every numeric operation: resolve a slot in the self-relative table and
 * call it with the instance first.  Everything it needs comes from
 * <numrt/numrt.h>.
 *
 * Usage: numrt_c_host [path-to-libnumrt]
 *
 * It prints one line per step:
 *   loaded <path>
 *   add: 3 + 0.5 = <sum> (<bits>), errors: <numbers raised or none>
 *   text: "<the sum as text>", errors: <...>
 *   released: <n> objects, <m> blocks alive
 * and exits 0 when everything it handed out came back, 1 when something
 * leaked, 2 when the library could not be loaded or made no instance.
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <numrt/numrt.h>

#ifndef NUMRT_LIBRARY_FILE
#define NUMRT_LIBRARY_FILE "libnumrt.so.0"
#endif

enum { kMaxErrors = 16 };

/* ------------------------------------------------------------------------ */
/* The host: its context, its services and its accounting                   */
/* ------------------------------------------------------------------------ */

typedef struct Host {
  NumrtHostContext context; /* first: RaiseError receives its address */
  NumrtHostServices services;
  int32_t liveObjects; /* texts, dates and locale objects not yet released */
  int32_t liveBlocks;  /* blocks handed out by Allocate and not freed */
  int32_t errors[kMaxErrors];
  int errorCount;
} Host;

/* Every object starts with its interface (the method table pointer), then
 * the host it belongs to and its reference count. */
typedef struct Object {
  const void* methods;
  Host* host;
  int32_t refs;
} Object;

static Host* HostOfContext(NumrtHostContext* context) { return (Host*)(void*)context; }

static void* NewObject(Host* host, size_t size, const void* methods) {
  Object* o = calloc(1, size);
  if (o == NULL) return NULL;
  o->methods = methods;
  o->host = host;
  o->refs = 1;
  host->liveObjects += 1;
  return o;
}

static int32_t AddRefObject(Object* o) { return ++o->refs; }

/* Returns the remaining count; at zero the caller frees what the object
 * owns and then the object. */
static int32_t ReleaseObject(Object* o) {
  if (--o->refs == 0) o->host->liveObjects -= 1;
  return o->refs;
}

static int32_t RaiseError(NumrtHostContext* context, int32_t zero, int32_t errorNumber,
                          int32_t zero2) {
  Host* host = HostOfContext(context);
  (void)zero;
  (void)zero2;
  if (host->errorCount < kMaxErrors) host->errors[host->errorCount] = errorNumber;
  host->errorCount += 1;
  return 0;
}

/* ------------------------------------------------------------------------ */
/* Texts: UTF-16 code units, kept with a terminating 0                      */
/* ------------------------------------------------------------------------ */

typedef struct Text {
  Object base;
  uint16_t* units;
  int32_t length;
  int32_t capacity; /* code units, not counting the terminating 0 */
} Text;

static Text* TextOf(NumrtHostString* s) { return (Text*)(void*)s; }

static int Reserve(Text* t, int32_t length) {
  if (length <= t->capacity && t->units != NULL) return 1;
  int32_t capacity = t->capacity < 16 ? 16 : t->capacity;
  while (capacity < length) capacity *= 2;
  uint16_t* units = realloc(t->units, ((size_t)capacity + 1) * sizeof *units);
  if (units == NULL) return 0;
  t->units = units;
  t->capacity = capacity;
  return 1;
}

/* Replaces `removed` code units at `at` by `count` code units from `source`
 * (8-bit characters when wide is 0, UTF-16 code units otherwise). */
static int32_t Splice(Text* t, int32_t at, int32_t removed, const void* source, int32_t count,
                      int32_t wide) {
  if (at < 0 || at > t->length || removed < 0 || count < 0) return NUMRT_E_INVALIDARG;
  if (removed > t->length - at) removed = t->length - at;
  const int32_t length = t->length - removed + count;
  if (!Reserve(t, length)) return NUMRT_E_FAIL;
  memmove(t->units + at + count, t->units + at + removed,
          (size_t)(t->length - at - removed) * sizeof *t->units);
  for (int32_t i = 0; i < count; ++i) {
    t->units[at + i] =
        wide != 0 ? ((const uint16_t*)source)[i] : (uint16_t)((const unsigned char*)source)[i];
  }
  t->length = length;
  t->units[length] = 0;
  return NUMRT_S_OK;
}

/* Text handed over by the library: pointer, first character, count (-1 up
 * to the terminating 0), wide flag.  Finds where it starts and how long it
 * is. */
static int Measure(const void* text, int32_t start, int32_t count, int32_t wide, const void** first,
                   int32_t* length) {
  if (text == NULL) {
    *first = "";
    *length = 0;
    return count <= 0;
  }
  if (start < 0 || count < -1) return 0;
  if (wide != 0) {
    const uint16_t* p = (const uint16_t*)text + start;
    int32_t n = 0;
    if (count == -1) {
      while (p[n] != 0) ++n;
    } else {
      n = count;
    }
    *first = p;
    *length = n;
  } else {
    const char* p = (const char*)text + start;
    *first = p;
    *length = count == -1 ? (int32_t)strlen(p) : count;
  }
  return 1;
}

static int32_t Edit(NumrtHostString* self, int32_t at, int32_t removed, const void* text,
                    int32_t start, int32_t count, int32_t wide) {
  const void* first;
  int32_t length;
  if (!Measure(text, start, count, wide, &first, &length)) return NUMRT_E_INVALIDARG;
  return Splice(TextOf(self), at, removed, first, length, wide);
}

static int32_t TextAddRef(NumrtHostString* self) { return AddRefObject(&TextOf(self)->base); }
static int32_t TextRelease(NumrtHostString* self) {
  Text* t = TextOf(self);
  const int32_t refs = ReleaseObject(&t->base);
  if (refs == 0) {
    free(t->units);
    free(t);
  }
  return refs;
}
static int32_t TextLength(NumrtHostString* self) { return TextOf(self)->length; }
static int32_t TextDelete(NumrtHostString* self, int32_t index, int32_t count) {
  return Splice(TextOf(self), index, count, NULL, 0, 0);
}
static int32_t TextAssign(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                          int32_t wide) {
  return Edit(self, 0, TextOf(self)->length, text, start, count, wide);
}
static int32_t TextPrepend(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                           int32_t wide) {
  return Edit(self, 0, 0, text, start, count, wide);
}
static int32_t TextAppend(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                          int32_t wide) {
  return Edit(self, TextOf(self)->length, 0, text, start, count, wide);
}
static int32_t TextInsert(NumrtHostString* self, int32_t index, const void* text, int32_t start,
                          int32_t count, int32_t wide) {
  return Edit(self, index, 0, text, start, count, wide);
}
static int32_t TextGetChars(NumrtHostString* self, const uint16_t** out, int32_t minusOne) {
  Text* t = TextOf(self);
  (void)minusOne;
  if (!Reserve(t, t->length)) return NUMRT_E_FAIL;
  t->units[t->length] = 0;
  *out = t->units;
  return NUMRT_S_OK;
}
static int32_t TextFind(NumrtHostString* self, const uint16_t* zeroEnded, int32_t zero,
                        int32_t minusOne, int32_t* outIndex) {
  const Text* t = TextOf(self);
  int32_t n = 0;
  (void)zero;
  (void)minusOne;
  while (zeroEnded[n] != 0) ++n;
  for (int32_t i = 0; i + n <= t->length; ++i) {
    if (n == 0 || memcmp(t->units + i, zeroEnded, (size_t)n * sizeof *zeroEnded) == 0) {
      *outIndex = i;
      return 0;
    }
  }
  return 1;
}
static int32_t TextSetCharAt(NumrtHostString* self, int32_t index, uint32_t codeUnit) {
  Text* t = TextOf(self);
  if (index < 0 || index >= t->length) return NUMRT_E_INVALIDARG;
  t->units[index] = (uint16_t)codeUnit;
  return NUMRT_S_OK;
}
static uint32_t TextCharAt(NumrtHostString* self, int32_t index) {
  const Text* t = TextOf(self);
  return index >= 0 && index < t->length ? t->units[index] : 0;
}

static Text* NewText(Host* host);

static int32_t TextSubstring(NumrtHostString* self, int32_t start, int32_t minusOne,
                             NumrtHostString** out) {
  const Text* t = TextOf(self);
  (void)minusOne;
  if (start < 0) start = 0;
  if (start > t->length) start = t->length;
  Text* piece = NewText(t->base.host);
  *out = (NumrtHostString*)piece;
  if (piece == NULL) return NUMRT_E_FAIL;
  return Splice(piece, 0, 0, t->units + start, t->length - start, -1);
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

static Text* NewText(Host* host) {
  Text* t = NewObject(host, sizeof *t, &kTextMethods);
  if (t != NULL && !Reserve(t, 0)) {
    TextRelease((NumrtHostString*)t);
    return NULL;
  }
  if (t != NULL) t->units[0] = 0;
  return t;
}

/* ------------------------------------------------------------------------ */
/* Dates                                                                    */
/* ------------------------------------------------------------------------ */

typedef struct Date {
  Object base;
  int32_t year, month, day, hour, minute, second;
} Date;

static Date* DateOf(NumrtHostDate* d) { return (Date*)(void*)d; }

static int32_t DateAddRef(NumrtHostDate* self) { return AddRefObject(&DateOf(self)->base); }
static int32_t DateRelease(NumrtHostDate* self) {
  const int32_t refs = ReleaseObject(&DateOf(self)->base);
  if (refs == 0) free(DateOf(self));
  return refs;
}
static int32_t DateGetDate(NumrtHostDate* self, int32_t* year, int32_t* month, int32_t* day) {
  const Date* d = DateOf(self);
  *year = d->year;
  *month = d->month;
  *day = d->day;
  return NUMRT_S_OK;
}
static int32_t DateGetTime(NumrtHostDate* self, int32_t* hour, int32_t* minute, int32_t* second,
                           int32_t* unused) {
  const Date* d = DateOf(self);
  *hour = d->hour;
  *minute = d->minute;
  *second = d->second;
  *unused = 0;
  return NUMRT_S_OK;
}

static const NumrtHostDateMethods kDateMethods = {
    .AddRef = DateAddRef,
    .Release = DateRelease,
    .GetDate = DateGetDate,
    .GetTime = DateGetTime,
};

/* ------------------------------------------------------------------------ */
/* The locale: "." decimal, "," grouping, "$" with two digits               */
/* ------------------------------------------------------------------------ */

static int32_t NewTextFrom(Host* host, const char* text8, NumrtHostString** out) {
  Text* t = NewText(host);
  *out = (NumrtHostString*)t;
  if (t == NULL) return NUMRT_E_FAIL;
  return text8 == NULL ? NUMRT_S_OK : Splice(t, 0, 0, text8, (int32_t)strlen(text8), 0);
}

static Host* HostOfObject(const void* object) { return ((const Object*)object)->host; }

static int32_t InfoAddRef(NumrtLocaleInfo* self) { return AddRefObject((Object*)(void*)self); }
static int32_t InfoRelease(NumrtLocaleInfo* self) {
  const int32_t refs = ReleaseObject((Object*)(void*)self);
  if (refs == 0) free(self);
  return refs;
}
static int32_t InfoDecimalSeparator(NumrtLocaleInfo* self, NumrtHostString** out) {
  return NewTextFrom(HostOfObject(self), ".", out);
}
static int32_t InfoThousandsSeparator(NumrtLocaleInfo* self, NumrtHostString** out) {
  return NewTextFrom(HostOfObject(self), ",", out);
}
static int32_t InfoCurrencyDigits(NumrtLocaleInfo* self, int32_t* out) {
  (void)self;
  *out = 2;
  return NUMRT_S_OK;
}
static int32_t InfoCurrencySymbol(NumrtLocaleInfo* self, NumrtHostString** out) {
  return NewTextFrom(HostOfObject(self), "$", out);
}

static const NumrtLocaleInfoMethods kLocaleInfoMethods = {
    .AddRef = InfoAddRef,
    .Release = InfoRelease,
    .GetDecimalSeparator = InfoDecimalSeparator,
    .GetThousandsSeparator = InfoThousandsSeparator,
    .GetCurrencyDigits = InfoCurrencyDigits,
    .GetCurrencySymbol = InfoCurrencySymbol,
};

static int32_t LocaleAddRef(NumrtLocaleService* self) { return AddRefObject((Object*)(void*)self); }
static int32_t LocaleRelease(NumrtLocaleService* self) {
  const int32_t refs = ReleaseObject((Object*)(void*)self);
  if (refs == 0) free(self);
  return refs;
}
static int32_t LocaleGetInfo(NumrtLocaleService* self, NumrtLocaleInfo** out) {
  Object* info = NewObject(HostOfObject(self), sizeof *info, &kLocaleInfoMethods);
  *out = (NumrtLocaleInfo*)(void*)info;
  return info != NULL ? NUMRT_S_OK : NUMRT_E_FAIL;
}

static const NumrtLocaleServiceMethods kLocaleServiceMethods = {
    .AddRef = LocaleAddRef,
    .Release = LocaleRelease,
    .GetLocaleInfo = LocaleGetInfo,
};

/* ------------------------------------------------------------------------ */
/* Services                                                                 */
/* ------------------------------------------------------------------------ */

static Host* HostOfServices(NumrtHostServices* services) {
  return (Host*)(void*)((char*)services - offsetof(Host, services));
}

static int SameGuid(const NumrtGuid* a, const NumrtGuid* b) {
  return a != NULL && a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3 &&
         memcmp(a->data4, b->data4, sizeof a->data4) == 0;
}

static int32_t CreateObject(NumrtHostServices* self, const NumrtGuid* classId, void* outer,
                            const NumrtGuid* interfaceId, void** out) {
  static const NumrtGuid kLocaleClass = NUMRT_LOCALE_CLASS_ID_INIT;
  static const NumrtGuid kLocaleInterface = NUMRT_LOCALE_INTERFACE_ID_INIT;
  *out = NULL;
  if (outer != NULL || !SameGuid(classId, &kLocaleClass) ||
      !SameGuid(interfaceId, &kLocaleInterface)) {
    return NUMRT_E_FAIL;
  }
  *out = NewObject(HostOfServices(self), sizeof(Object), &kLocaleServiceMethods);
  return *out != NULL ? NUMRT_S_OK : NUMRT_E_FAIL;
}

static int32_t CreateString(NumrtHostServices* self, const char* text8, NumrtHostString** out) {
  return NewTextFrom(HostOfServices(self), text8, out);
}

static int32_t Allocate(NumrtHostServices* self, void** outBlock, uint32_t size) {
  *outBlock = malloc(size == 0 ? 1 : size);
  if (*outBlock == NULL) return NUMRT_E_FAIL;
  HostOfServices(self)->liveBlocks += 1;
  return NUMRT_S_OK;
}

static int32_t Free(NumrtHostServices* self, void** addressOfVariable) {
  if (*addressOfVariable == NULL) return NUMRT_S_OK;
  free(*addressOfVariable);
  *addressOfVariable = NULL;
  HostOfServices(self)->liveBlocks -= 1;
  return NUMRT_S_OK;
}

static int32_t CreateDate(NumrtHostServices* self, int32_t year, int32_t month, int32_t day,
                          int32_t hour, int32_t minute, int32_t second, int32_t zero,
                          NumrtHostDate** out) {
  Date* d = NewObject(HostOfServices(self), sizeof *d, &kDateMethods);
  (void)zero;
  *out = (NumrtHostDate*)d;
  if (d == NULL) return NUMRT_E_FAIL;
  d->year = year;
  d->month = month;
  d->day = day;
  d->hour = hour;
  d->minute = minute;
  d->second = second;
  return NUMRT_S_OK;
}

static const NumrtHostServicesMethods kServicesMethods = {
    .CreateObject = CreateObject,
    .CreateString = CreateString,
    .Allocate = Allocate,
    .Free = Free,
    .CreateDate = CreateDate,
};

static void InitHost(Host* host) {
  memset(host, 0, sizeof *host);
  host->services.methods = &kServicesMethods;
  host->context.services = &host->services;
  host->context.raiseError = RaiseError;
}

/* ------------------------------------------------------------------------ */
/* The program                                                              */
/* ------------------------------------------------------------------------ */

/* Prints the errors raised since the last call and forgets them. */
static void PrintErrors(Host* host) {
  printf(", errors: ");
  if (host->errorCount == 0) printf("none");
  for (int i = 0; i < host->errorCount && i < kMaxErrors; ++i) {
    printf(i == 0 ? "%" PRId32 : " %" PRId32, host->errors[i]);
  }
  printf("\n");
  host->errorCount = 0;
}

/* A text as UTF-8 (the library writes ASCII digits and signs, and whatever
 * separators the locale gives). */
static void PrintText(NumrtHostString* s) {
  const Text* t = TextOf(s);
  putchar('"');
  for (int32_t i = 0; i < t->length; ++i) {
    const uint32_t c = t->units[i];
    if (c < 0x80) {
      putchar((int)c);
    } else if (c < 0x800) {
      putchar((int)(0xC0 | (c >> 6)));
      putchar((int)(0x80 | (c & 0x3F)));
    } else {
      putchar((int)(0xE0 | (c >> 12)));
      putchar((int)(0x80 | ((c >> 6) & 0x3F)));
      putchar((int)(0x80 | (c & 0x3F)));
    }
  }
  putchar('"');
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : NUMRT_LIBRARY_FILE;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 2;
  }
  /* ISO C has no conversion from an object pointer to a function pointer;
   * the bytes of the address are copied instead. */
  void* entry = dlsym(library, NUMRT_CONSTRUCTOR_NAME);
  if (entry == NULL) {
    fprintf(stderr, "%s has no %s\n", path, NUMRT_CONSTRUCTOR_NAME);
    dlclose(library);
    return 2;
  }
  NumrtConstructorFn construct;
  memcpy(&construct, &entry, sizeof construct);
  printf("loaded %s\n", path);

  Host host;
  InitHost(&host);
  NumrtLibInstance* instance = NULL;
  construct(&host.context, &instance);
  if (instance == NULL) {
    fprintf(stderr, "the library made no instance\n");
    dlclose(library);
    return 2;
  }

  /* The sum of the Long 3 and the Double 0.5, as a Double: a Long travels
   * in the operand word itself, a Double as a pointer to its 8 bytes. */
  const double half = 0.5;
  double sum = 0.0;
  NUMRT_SLOT(instance, NUMRT_SLOT_ADD_WIDE, NumrtBinaryWideFn)
  (instance, (NumrtOperandWord)3, (NumrtOperandWord)(uintptr_t)&half,
   NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), &sum);
  uint64_t bits;
  memcpy(&bits, &sum, sizeof bits);
  printf("add: 3 + 0.5 = %.17g (0x%016" PRIX64 ")", sum, bits);
  PrintErrors(&host);

  /* The sum as text, in the plain form (mode byte 0).  The new text is ours
   * to release. */
  NumrtHostString* text = NULL;
  NUMRT_SLOT(instance, NUMRT_SLOT_NUMBER_TO_TEXT, NumrtNumberToTextFn)
  (instance, (NumrtOperandWord)(uintptr_t)&sum, NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, 0), &text);
  printf("text: ");
  if (text != NULL) {
    PrintText(text);
    text->methods->Release(text);
  } else {
    printf("(no text)");
  }
  PrintErrors(&host);

  /* Slot 0 gives back the locale objects and the instance block. */
  NUMRT_SLOT(instance, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(instance);
  dlclose(library);
  printf("released: %" PRId32 " objects, %" PRId32 " blocks alive\n", host.liveObjects,
         host.liveBlocks);
  return host.liveObjects == 0 && host.liveBlocks == 0 ? 0 : 1;
}
