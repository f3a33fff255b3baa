// Every slot function of the table, in slot order.  Each subsystem defines
// the slots it owns; the table (frame/function_table.cpp) checks each
// definition against the published function type.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

using DateOrDouble = ::NumrtDateOrDouble;

// One declaration a line, in slot order, the slot number beside each.
// clang-format off
// 0 Destroy: frame/lib_instance.h
int32_t AddWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 1
// With no out pointer, the result must fit the 32-bit return value, so a narrow slot delivers Long
// or Single; Double and Currency need the wide form.
int32_t AddNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 2
int32_t SubtractWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 3
int32_t SubtractNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 4
int32_t MultiplyWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 5
int32_t MultiplyNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 6
int32_t DivideWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 7
int32_t DivideNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 8
int32_t IntDivideWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 9
int32_t IntDivideNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 10
int32_t ModuloWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 11
int32_t ModuloNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 12
// The right operand's type is moved from bits 8-15 to the left field before its conversion, which
// looks for the type there: 0x00020102 (Double, Single, Double) gives 0x00010002 for the right
// operand.
int32_t PowerWide(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out);  // 13
// Word 0 (two Longs, Long result) becomes 2 for the wide step, which fills a local Double, then
// 0x00020000 for the ConvertNarrow that makes the return value.
int32_t PowerNarrow(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 14
// The six comparisons share one signature with each other and with the narrow arithmetic slots, so
// a check of function types passes even if two are exchanged; only the slot order keeps them
// apart.
int32_t Equal(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 15
int32_t NotEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 16
int32_t LessThan(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 17
int32_t LessOrEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 18
int32_t GreaterThan(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 19
int32_t GreaterOrEqual(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord);  // 20
// A Double operand is passed by address. The math entries use this slot both ways, operand to
// Double and Double to result type.
int32_t ConvertWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 21
int32_t ConvertNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 22
int32_t TextToNumberWide(LibInstance* self, HostString* text, uint32_t typeWord, void* out);  // 23
int32_t TextToNumberNarrow(LibInstance* self, HostString* text, uint32_t typeWord);           // 24
int32_t NumberToText(LibInstance* self, OperandWord operand, uint32_t typeWord, HostString** out);  // 25
int32_t BooleanToNumberWide(LibInstance* self, int32_t boolean, uint32_t typeWord, void* out);  // 26
int32_t BooleanToNumberNarrow(LibInstance* self, int32_t boolean);                             // 27
int32_t DateToNumberWide(LibInstance* self, HostDate* date, uint32_t typeWord, void* out);     // 28
int32_t DateToNumberNarrow(LibInstance* self, HostDate* date, uint32_t typeWord);              // 29
int32_t NumberToDate(LibInstance* self, OperandWord operand, uint32_t typeWord, HostDate** out);  // 30
int32_t AbsoluteWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 31
int32_t AbsoluteNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 32
int32_t NegateWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 33
int32_t NegateNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 34
int32_t SignWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 35
int32_t SignNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 36
// Returns 0 after error 5 as well as on success, so the return value does not report failure. The
// operand is read into a local before out is written.
int32_t SineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 37
// For a Long operand and Single result, word 0x00000001 becomes 0x00000002 for the wide step and
// 0x00020001 for the final conversion.
int32_t SineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 38
int32_t CosineWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 39
int32_t CosineNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 40
int32_t TangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 41
int32_t TangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 42
// Operand 2 becomes 1/2, still above 2 - sqrt 3, so s = 2.2321, q = 1.7921, z = -0.0600. The
// series gives -0.05995; adding pi/6 makes 0.4636, and pi/2 minus that is 1.1071.
int32_t ArcTangentWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 43
int32_t ArcTangentNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 44
// Unlike the square root, no sign test comes first: the core's domain NaN raises error 5 and out
// receives 0.
int32_t NaturalLogWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 45
int32_t NaturalLogNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 46
// For 1, y = 1.4427 splits into n = 1 and f = 0.4427; the series on 0.3069 gives 1.3591, and
// doubling it gives 2.7183. For 710, n = 1024 passes the limit of 1023 and becomes error 5; for
// -1000 the result is 0 with no error.
int32_t ExponentialWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 47
// The test for infinity is made on the Double, before narrowing, so e^50 passes it and
// ConvertNarrow alone deals with the range of a Long.
int32_t ExponentialNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 48
// After error 5 for a negative operand out keeps its old contents, whereas a non-finite core
// result stores 0 there.
int32_t SquareRootWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 49
// Repeats the sign test because it does not go through SquareRootWide; a negative operand returns
// 0 without reaching ConvertNarrow.
int32_t SquareRootNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 50
int32_t NextRandom(LibInstance* self);             // 51
uint32_t SeedRandomFromClock(LibInstance* self);   // 52
int32_t SeedRandom(LibInstance* self, int32_t seed);  // 53
int32_t TruncateWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 54
int32_t TruncateNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 55
int32_t FloorWide(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out);  // 56
int32_t FloorNarrow(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 57
// digits comes before typeWord, and the two integer types convert silently, so exchanged arguments
// still compile.
int32_t RoundWide(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord, void* out);  // 58
int32_t RoundNarrow(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord);           // 59
// Slots 60, 61 and 63 have identical parameter lists, so their types cannot reveal a mix-up
// between them.
int32_t RenderCurrency(LibInstance* self, OperandWord operand, int32_t decimalDigits, int32_t leadingZero, int32_t negativeParentheses, int32_t grouping, uint32_t typeWord, HostString** out);  // 60
int32_t RenderPercent(LibInstance* self, OperandWord operand, int32_t decimalDigits, int32_t leadingZero, int32_t negativeParentheses, int32_t grouping, uint32_t typeWord, HostString** out);  // 61
int32_t NumberToBoolean(LibInstance* self, OperandWord operand, uint32_t typeWord);  // 62
int32_t RenderNumber(LibInstance* self, OperandWord operand, int32_t decimalDigits, int32_t leadingZero, int32_t negativeParentheses, int32_t grouping, uint32_t typeWord, HostString** out);  // 63
int32_t TextIsNumber(LibInstance* self, HostString* text);  // 64
int32_t AddToDate(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, HostDate** out);  // 65
int32_t SubtractFromDate(LibInstance* self, HostDate* left, OperandWord right, uint32_t typeWord, DateOrDouble* out);  // 66
// From here to slot 79 the numbers arrive as addresses of Doubles with no TypeWord, so callers
// convert beforehand.
int32_t DoubleDecliningBalance(LibInstance* self, const double* cost, const double* salvage, const double* life, const double* period, const double* factor, double* out);  // 67
// Slots 68, 72, 74 and 76 share this signature but order their amounts differently; check the
// names at each call.
int32_t FutureValue(LibInstance* self, const double* rate, const double* nper, const double* pmt, const double* pv, int32_t type, double* out);  // 68
int32_t InterestPayment(LibInstance* self, const double* rate, const double* per, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 69
int32_t InternalRateOfReturn(LibInstance* self, const double* values, const double* estimate, double* out);  // 70
int32_t ModifiedInternalRateOfReturn(LibInstance* self, const double* values, const double* financeRate, const double* reinvestRate, double* out);  // 71
int32_t PeriodCount(LibInstance* self, const double* rate, const double* pmt, const double* pv, const double* fv, int32_t type, double* out);  // 72
// values comes second here but first in slots 70 and 71, and its pointer type is the same as the
// rate's.
int32_t NetPresentValue(LibInstance* self, const double* rate, const double* values, double* out);  // 73
int32_t Payment(LibInstance* self, const double* rate, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 74
int32_t PrincipalPayment(LibInstance* self, const double* rate, const double* per, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 75
int32_t PresentValue(LibInstance* self, const double* rate, const double* nper, const double* pmt, const double* fv, int32_t type, double* out);  // 76
// type is followed by estimate here; in the other slots that take it, out comes next.
int32_t RatePerPeriod(LibInstance* self, const double* nper, const double* pmt, const double* pv, const double* fv, int32_t type, const double* estimate, double* out);  // 77
int32_t StraightLineDepreciation(LibInstance* self, const double* cost, const double* salvage, const double* life, double* out);  // 78
int32_t SumOfYearsDepreciation(LibInstance* self, const double* cost, const double* salvage, const double* life, const double* period, double* out);  // 79
// Order matters: ('7', 10) asks about base 10, while the exchanged call compiles and asks about
// base 55.
int32_t IsDigitOfBaseEntry(LibInstance* self, uint32_t character, int32_t base);  // 80
// clang-format on

}  // namespace numrt
