/*
 * numrt — the binary interface between a language host and the numeric
 * runtime library.
 *
 * "The device", here and throughout the sources, is the machine this
 * interface was first made for: a 32-bit little-endian ARM processor whose
 * floating-point and 64-bit division operations are the operating system's
 * software routines, and whose system keeps a 32-bit millisecond tick count.
 * The arm-linux-gnueabi build (software floating point, under qemu-arm)
 * comes closest to it; every other build gives the same bits.
 *
 * A host loads libnumrt.so, calls the one exported entry `_libConstructor`
 * with its HostContext and receives a library instance.  The first word of
 * the instance points to an 81-entry table of self-relative 32-bit offsets;
 * the host finds the function of slot i by adding entry i to the address of
 * entry i (NumrtResolveSlot below) and calls it with the instance first.
 *
 * Machine words are uintptr_t, so the same declarations describe the 32-bit
 * device interface and a 64-bit build.  Every argument that is not a pointer
 * or an operand word is a 32-bit integer; no slot takes or returns float or
 * double by value.
 *
 * NaNs: every NaN the library computes is delivered as the Double
 * 0x7FF8000000000000 or the Single 0x7FC00000, on every machine.  Only a
 * copy keeps a NaN's bits (ConvertWide of a Double to Double, ConvertNarrow
 * of a Single to Single, InternalRateOfReturn handing back its estimate),
 * and Absolute and Negate clear or flip its sign bit in the same width.
 *
 * Byte order: the device is little-endian (GUID integers little-endian,
 * 8-byte values least significant word first).  On a big-endian machine
 * (s390x, powerpc) a host stores its values in the machine's own order, and
 * the library reads and writes every integer, every 8-byte Double and
 * Currency and the GUID's Data1, Data2 and Data3 in that order too; a
 * GUID's Data4 bytes stand as written everywhere.  The bits of each value
 * are the same on every machine.
 *
 * This header is valid C11 and C++; it declares layouts and constants only.
 *
 * Building the library's sources into another build: every source includes
 * src/frame/float_semantics.h first, which turns floating-point contraction
 * off for GCC (#pragma GCC optimize) and clang (#pragma STDC FP_CONTRACT)
 * and refuses to compile under -ffast-math, -ffinite-math-only and x87
 * arithmetic (FLT_EVAL_METHOD 2).  clang's -ffp-contract=fast overrides the
 * pragma and cannot be detected: it is not supported, and gives other bits.
 */
#ifndef NUMRT_NUMRT_H
#define NUMRT_NUMRT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Words, statuses, type codes and the TypeWord                             */
/* ------------------------------------------------------------------------ */

/* One operand word: a Long in its low 32 bits, a Single as its IEEE bits in
 * the low 32 bits (a Boolean likewise, true when the low 32 bits are
 * nonzero), a Double or Currency as a pointer to its 8 bytes.  On a 64-bit
 * build the upper half of a word carrying a 32-bit value is unspecified. */
typedef uintptr_t NumrtOperandWord;

enum {
  NUMRT_TYPE_LONG = 0,
  NUMRT_TYPE_SINGLE = 1,
  NUMRT_TYPE_DOUBLE = 2,
  NUMRT_TYPE_CURRENCY = 3,
  NUMRT_TYPE_BOOLEAN = 6, /* operand of NumberToText only */
  NUMRT_TYPE_DATE = 7     /* a NumrtHostDate pointer, date slots only */
};

/* TypeWord: bits 0-7 result type, 8-15 right operand, 16-23 left (or only)
 * operand, 24-31 zero.  (The layout tool takes the casts for operands.) */
/* clang-format off */
#define NUMRT_TYPEWORD(left, right, result) \
  ((uint32_t)((((uint32_t)(left) & 0xFFu) << 16) | \
              (((uint32_t)(right) & 0xFFu) << 8) | ((uint32_t)(result) & 0xFFu)))
#define NUMRT_TYPEWORD_RESULT(w) ((uint32_t)(w) & 0xFFu)
#define NUMRT_TYPEWORD_RIGHT(w) (((uint32_t)(w) >> 8) & 0xFFu)
#define NUMRT_TYPEWORD_LEFT(w) (((uint32_t)(w) >> 16) & 0xFFu)
/* clang-format on */

