/*
 * A host in plain C whose calls fail on a schedule, for the walk under
 * MemorySanitizer.  It is C so that everything it runs is instrumented
 * without an instrumented C++ runtime; the library needs none.
 *
 * Its memory is left as real hosts leave it: Allocate hands out blocks
 * without clearing them, and a failing call writes nothing it need not
 * write, so a library that reads a value it never set, or a value a host
 * did not give it, reads uninitialised memory, which the sanitizer reports.
 *
 * The schedule counts every call that can fail (Allocate, CreateString,
 * CreateDate, CreateObject, GetLocaleInfo, the LocaleInfo getters,
 * Substring, GetChars, Find, GetDate, GetTime, the text edits and Length)
 * and fails the N-th one (or every one from it on) in a style:
 *   - status, null out: a failure status, null in a pointer out;
 *   - status, out kept: a failure status, the out as it was (Allocate
 *     instead hands over a block with its failure status: the block stays
 *     the host's);
 *   - success, null out: status 0 and null in a pointer out; a value out
 *     (digits, a date's fields, a search index) is not written; a text
 *     edit is made and reports the positive status 1.
 * A failing Length answers INT32_MIN in the first style and -1 otherwise.
 * CharAt always sets the upper 16 bits of its answer, which the library
 * must ignore.
 */
#ifndef NUMRT_TESTS_MSAN_FAILING_HOST_H
#define NUMRT_TESTS_MSAN_FAILING_HOST_H

#include <stdint.h>

#include <numrt/numrt.h>

typedef enum FailureStyle {
  kStatusNullOut = 0,
  kStatusOutKept = 1,
  kSuccessNullOut = 2
} FailureStyle;

typedef struct Schedule {
  long failAt; /* the counted call that fails first, from 1; 0: none */
  int fromThenOn;
  FailureStyle style;
} Schedule;

enum { kKeptBlocks = 8 };

typedef struct Host {
  NumrtHostContext context; /* first: RaiseError receives its address */
  NumrtHostServices services;
  Schedule schedule;
  long counted;  /* calls the schedule counted */
  long injected; /* calls it made fail */
  int liveObjects;
  int liveBlocks;
  int misuse;                    /* calls outside the interface's rules (reported on stderr) */
  int errors;                    /* runtime errors raised */
  void* keptBlocks[kKeptBlocks]; /* blocks handed over with a failure status */
  int keptBlockCount;
} Host;

void InitHost(Host* host, Schedule schedule);
/* Frees the blocks the host kept for itself. */
void FreeKeptBlocks(Host* host);

/* A text or a date of the host's own, with one reference for the caller. */
NumrtHostString* HostText(Host* host, const char* text8);
NumrtHostDate* HostDateOf(Host* host, int32_t year, int32_t month, int32_t day, int32_t hour,
                          int32_t minute, int32_t second);

/* What the library made, read past the schedule: the code units of a text
 * and their count, and a date's year, month, day, hour, minute, second. */
const uint16_t* TextUnits(NumrtHostString* text, int32_t* length);
void DateFields(NumrtHostDate* date, int32_t fields[6]);

#endif
