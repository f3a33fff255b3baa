/*
 * The public header's binary interface where abidw can see it: one exported
 * function whose argument holds every slot function type, every record the
 * host and the library share, the slot numbers and the header's unnamed
 * constants.  Built as a small shared object by scripts/abi-check, which
 * compares its ABI with the recorded baseline; the library itself exports
 * only _libConstructor, which reaches the host records but not the slots.
 * A constant the header adds goes here too.
 */
#include "numrt/numrt.h"

enum NumrtAbiConstants {
  kTypeLong = NUMRT_TYPE_LONG,
  kTypeSingle = NUMRT_TYPE_SINGLE,
  kTypeDouble = NUMRT_TYPE_DOUBLE,
  kTypeCurrency = NUMRT_TYPE_CURRENCY,
  kTypeBoolean = NUMRT_TYPE_BOOLEAN,
  kTypeDate = NUMRT_TYPE_DATE,
  kErrorInvalidArgument = NUMRT_ERROR_INVALID_ARGUMENT,
  kErrorOverflow = NUMRT_ERROR_OVERFLOW,
  kErrorDivisionByZero = NUMRT_ERROR_DIVISION_BY_ZERO,
  kErrorTypeMismatch = NUMRT_ERROR_TYPE_MISMATCH,
  kFlagDefault = NUMRT_FLAG_DEFAULT,
  kStatusOk = NUMRT_S_OK,
  kStatusFalse = NUMRT_S_FALSE,
  kStatusInvalidArgument = NUMRT_E_INVALIDARG,
  kStatusFail = NUMRT_E_FAIL,
  kSlotCount = NUMRT_SLOT_COUNT
};

struct NumrtAbiHeader {
  enum NumrtAbiConstants constants;
  enum NumrtSlot slot;
  NumrtOperandWord operandWord;
  NumrtGuid guid;
  NumrtHostArrayHeader arrayHeader;
  NumrtDateOrDouble dateOrDouble;
  NumrtHostContext* context;
  NumrtConstructorFn constructor;
  NumrtRaiseErrorFn raiseError;
  NumrtDestroyFn destroy;
  NumrtBinaryWideFn binaryWide;
  NumrtBinaryNarrowFn binaryNarrow;
  NumrtCompareFn compare;
  NumrtUnaryWideFn unaryWide;
  NumrtUnaryNarrowFn unaryNarrow;
  NumrtTextToNumberWideFn textToNumberWide;
  NumrtTextToNumberNarrowFn textToNumberNarrow;
  NumrtNumberToTextFn numberToText;
  NumrtBooleanToNumberWideFn booleanToNumberWide;
  NumrtBooleanToNumberNarrowFn booleanToNumberNarrow;
  NumrtDateToNumberWideFn dateToNumberWide;
  NumrtDateToNumberNarrowFn dateToNumberNarrow;
  NumrtNumberToDateFn numberToDate;
  NumrtNextRandomFn nextRandom;
  NumrtSeedRandomFromClockFn seedRandomFromClock;
  NumrtSeedRandomFn seedRandom;
  NumrtRoundWideFn roundWide;
  NumrtRoundNarrowFn roundNarrow;
  NumrtRenderFn render;
  NumrtNumberToBooleanFn numberToBoolean;
  NumrtTextIsNumberFn textIsNumber;
  NumrtAddToDateFn addToDate;
  NumrtSubtractFromDateFn subtractFromDate;
  NumrtDoubleDecliningBalanceFn doubleDecliningBalance;
  NumrtAnnuityFn annuity;
  NumrtAnnuityPeriodFn annuityPeriod;
  NumrtInternalRateOfReturnFn internalRateOfReturn;
  NumrtModifiedInternalRateOfReturnFn modifiedInternalRateOfReturn;
  NumrtNetPresentValueFn netPresentValue;
  NumrtRatePerPeriodFn ratePerPeriod;
  NumrtStraightLineDepreciationFn straightLineDepreciation;
  NumrtSumOfYearsDepreciationFn sumOfYearsDepreciation;
  NumrtIsDigitOfBaseFn isDigitOfBase;
};

void NumrtAbiProbe(struct NumrtAbiHeader* header);
void NumrtAbiProbe(struct NumrtAbiHeader* header) { (void)header; }