/* Runtime error numbers passed to RaiseError. */
enum {
  NUMRT_ERROR_INVALID_ARGUMENT = 5,
  NUMRT_ERROR_OVERFLOW = 6,
  NUMRT_ERROR_DIVISION_BY_ZERO = 11,
  NUMRT_ERROR_TYPE_MISMATCH = 13
};

/* DefaultableFlag: the leadingZero, negativeParentheses and grouping
 * arguments of the renderers (slots 60, 61, 63).  0 is off, NUMRT_FLAG_DEFAULT
 * asks for the slot's own default, any other value is on. */
enum { NUMRT_FLAG_DEFAULT = -2 };

/* COM-style status values. */
#define NUMRT_S_OK ((int32_t)0)
#define NUMRT_S_FALSE ((int32_t)1)
#define NUMRT_E_INVALIDARG ((int32_t)0x80070057u)
#define NUMRT_E_FAIL ((int32_t)0x80004005u)

/* ------------------------------------------------------------------------ */
/* Host objects                                                             */
/* ------------------------------------------------------------------------ */

typedef struct NumrtGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} NumrtGuid;

/* clang-format off */
/* {530E18D0-F56E-4C1E-98B6-B218345F9488}: the locale service class. */
#define NUMRT_LOCALE_CLASS_ID_INIT \
  {0x530E18D0u, 0xF56Eu, 0x4C1Eu, {0x98, 0xB6, 0xB2, 0x18, 0x34, 0x5F, 0x94, 0x88}}
/* {352BB205-C684-42B8-AD5E-84CEB57BE9F3}: the locale service interface. */
#define NUMRT_LOCALE_INTERFACE_ID_INIT \
  {0x352BB205u, 0xC684u, 0x42B8u, {0xAD, 0x5E, 0x84, 0xCE, 0xB5, 0x7B, 0xE9, 0xF3}}
/* clang-format on */

typedef struct NumrtHostServices NumrtHostServices;
typedef struct NumrtHostString NumrtHostString;
typedef struct NumrtHostDate NumrtHostDate;
typedef struct NumrtLocaleService NumrtLocaleService;
typedef struct NumrtLocaleInfo NumrtLocaleInfo;
typedef struct NumrtHostContext NumrtHostContext;

/* Every host object is COM-style: its first word points to a table of
 * function pointers, method n is entry n, the object is the first argument.
 * Entries the library never calls are reserved and may be null.  A method
 * the library does call may be null too: it is declined, never called, and
 * counts as that call failing (docs/embedding.md, "A method left null");
 * a context without services, Allocate, Free or RaiseError gets no
 * instance. */

typedef struct NumrtHostStringMethods {
  void* reserved0;
  int32_t (*AddRef)(NumrtHostString* self);
  int32_t (*Release)(NumrtHostString* self);
  void* reserved3;
  int32_t (*Length)(NumrtHostString* self);
  void* reserved5_9[5];
  int32_t (*Delete)(NumrtHostString* self, int32_t index, int32_t count);
  void* reserved11;
  /* text: pointer, first character used, count (-1: up to the terminating
   * 0), wide flag (0: 8-bit characters, -1: UTF-16 code units). */
  int32_t (*Assign)(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                    int32_t wide);
  int32_t (*Prepend)(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                     int32_t wide);
  int32_t (*Append)(NumrtHostString* self, const void* text, int32_t start, int32_t count,
                    int32_t wide);
  int32_t (*Insert)(NumrtHostString* self, int32_t index, const void* text, int32_t start,
                    int32_t count, int32_t wide);
  void* reserved16_18[3];
  int32_t (*GetChars)(NumrtHostString* self, const uint16_t** out, int32_t minusOne);
  void* reserved20_22[3];
  /* 0 when found (index in *outIndex), 1 when not found. */
  int32_t (*Find)(NumrtHostString* self, const uint16_t* zeroEnded, int32_t zero, int32_t minusOne,
                  int32_t* outIndex);
  void* reserved24_32[9];
  int32_t (*SetCharAt)(NumrtHostString* self, int32_t index, uint32_t codeUnit);
  uint32_t (*CharAt)(NumrtHostString* self, int32_t index);
  void* reserved35;
  int32_t (*Substring)(NumrtHostString* self, int32_t start, int32_t minusOne,
                       NumrtHostString** out);
} NumrtHostStringMethods;

struct NumrtHostString {
  const NumrtHostStringMethods* methods;
};

