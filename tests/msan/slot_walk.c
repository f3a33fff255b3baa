/*
 * The walk of every slot under MemorySanitizer.
 *
 * A workload calls all 81 slots (the operators and conversions in each
 * numeric type, the parsers, the renderers, the dates, the finance
 * functions) on one instance and destroys it.  It runs once on a host that
 * never fails, then once for each N = 1, 2, ... with the host's N-th call
 * failing (that call alone, and every call from it on) in each of the
 * three styles of failing_host.h, until a run has nothing left to fail.
 *
 * Every value the library hands back (an 8-byte result, a returned word,
 * the code units of a text, the fields of a date) is checked to be fully
 * initialised, so an uninitialised read inside the library that reaches a
 * result is reported even where no branch depends on it; the sanitizer
 * itself reports every branch on, and every host call given, an
 * uninitialised value.  After each run every object and block must be
 * back and the host must have seen no misuse (an index outside a text, a
 * release too many, the free of a block it kept).
 *
 * Exits 0 after the last run, 1 on a leak or misuse; the sanitizer ends
 * the program at its first report.
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "failing_host.h"

#if defined(__has_feature)
#if __has_feature(memory_sanitizer)
#include <sanitizer/msan_interface.h>
#define CHECK_INITIALIZED(p, n) __msan_check_mem_is_initialized((p), (n))
#endif
#endif
#ifndef CHECK_INITIALIZED
#define CHECK_INITIALIZED(p, n) ((void)(p), (void)(n))
#endif

#define SLOT(inst, slot, Fn) NUMRT_SLOT((inst), (slot), Fn)

enum { L = NUMRT_TYPE_LONG, S = NUMRT_TYPE_SINGLE, D = NUMRT_TYPE_DOUBLE, C = NUMRT_TYPE_CURRENCY };
#define TW(left, right, result) NUMRT_TYPEWORD((left), (right), (result))

typedef struct Run {
  Host* host;
  NumrtLibInstance* inst;
} Run;

static void CheckWord(int32_t word) { CHECK_INITIALIZED(&word, sizeof word); }
static void CheckWide(const void* out) { CHECK_INITIALIZED(out, 8); }

static void CheckText(NumrtHostString* text) {
  if (text == NULL) return;
  int32_t length;
  const uint16_t* units = TextUnits(text, &length);
  CHECK_INITIALIZED(units, (size_t)length * sizeof *units);
  text->methods->Release(text);
}

static void CheckDate(NumrtHostDate* date) {
  if (date == NULL) return;
  int32_t fields[6];
  DateFields(date, fields);
  CHECK_INITIALIZED(fields, sizeof fields);
  date->methods->Release(date);
}

/* Operand words: a Long or Single by value, a Double or Currency by its
 * address. */
