// Every slot function of the table, in slot order.  Each subsystem defines
// the slots it owns; the table (frame/function_table.cpp) checks each
// definition against the published function type.
#pragma once

#include <cstdint>

#include "frame/lib_instance.h"

namespace numrt {

using DateOrDouble = ::NumrtDateOrDouble;

// clang-format off
#define NUMRT_BINARY_WIDE(Name)  int32_t Name(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, void* out)
#define NUMRT_BINARY_NARROW(Name) int32_t Name(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord)
#define NUMRT_UNARY_WIDE(Name)   int32_t Name(LibInstance* self, OperandWord operand, uint32_t typeWord, void* out)
#define NUMRT_UNARY_NARROW(Name) int32_t Name(LibInstance* self, OperandWord operand, uint32_t typeWord)
#define NUMRT_RENDER(Name)       int32_t Name(LibInstance* self, OperandWord operand, int32_t decimalDigits, int32_t leadingZero, int32_t negativeParentheses, int32_t grouping, uint32_t typeWord, HostString** out)
// clang-format on

// 0 Destroy: frame/lib_instance.h
NUMRT_BINARY_WIDE(AddWide);             // 1
NUMRT_BINARY_NARROW(AddNarrow);         // 2
NUMRT_BINARY_WIDE(SubtractWide);        // 3
NUMRT_BINARY_NARROW(SubtractNarrow);    // 4
NUMRT_BINARY_WIDE(MultiplyWide);        // 5
NUMRT_BINARY_NARROW(MultiplyNarrow);    // 6
NUMRT_BINARY_WIDE(DivideWide);          // 7
NUMRT_BINARY_NARROW(DivideNarrow);      // 8
NUMRT_BINARY_WIDE(IntDivideWide);       // 9
NUMRT_BINARY_NARROW(IntDivideNarrow);   // 10
NUMRT_BINARY_WIDE(ModuloWide);          // 11
NUMRT_BINARY_NARROW(ModuloNarrow);      // 12
NUMRT_BINARY_WIDE(PowerWide);           // 13
NUMRT_BINARY_NARROW(PowerNarrow);       // 14
NUMRT_BINARY_NARROW(Equal);             // 15
NUMRT_BINARY_NARROW(NotEqual);          // 16
NUMRT_BINARY_NARROW(LessThan);          // 17
NUMRT_BINARY_NARROW(LessOrEqual);       // 18
NUMRT_BINARY_NARROW(GreaterThan);       // 19
NUMRT_BINARY_NARROW(GreaterOrEqual);    // 20
NUMRT_UNARY_WIDE(ConvertWide);          // 21
NUMRT_UNARY_NARROW(ConvertNarrow);      // 22
int32_t TextToNumberWide(LibInstance* self, HostString* text, uint32_t typeWord, void* out);  // 23
int32_t TextToNumberNarrow(LibInstance* self, HostString* text, uint32_t typeWord);           // 24
int32_t NumberToText(LibInstance* self, OperandWord operand, uint32_t typeWord, HostString** out);  // 25
int32_t BooleanToNumberWide(LibInstance* self, int32_t boolean, uint32_t typeWord, void* out);  // 26
int32_t BooleanToNumberNarrow(LibInstance* self, int32_t boolean);                             // 27
int32_t DateToNumberWide(LibInstance* self, HostDate* date, uint32_t typeWord, void* out);     // 28
int32_t DateToNumberNarrow(LibInstance* self, HostDate* date, uint32_t typeWord);              // 29
int32_t NumberToDate(LibInstance* self, OperandWord operand, uint32_t typeWord, HostDate** out);  // 30
NUMRT_UNARY_WIDE(AbsoluteWide);         // 31
NUMRT_UNARY_NARROW(AbsoluteNarrow);     // 32
NUMRT_UNARY_WIDE(NegateWide);           // 33
NUMRT_UNARY_NARROW(NegateNarrow);       // 34
NUMRT_UNARY_WIDE(SignWide);             // 35
NUMRT_UNARY_NARROW(SignNarrow);         // 36
NUMRT_UNARY_WIDE(SineWide);             // 37
NUMRT_UNARY_NARROW(SineNarrow);         // 38
NUMRT_UNARY_WIDE(CosineWide);           // 39
NUMRT_UNARY_NARROW(CosineNarrow);       // 40
NUMRT_UNARY_WIDE(TangentWide);          // 41
NUMRT_UNARY_NARROW(TangentNarrow);      // 42
NUMRT_UNARY_WIDE(ArcTangentWide);       // 43
NUMRT_UNARY_NARROW(ArcTangentNarrow);   // 44
NUMRT_UNARY_WIDE(NaturalLogWide);       // 45
NUMRT_UNARY_NARROW(NaturalLogNarrow);   // 46
NUMRT_UNARY_WIDE(ExponentialWide);      // 47
NUMRT_UNARY_NARROW(ExponentialNarrow);  // 48
NUMRT_UNARY_WIDE(SquareRootWide);       // 49
NUMRT_UNARY_NARROW(SquareRootNarrow);   // 50
int32_t NextRandom(LibInstance* self);             // 51
uint32_t SeedRandomFromClock(LibInstance* self);   // 52
int32_t SeedRandom(LibInstance* self, int32_t seed);  // 53
NUMRT_UNARY_WIDE(TruncateWide);         // 54
NUMRT_UNARY_NARROW(TruncateNarrow);     // 55
NUMRT_UNARY_WIDE(FloorWide);            // 56
NUMRT_UNARY_NARROW(FloorNarrow);        // 57
int32_t RoundWide(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord, void* out);  // 58
int32_t RoundNarrow(LibInstance* self, OperandWord operand, int32_t digits, uint32_t typeWord);           // 59
NUMRT_RENDER(RenderCurrency);           // 60
NUMRT_RENDER(RenderPercent);            // 61
NUMRT_UNARY_NARROW(NumberToBoolean);    // 62
NUMRT_RENDER(RenderNumber);             // 63
int32_t TextIsNumber(LibInstance* self, HostString* text);  // 64
int32_t AddToDate(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord, HostDate** out);  // 65
int32_t SubtractFromDate(LibInstance* self, HostDate* left, OperandWord right, uint32_t typeWord, DateOrDouble* out);  // 66
int32_t DoubleDecliningBalance(LibInstance* self, const double* cost, const double* salvage, const double* life, const double* period, const double* factor, double* out);  // 67
int32_t FutureValue(LibInstance* self, const double* rate, const double* nper, const double* pmt, const double* pv, int32_t type, double* out);  // 68
int32_t InterestPayment(LibInstance* self, const double* rate, const double* per, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 69
int32_t InternalRateOfReturn(LibInstance* self, const double* values, const double* estimate, double* out);  // 70
int32_t ModifiedInternalRateOfReturn(LibInstance* self, const double* values, const double* financeRate, const double* reinvestRate, double* out);  // 71
int32_t PeriodCount(LibInstance* self, const double* rate, const double* pmt, const double* pv, const double* fv, int32_t type, double* out);  // 72
int32_t NetPresentValue(LibInstance* self, const double* rate, const double* values, double* out);  // 73
int32_t Payment(LibInstance* self, const double* rate, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 74
int32_t PrincipalPayment(LibInstance* self, const double* rate, const double* per, const double* nper, const double* pv, const double* fv, int32_t type, double* out);  // 75
int32_t PresentValue(LibInstance* self, const double* rate, const double* nper, const double* pmt, const double* fv, int32_t type, double* out);  // 76
int32_t RatePerPeriod(LibInstance* self, const double* nper, const double* pmt, const double* pv, const double* fv, int32_t type, const double* estimate, double* out);  // 77
int32_t StraightLineDepreciation(LibInstance* self, const double* cost, const double* salvage, const double* life, double* out);  // 78
int32_t SumOfYearsDepreciation(LibInstance* self, const double* cost, const double* salvage, const double* life, const double* period, double* out);  // 79
int32_t IsDigitOfBaseEntry(LibInstance* self, uint32_t character, int32_t base);  // 80

}  // namespace numrt