typedef struct NumrtHostDateMethods {
  void* reserved0;
  int32_t (*AddRef)(NumrtHostDate* self);
  int32_t (*Release)(NumrtHostDate* self);
  void* reserved3;
  int32_t (*GetDate)(NumrtHostDate* self, int32_t* year, int32_t* month, int32_t* day);
  void* reserved5;
  int32_t (*GetTime)(NumrtHostDate* self, int32_t* hour, int32_t* minute, int32_t* second,
                     int32_t* unused);
} NumrtHostDateMethods;

struct NumrtHostDate {
  const NumrtHostDateMethods* methods;
};

typedef struct NumrtLocaleServiceMethods {
  void* reserved0;
  int32_t (*AddRef)(NumrtLocaleService* self);
  int32_t (*Release)(NumrtLocaleService* self);
  int32_t (*GetLocaleInfo)(NumrtLocaleService* self, NumrtLocaleInfo** out);
} NumrtLocaleServiceMethods;

struct NumrtLocaleService {
  const NumrtLocaleServiceMethods* methods;
};

typedef struct NumrtLocaleInfoMethods {
  void* reserved0;
  int32_t (*AddRef)(NumrtLocaleInfo* self);
  int32_t (*Release)(NumrtLocaleInfo* self);
  void* reserved3_6[4];
  int32_t (*GetDecimalSeparator)(NumrtLocaleInfo* self, NumrtHostString** out);
  int32_t (*GetThousandsSeparator)(NumrtLocaleInfo* self, NumrtHostString** out);
  int32_t (*GetCurrencyDigits)(NumrtLocaleInfo* self, int32_t* out);
  int32_t (*GetCurrencySymbol)(NumrtLocaleInfo* self, NumrtHostString** out);
} NumrtLocaleInfoMethods;

struct NumrtLocaleInfo {
  const NumrtLocaleInfoMethods* methods;
};

typedef struct NumrtHostServicesMethods {
  void* reserved0_2[3];
  int32_t (*CreateObject)(NumrtHostServices* self, const NumrtGuid* classId, void* outer,
                          const NumrtGuid* interfaceId, void** out);
  void* reserved4_9[6];
  /* text8: 8-bit text ending in 0, or null for an empty text. */
  int32_t (*CreateString)(NumrtHostServices* self, const char* text8, NumrtHostString** out);
  void* reserved11_17[7];
  int32_t (*Allocate)(NumrtHostServices* self, void** outBlock, uint32_t size);
  void* reserved19_21[3];
  int32_t (*Free)(NumrtHostServices* self, void** addressOfVariable);
  void* reserved23_28[6];
  int32_t (*CreateDate)(NumrtHostServices* self, int32_t year, int32_t month, int32_t day,
                        int32_t hour, int32_t minute, int32_t second, int32_t zero,
                        NumrtHostDate** out);
} NumrtHostServicesMethods;

struct NumrtHostServices {
  const NumrtHostServicesMethods* methods;
};

/* RaiseError must return: the library goes on with the instance after the
 * callback (it writes the placeholder result and may release the objects it
 * made), so a host must not destroy the instance (slot 0) from inside its
 * RaiseError callback, nor call any other slot of that instance there.  It
 * may record the error, or arrange to unwind once the slot has returned. */
typedef int32_t (*NumrtRaiseErrorFn)(NumrtHostContext* context, int32_t zero, int32_t errorNumber,
                                     int32_t zero2);

/* The host context is an array of words: word 1 the services, word 11 the
 * RaiseError callback.  The other words belong to the host. */
struct NumrtHostContext {
  uintptr_t reserved0;
  NumrtHostServices* services;
  uintptr_t reserved2_10[9];
  NumrtRaiseErrorFn raiseError;
};

/* A host cash-flow array is passed as a pointer to its first Double; three
 * 32-bit words stand immediately before it. */
typedef struct NumrtHostArrayHeader {
  int32_t upperBound;     /* 12 bytes before the first element */
  int32_t lowerBound;     /*  8 bytes before */
  int32_t dimensionCount; /*  4 bytes before */
} NumrtHostArrayHeader;

/* The out location of SubtractFromDate holds a date or a Double. */
typedef union NumrtDateOrDouble {
  NumrtHostDate* date;
  double value;
  uint64_t bits;
} NumrtDateOrDouble;