static NumrtOperandWord Wd(const double* v) { return (NumrtOperandWord)(uintptr_t)v; }
static NumrtOperandWord Wc(const int64_t* v) { return (NumrtOperandWord)(uintptr_t)v; }
static NumrtOperandWord Ws(float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

static const double kSeven = 7.5, kHalf = 0.5, kNegative = -1234567.5, kHuge = 1.5e300;
static const double kDateValue = 36526.5;
static const int64_t kCurrency = 123456, kNegativeCurrency = -5000;

/* Operators, comparisons and the one-operand pairs, in several types. */
static void NumberSlots(Run* r) {
  NumrtLibInstance* in = r->inst;
  uint64_t out;
  for (int slot = NUMRT_SLOT_ADD_WIDE; slot <= NUMRT_SLOT_POWER_WIDE; slot += 2) {
    SLOT(in, slot, NumrtBinaryWideFn)(in, Wd(&kSeven), 2, TW(D, L, D), &out);
    CheckWide(&out);
    SLOT(in, slot, NumrtBinaryWideFn)
    (in, Wc(&kCurrency), Wc(&kNegativeCurrency), TW(C, C, C), &out);
    CheckWide(&out);
    CheckWord(SLOT(in, slot + 1, NumrtBinaryNarrowFn)(in, 7, 0, TW(L, L, L)));
    CheckWord(SLOT(in, slot + 1, NumrtBinaryNarrowFn)(in, Ws(2.5f), Ws(-0.5f), TW(S, S, S)));
  }
  for (int slot = NUMRT_SLOT_EQUAL; slot <= NUMRT_SLOT_GREATER_OR_EQUAL; ++slot) {
    CheckWord(SLOT(in, slot, NumrtCompareFn)(in, Wc(&kCurrency), 12, TW(C, L, 0)));
    CheckWord(SLOT(in, slot, NumrtCompareFn)(in, Ws(0.1f), Wd(&kHalf), TW(S, D, 0)));
  }
  int unary[16];
  int count = 0;
  unary[count++] = NUMRT_SLOT_CONVERT_WIDE;
  for (int slot = NUMRT_SLOT_ABSOLUTE_WIDE; slot <= NUMRT_SLOT_SQUARE_ROOT_WIDE; slot += 2) {
    unary[count++] = slot;
  }
  unary[count++] = NUMRT_SLOT_TRUNCATE_WIDE;
  unary[count++] = NUMRT_SLOT_FLOOR_WIDE;
  for (int i = 0; i < count; ++i) {
    SLOT(in, unary[i], NumrtUnaryWideFn)(in, Wd(&kHalf), TW(D, 0, D), &out);
    CheckWide(&out);
    SLOT(in, unary[i], NumrtUnaryWideFn)(in, Wc(&kNegativeCurrency), TW(C, 0, C), &out);
    CheckWide(&out);
    CheckWord(SLOT(in, unary[i] + 1, NumrtUnaryNarrowFn)(in, Ws(2.5f), TW(S, 0, S)));
    CheckWord(SLOT(in, unary[i] + 1, NumrtUnaryNarrowFn)(in, (NumrtOperandWord)-7, TW(L, 0, L)));
  }
  SLOT(in, NUMRT_SLOT_ROUND_WIDE, NumrtRoundWideFn)(in, Wd(&kSeven), 2, TW(D, 0, C), &out);
  CheckWide(&out);
  CheckWord(SLOT(in, NUMRT_SLOT_ROUND_NARROW, NumrtRoundNarrowFn)(in, Wd(&kHalf), 0, TW(D, 0, L)));
  SLOT(in, NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE, NumrtBooleanToNumberWideFn)
  (in, -1, TW(0, 0, C), &out);
  CheckWide(&out);
  CheckWord(SLOT(in, NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW, NumrtBooleanToNumberNarrowFn)(in, 1));
  CheckWord(
      SLOT(in, NUMRT_SLOT_NUMBER_TO_BOOLEAN, NumrtNumberToBooleanFn)(in, Wd(&kHalf), TW(D, 0, 0)));
  CheckWord(SLOT(in, NUMRT_SLOT_NEXT_RANDOM, NumrtNextRandomFn)(in)); /* seeds itself */
  SLOT(in, NUMRT_SLOT_SEED_RANDOM, NumrtSeedRandomFn)(in, 7);
  CheckWord(SLOT(in, NUMRT_SLOT_NEXT_RANDOM, NumrtNextRandomFn)(in));
  const uint32_t clock =
      SLOT(in, NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK, NumrtSeedRandomFromClockFn)(in);
  CheckWord((int32_t)clock);
  CheckWord(SLOT(in, NUMRT_SLOT_IS_DIGIT_OF_BASE, NumrtIsDigitOfBaseFn)(in, 'F', 16));
}

/* Numbers to text and back. */
static void TextSlots(Run* r) {
  NumrtLibInstance* in = r->inst;
  struct {
    NumrtOperandWord word;
    uint32_t type;
  } const operands[] = {{Wd(&kNegative), D},
                        {Wd(&kHuge), D},
                        {Ws(0.1f), S},
                        {Wc(&kCurrency), C},
                        {Wc(&kNegativeCurrency), C},
                        {(NumrtOperandWord)-1, L},
                        {(NumrtOperandWord)-1, NUMRT_TYPE_BOOLEAN}};
  const int renders[] = {NUMRT_SLOT_RENDER_NUMBER, NUMRT_SLOT_RENDER_CURRENCY,
                         NUMRT_SLOT_RENDER_PERCENT};
  for (size_t i = 0; i < sizeof operands / sizeof operands[0]; ++i) {
    for (uint32_t mode = 0; mode < 2; ++mode) {
      NumrtHostString* text = NULL;
      SLOT(in, NUMRT_SLOT_NUMBER_TO_TEXT, NumrtNumberToTextFn)
      (in, operands[i].word, TW(operands[i].type, 0, mode), &text);
      CheckText(text);
    }
    for (int k = 0; k < 3; ++k) {
      NumrtHostString* text = NULL;
      SLOT(in, renders[k], NumrtRenderFn)
      (in, operands[i].word, k == 1 ? -1 : 3, -2, -1, -2, TW(operands[i].type, 0, 0), &text);
      CheckText(text);
    }
  }
  const char* inputs[] = {"1.234,5", "1,5E+3", "2D-2", "&H1F", "-12,3456", "x", " 7 "};
  for (size_t i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
    NumrtHostString* text = HostText(r->host, inputs[i]);
    uint64_t out;
    const uint32_t wide[] = {D, C};
    for (int k = 0; k < 2; ++k) {
      out = 0;
      SLOT(in, NUMRT_SLOT_TEXT_TO_NUMBER_WIDE, NumrtTextToNumberWideFn)
      (in, text, TW(0, 0, wide[k]), &out);
      CheckWide(&out);
    }
    CheckWord(SLOT(in, NUMRT_SLOT_TEXT_TO_NUMBER_NARROW, NumrtTextToNumberNarrowFn)(in, text,
                                                                                    TW(0, 0, L)));
    CheckWord(SLOT(in, NUMRT_SLOT_TEXT_TO_NUMBER_NARROW, NumrtTextToNumberNarrowFn)(in, text,
                                                                                    TW(0, 0, S)));
    CheckWord(SLOT(in, NUMRT_SLOT_TEXT_IS_NUMBER, NumrtTextIsNumberFn)(in, text));
    text->methods->Release(text);
  }
}

/* Dates: operands lent by the host, null ones, results handed over. */
static void DateSlots(Run* r) {
  NumrtLibInstance* in = r->inst;
  enum { T = NUMRT_TYPE_DATE };
  for (int null = 0; null < 2; ++null) {
    NumrtHostDate* d = null ? NULL : HostDateOf(r->host, 2000, 1, 1, 12, 30, 5);
    uint64_t out;
    SLOT(in, NUMRT_SLOT_DATE_TO_NUMBER_WIDE, NumrtDateToNumberWideFn)(in, d, TW(T, 0, D), &out);
    CheckWide(&out);
    CheckWord(
        SLOT(in, NUMRT_SLOT_DATE_TO_NUMBER_NARROW, NumrtDateToNumberNarrowFn)(in, d, TW(T, 0, L)));

    NumrtHostDate* sum = NULL; /* the location slot 65 takes over: nothing in it */
    CheckWord(SLOT(in, NUMRT_SLOT_ADD_TO_DATE, NumrtAddToDateFn)(in, (NumrtOperandWord)(uintptr_t)d,
                                                                 Wd(&kHalf), TW(T, D, T), &sum));
    CheckDate(sum);

    NumrtDateOrDouble location;
    location.date = NULL;
    CheckWord(SLOT(in, NUMRT_SLOT_SUBTRACT_FROM_DATE, NumrtSubtractFromDateFn)(
        in, d, 1, TW(T, L, T), &location));
    CheckDate(location.date);
    NumrtHostDate* right = HostDateOf(r->host, 1999, 12, 31, 0, 0, 0);
    location.bits = 0;
    SLOT(in, NUMRT_SLOT_SUBTRACT_FROM_DATE, NumrtSubtractFromDateFn)
    (in, d, (NumrtOperandWord)(uintptr_t)right, TW(T, T, 0), &location);
    CheckWide(&location);
    right->methods->Release(right);
    if (d != NULL) d->methods->Release(d);
  }
  const double operands[] = {kDateValue, 2958466.0};
  for (int i = 0; i < 2; ++i) {
    NumrtHostDate* date = NULL;
    CheckWord(SLOT(in, NUMRT_SLOT_NUMBER_TO_DATE, NumrtNumberToDateFn)(in, Wd(&operands[i]),
                                                                       TW(D, 0, T), &date));
    CheckDate(date);
  }
}

/* A host cash-flow array: three words before the first Double. */
typedef struct CashFlows {
  _Alignas(8) uint32_t words[4 + 2 * 4];
} CashFlows;

static const double* Flows(CashFlows* a) {
  static const double values[4] = {-1000, 300, 400, 500};
  a->words[0] = 0;
  a->words[1] = 3; /* upper bound */
  a->words[2] = 0; /* lower bound */
  a->words[3] = 1; /* dimensions */
  memcpy(&a->words[4], values, sizeof values);
  return (const double*)(void*)&a->words[4];
}

static void FinanceSlots(Run* r) {
  NumrtLibInstance* in = r->inst;
  static const double rate = 0.05, n = 10, pmt = -100, pv = 1000, fv = 0, per = 2, cost = 1000,
                      salvage = 100, life = 5, factor = 2, estimate = 0.1;
  CashFlows array;
  const double* flows = Flows(&array);
  double out;
  SLOT(in, NUMRT_SLOT_DOUBLE_DECLINING_BALANCE, NumrtDoubleDecliningBalanceFn)
  (in, &cost, &salvage, &life, &per, &factor, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_FUTURE_VALUE, NumrtAnnuityFn)(in, &rate, &n, &pmt, &pv, 0, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_PRESENT_VALUE, NumrtAnnuityFn)(in, &rate, &n, &pmt, &fv, 1, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_PAYMENT, NumrtAnnuityFn)(in, &rate, &n, &pv, &fv, 0, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_PERIOD_COUNT, NumrtAnnuityFn)(in, &rate, &pmt, &pv, &fv, 0, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_INTEREST_PAYMENT, NumrtAnnuityPeriodFn)
  (in, &rate, &per, &n, &pv, &fv, 0, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_PRINCIPAL_PAYMENT, NumrtAnnuityPeriodFn)
  (in, &rate, &per, &n, &pv, &fv, 1, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_INTERNAL_RATE_OF_RETURN, NumrtInternalRateOfReturnFn)
  (in, flows, &estimate, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN, NumrtModifiedInternalRateOfReturnFn)
  (in, flows, &rate, &estimate, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_NET_PRESENT_VALUE, NumrtNetPresentValueFn)(in, &rate, flows, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_RATE_PER_PERIOD, NumrtRatePerPeriodFn)
  (in, &n, &pmt, &pv, &fv, 0, &estimate, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION, NumrtStraightLineDepreciationFn)
  (in, &cost, &salvage, &life, &out);
  CheckWide(&out);
  SLOT(in, NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION, NumrtSumOfYearsDepreciationFn)
  (in, &cost, &salvage, &life, &per, &out);
  CheckWide(&out);
}

/* One workload on a fresh host with the schedule; 0 when it ended clean.
 * *injected says how many calls failed. */
static int RunWorkload(Schedule schedule, long* injected) {
  Host host;
  InitHost(&host, schedule);
  NumrtLibInstance* out = NULL;
  NumrtLibInstance* inst = _libConstructor(&host.context, &out);
  if (inst != out) {
    fprintf(stderr, "the constructor returned one instance and stored another\n");
    return 1;
  }
  if (inst != NULL) {
    Run r = {&host, inst};
    NumberSlots(&r);
    TextSlots(&r);
    DateSlots(&r);
    FinanceSlots(&r);
    CheckWord(SLOT(inst, NUMRT_SLOT_DESTROY, NumrtDestroyFn)(inst));
  }
  FreeKeptBlocks(&host);
  *injected = host.injected;
  if (host.liveObjects != 0 || host.liveBlocks != 0 || host.misuse != 0) {
    fprintf(stderr, "%d objects and %d blocks alive, %d misuses\n", host.liveObjects,
            host.liveBlocks, host.misuse);
    return 1;
  }
  return 0;
}

int main(void) {
  static const char* const kStyles[] = {"status, null out", "status, out kept",
                                        "success, null out"};
  long injected = 0;
  const Schedule none = {0, 0, kStatusNullOut};
  if (RunWorkload(none, &injected) != 0) return 1;
  long runs = 1;
  for (int style = 0; style < 3; ++style) {
    for (int fromThenOn = 0; fromThenOn < 2; ++fromThenOn) {
      for (long n = 1;; ++n) {
        const Schedule s = {n, fromThenOn, (FailureStyle)style};
        ++runs;
        if (RunWorkload(s, &injected) != 0) {
          fprintf(stderr, "failing call %ld%s, %s\n", n, fromThenOn ? " and on" : "",
                  kStyles[style]);
          return 1;
        }
        if (injected == 0) {
          printf("%s, %s: %ld calls\n", kStyles[style], fromThenOn ? "every call from N" : "call N",
                 n - 1);
          break;
        }
      }
    }
  }
  printf("%ld runs clean\n", runs);
  return 0;
}