/* ------------------------------------------------------------------------ */
/* The instance, the table and the slots                                    */
/* ------------------------------------------------------------------------ */

/* Opaque to the host except for its first word, the table address. */
typedef struct NumrtLibInstance NumrtLibInstance;

#define NUMRT_SLOT_COUNT 81

/* Creates an instance; stores its address (or null) in *out and returns it. */
typedef NumrtLibInstance* (*NumrtConstructorFn)(NumrtHostContext* context, NumrtLibInstance** out);
#define NUMRT_CONSTRUCTOR_NAME "_libConstructor"

/* The entry itself, for hosts that link the library rather than load it. */
NumrtLibInstance* _libConstructor(NumrtHostContext* context, NumrtLibInstance** out);

/* The wide and narrow form of an operation share a line. */
/* clang-format off */
enum NumrtSlot {
  NUMRT_SLOT_DESTROY = 0,
  NUMRT_SLOT_ADD_WIDE = 1, NUMRT_SLOT_ADD_NARROW = 2,
  NUMRT_SLOT_SUBTRACT_WIDE = 3, NUMRT_SLOT_SUBTRACT_NARROW = 4,
  NUMRT_SLOT_MULTIPLY_WIDE = 5, NUMRT_SLOT_MULTIPLY_NARROW = 6,
  NUMRT_SLOT_DIVIDE_WIDE = 7, NUMRT_SLOT_DIVIDE_NARROW = 8,
  NUMRT_SLOT_INT_DIVIDE_WIDE = 9, NUMRT_SLOT_INT_DIVIDE_NARROW = 10,
  NUMRT_SLOT_MODULO_WIDE = 11, NUMRT_SLOT_MODULO_NARROW = 12,
  NUMRT_SLOT_POWER_WIDE = 13, NUMRT_SLOT_POWER_NARROW = 14,
  NUMRT_SLOT_EQUAL = 15, NUMRT_SLOT_NOT_EQUAL = 16,
  NUMRT_SLOT_LESS_THAN = 17, NUMRT_SLOT_LESS_OR_EQUAL = 18,
  NUMRT_SLOT_GREATER_THAN = 19, NUMRT_SLOT_GREATER_OR_EQUAL = 20,
  NUMRT_SLOT_CONVERT_WIDE = 21, NUMRT_SLOT_CONVERT_NARROW = 22,
  NUMRT_SLOT_TEXT_TO_NUMBER_WIDE = 23, NUMRT_SLOT_TEXT_TO_NUMBER_NARROW = 24,
  NUMRT_SLOT_NUMBER_TO_TEXT = 25,
  NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE = 26, NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW = 27,
  NUMRT_SLOT_DATE_TO_NUMBER_WIDE = 28, NUMRT_SLOT_DATE_TO_NUMBER_NARROW = 29,
  NUMRT_SLOT_NUMBER_TO_DATE = 30,
  NUMRT_SLOT_ABSOLUTE_WIDE = 31, NUMRT_SLOT_ABSOLUTE_NARROW = 32,
  NUMRT_SLOT_NEGATE_WIDE = 33, NUMRT_SLOT_NEGATE_NARROW = 34,
  NUMRT_SLOT_SIGN_WIDE = 35, NUMRT_SLOT_SIGN_NARROW = 36,
  NUMRT_SLOT_SINE_WIDE = 37, NUMRT_SLOT_SINE_NARROW = 38,
  NUMRT_SLOT_COSINE_WIDE = 39, NUMRT_SLOT_COSINE_NARROW = 40,
  NUMRT_SLOT_TANGENT_WIDE = 41, NUMRT_SLOT_TANGENT_NARROW = 42,
  NUMRT_SLOT_ARC_TANGENT_WIDE = 43, NUMRT_SLOT_ARC_TANGENT_NARROW = 44,
  NUMRT_SLOT_NATURAL_LOG_WIDE = 45, NUMRT_SLOT_NATURAL_LOG_NARROW = 46,
  NUMRT_SLOT_EXPONENTIAL_WIDE = 47, NUMRT_SLOT_EXPONENTIAL_NARROW = 48,
  NUMRT_SLOT_SQUARE_ROOT_WIDE = 49, NUMRT_SLOT_SQUARE_ROOT_NARROW = 50,
  NUMRT_SLOT_NEXT_RANDOM = 51,
  NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK = 52,
  NUMRT_SLOT_SEED_RANDOM = 53,
  NUMRT_SLOT_TRUNCATE_WIDE = 54, NUMRT_SLOT_TRUNCATE_NARROW = 55,
  NUMRT_SLOT_FLOOR_WIDE = 56, NUMRT_SLOT_FLOOR_NARROW = 57,
  NUMRT_SLOT_ROUND_WIDE = 58, NUMRT_SLOT_ROUND_NARROW = 59,
  NUMRT_SLOT_RENDER_CURRENCY = 60,
  NUMRT_SLOT_RENDER_PERCENT = 61,
  NUMRT_SLOT_NUMBER_TO_BOOLEAN = 62,
  NUMRT_SLOT_RENDER_NUMBER = 63,
  NUMRT_SLOT_TEXT_IS_NUMBER = 64,
  NUMRT_SLOT_ADD_TO_DATE = 65,
  NUMRT_SLOT_SUBTRACT_FROM_DATE = 66,
  NUMRT_SLOT_DOUBLE_DECLINING_BALANCE = 67,
  NUMRT_SLOT_FUTURE_VALUE = 68,
  NUMRT_SLOT_INTEREST_PAYMENT = 69,
  NUMRT_SLOT_INTERNAL_RATE_OF_RETURN = 70,
  NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN = 71,
  NUMRT_SLOT_PERIOD_COUNT = 72,
  NUMRT_SLOT_NET_PRESENT_VALUE = 73,
  NUMRT_SLOT_PAYMENT = 74,
  NUMRT_SLOT_PRINCIPAL_PAYMENT = 75,
  NUMRT_SLOT_PRESENT_VALUE = 76,
  NUMRT_SLOT_RATE_PER_PERIOD = 77,
  NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION = 78,
  NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION = 79,
  NUMRT_SLOT_IS_DIGIT_OF_BASE = 80
};
/* clang-format on */

/* When a host call fails.
 *
 * Allocate is judged by its status first: a negative status is failure,
 * and whatever the host wrote into the out location with it stays the
 * host's (the library neither uses nor frees it); a success status with
 * null written is failure too.  Every other call that makes an object
 * (CreateString, CreateDate, CreateObject, GetLocaleInfo, the LocaleInfo
 * text getters, Substring) is judged by the pointer the library finds in
 * the out location afterwards: it puts null there before the call, so a
 * failure status that leaves the location as it was, and a success status
 * with null written, are both "nothing made".  A text edit (Assign, Append,
 * Prepend, Insert, Delete, SetCharAt) and a Find or GetChars fail only on a
 * negative status; a positive status is success.  A Length below 0 is a
 * failure as well (no text has one): the library makes no index from it.
 * CharAt is read as its low 16 bits, the code unit; the upper bits may hold
 * anything.  A host failure never raises a runtime error (the host knows
 * its own failure); the library ends the operation, releases every object
 * it made on the way, and leaves, by slot kind:
 *
 *  - _libConstructor: null in *out and as the result (a negative status,
 *    whatever block came with it, or a null block).
 *  - Text slots (25 NumberToText, 60 RenderCurrency, 61 RenderPercent,
 *    63 RenderNumber): the caller's variable null when CreateString makes
 *    nothing, an edit is refused, or the search for the minus sign or the
 *    decimal separator fails; a half-built text is never handed back.  What
 *    the variable held before is never edited, released or returned: it is
 *    overwritten (with the new text or null), except where a slot creates no
 *    text at all (60, 61, 63 with runtime error 5 or 6 leave it as it was).
 *    A rendering longer than a text can hold (more than 2^31 - 1 code
 *    units, decimal count, sign, separators and dressing together) is
 *    refused the same way before anything is asked of the host: the
 *    variable null, nothing raised.
 *  - Date slots (30 NumberToDate, 65 AddToDate, 66 SubtractFromDate with a
 *    date result): the out location null when CreateDate makes nothing (for
 *    the result or for the substitute of a null date operand) or a date
 *    operand cannot be read (GetDate or GetTime with a negative status); the
 *    slot returns the status of that call unchanged, which is 0 when the
 *    host reported success and wrote null.  Slots 65 and 66 release the date
 *    the location held before in every case; slot 30 never touches it.
 *  - Number results read from dates (28, 29 DateToNumber, 66 with a date on
 *    the right): the placeholder 0.
 *  - Text to number (23, 24, 64): a text whose Length is negative gives
 *    the placeholder 0 (64: not a number), nothing raised.  An exponent
 *    whose text cannot be taken (Substring makes nothing, its Length is
 *    negative, GetChars fails) reads as an overflow, runtime error 6; a
 *    locale service or info the host cannot supply makes the Double parse
 *    fail the same way.  These are outcomes of the parse, not of the host
 *    call.
 *  - Locale calls for separators, symbol and digits: the defaults ".", ","
 *    and "$", and the currency digits of the previous call (2 at first); a
 *    locale text with a negative Length counts as empty.  A
 *    locale object the host cannot supply is asked for again at the next
 *    operation that needs it.
 *  - Slot 0 returns the status of Free unchanged.
 */

/* Slot shapes.  "Wide" slots write 8 bytes through the last argument and
 * return nothing meaningful; "narrow" slots return the 32-bit result (a
 * Single as its bits); Boolean slots return -1 or 0. */
typedef NumrtLibInstance NumrtSelf_;

/* 0 */
typedef int32_t (*NumrtDestroyFn)(NumrtSelf_* self);
/* 1-14 operators and power; wide / narrow */
typedef int32_t (*NumrtBinaryWideFn)(NumrtSelf_* self, NumrtOperandWord left,
                                     NumrtOperandWord right, uint32_t typeWord, void* out);
typedef int32_t (*NumrtBinaryNarrowFn)(NumrtSelf_* self, NumrtOperandWord left,
                                       NumrtOperandWord right, uint32_t typeWord);
/* 15-20 comparisons (Boolean) */
typedef int32_t (*NumrtCompareFn)(NumrtSelf_* self, NumrtOperandWord left, NumrtOperandWord right,
                                  uint32_t typeWord);
/* 21/22 and every one-operand wide/narrow pair (31-50, 54-57) */
typedef int32_t (*NumrtUnaryWideFn)(NumrtSelf_* self, NumrtOperandWord operand, uint32_t typeWord,
                                    void* out);
typedef int32_t (*NumrtUnaryNarrowFn)(NumrtSelf_* self, NumrtOperandWord operand,
                                      uint32_t typeWord);
/* 23/24 */
typedef int32_t (*NumrtTextToNumberWideFn)(NumrtSelf_* self, NumrtHostString* text,
                                           uint32_t typeWord, void* out);
typedef int32_t (*NumrtTextToNumberNarrowFn)(NumrtSelf_* self, NumrtHostString* text,
                                             uint32_t typeWord);
/* 25 */
typedef int32_t (*NumrtNumberToTextFn)(NumrtSelf_* self, NumrtOperandWord operand,
                                       uint32_t typeWord, NumrtHostString** out);
/* 26/27 */
typedef int32_t (*NumrtBooleanToNumberWideFn)(NumrtSelf_* self, int32_t boolean, uint32_t typeWord,
                                              void* out);
typedef int32_t (*NumrtBooleanToNumberNarrowFn)(NumrtSelf_* self, int32_t boolean);
/* 28/29 */
typedef int32_t (*NumrtDateToNumberWideFn)(NumrtSelf_* self, NumrtHostDate* date, uint32_t typeWord,
                                           void* out);
typedef int32_t (*NumrtDateToNumberNarrowFn)(NumrtSelf_* self, NumrtHostDate* date,
                                             uint32_t typeWord);
/* 30 */
typedef int32_t (*NumrtNumberToDateFn)(NumrtSelf_* self, NumrtOperandWord operand,
                                       uint32_t typeWord, NumrtHostDate** out);
/* 51, 52, 53 */
typedef int32_t (*NumrtNextRandomFn)(NumrtSelf_* self);
typedef uint32_t (*NumrtSeedRandomFromClockFn)(NumrtSelf_* self);
typedef int32_t (*NumrtSeedRandomFn)(NumrtSelf_* self, int32_t seed);
/* 58/59 */
typedef int32_t (*NumrtRoundWideFn)(NumrtSelf_* self, NumrtOperandWord operand, int32_t digits,
                                    uint32_t typeWord, void* out);
typedef int32_t (*NumrtRoundNarrowFn)(NumrtSelf_* self, NumrtOperandWord operand, int32_t digits,
                                      uint32_t typeWord);
/* 60, 61, 63: flags are DefaultableFlag (see NUMRT_FLAG_DEFAULT above) */
typedef int32_t (*NumrtRenderFn)(NumrtSelf_* self, NumrtOperandWord operand, int32_t decimalDigits,
                                 int32_t leadingZero, int32_t negativeParentheses, int32_t grouping,
                                 uint32_t typeWord, NumrtHostString** out);
/* 62 (Boolean) */
typedef int32_t (*NumrtNumberToBooleanFn)(NumrtSelf_* self, NumrtOperandWord operand,
                                          uint32_t typeWord);
/* 64 (Boolean) */
typedef int32_t (*NumrtTextIsNumberFn)(NumrtSelf_* self, NumrtHostString* text);
/* 65 */
typedef int32_t (*NumrtAddToDateFn)(NumrtSelf_* self, NumrtOperandWord left, NumrtOperandWord right,
                                    uint32_t typeWord, NumrtHostDate** out);
/* 66: out holds a date, or a Double when the right operand is a date */
typedef int32_t (*NumrtSubtractFromDateFn)(NumrtSelf_* self, NumrtHostDate* left,
                                           NumrtOperandWord right, uint32_t typeWord,
                                           NumrtDateOrDouble* out);
/* 67 cost, salvage, life, period, factor */
typedef int32_t (*NumrtDoubleDecliningBalanceFn)(NumrtSelf_* self, const double* cost,
                                                 const double* salvage, const double* life,
                                                 const double* period, const double* factor,
                                                 double* out);
/* 68 rate, nper, pmt, pv; 76 rate, nper, pmt, fv; 74 rate, nper, pv, fv;
 * 72 rate, pmt, pv, fv: four amounts, the timing flag, out */
typedef int32_t (*NumrtAnnuityFn)(NumrtSelf_* self, const double* a, const double* b,
                                  const double* c, const double* d, int32_t type, double* out);
/* 69, 75: rate, per, nper, pv, fv, type */
typedef int32_t (*NumrtAnnuityPeriodFn)(NumrtSelf_* self, const double* rate, const double* per,
                                        const double* nper, const double* pv, const double* fv,
                                        int32_t type, double* out);
/* 70 values, estimate */
typedef int32_t (*NumrtInternalRateOfReturnFn)(NumrtSelf_* self, const double* values,
                                               const double* estimate, double* out);
/* 71 values, finance rate, reinvestment rate */
typedef int32_t (*NumrtModifiedInternalRateOfReturnFn)(NumrtSelf_* self, const double* values,
                                                       const double* financeRate,
                                                       const double* reinvestRate, double* out);
/* 73 rate, values */
typedef int32_t (*NumrtNetPresentValueFn)(NumrtSelf_* self, const double* rate,
                                          const double* values, double* out);
/* 77 nper, pmt, pv, fv, type, estimate */
typedef int32_t (*NumrtRatePerPeriodFn)(NumrtSelf_* self, const double* nper, const double* pmt,
                                        const double* pv, const double* fv, int32_t type,
                                        const double* estimate, double* out);
/* 78 cost, salvage, life */
typedef int32_t (*NumrtStraightLineDepreciationFn)(NumrtSelf_* self, const double* cost,
                                                   const double* salvage, const double* life,
                                                   double* out);
/* 79 cost, salvage, life, period */
typedef int32_t (*NumrtSumOfYearsDepreciationFn)(NumrtSelf_* self, const double* cost,
                                                 const double* salvage, const double* life,
                                                 const double* period, double* out);
/* 80: 1 when the low 16 bits of character are a digit of base, else 0 */
typedef int32_t (*NumrtIsDigitOfBaseFn)(NumrtSelf_* self, uint32_t character, int32_t base);

/* The address of the function of a slot: entry i of the table plus its own
 * address.  Cast the result to the slot's function type. */
static inline uintptr_t NumrtResolveSlotAddress(const NumrtLibInstance* instance, int slot) {
  const int32_t* table = *(const int32_t* const*)(const void*)instance;
  return (uintptr_t)(const void*)(table + slot) + (uintptr_t)(intptr_t)table[slot];
}

#define NUMRT_SLOT(instance, slot, FnType) ((FnType)NumrtResolveSlotAddress((instance), (slot)))

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* NUMRT_NUMRT_H */
