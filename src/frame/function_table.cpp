// The function table: 81 self-relative 32-bit offsets, one per slot, filled
// once when the library is loaded and only read afterwards.
#include "frame/float_semantics.h"

#include <cstdint>
#include <type_traits>

#include "frame/slots.h"

namespace numrt {
namespace {

// Each slot's function, with the public function type it must have: a
// mismatch between a definition and the published interface fails here.
template <typename Type, typename Fn>
uintptr_t Address(Fn fn) {
  // Fn is deduced from the function passed in, while Type is named by the table row, so the two
  // must agree exactly in every parameter and in the return type. RoundWide, for example, takes a
  // digits argument that ConvertWide does not, so listing it as NumrtUnaryWideFn would stop the
  // build. Two functions of one type, such as SineWide and CosineWide, can still be swapped
  // without any error here.
  static_assert(std::is_same_v<Fn, Type>, "slot function has the wrong type");
  // An integer rather than a pointer, because FillTable subtracts the address of a table entry
  // from it, and C++ defines pointer subtraction only within one array.
  return reinterpret_cast<uintptr_t>(fn);
}

// Type is given explicitly and Fn is left to deduction; naming both would let the compiler convert
// or select to fit and leave the check in Address nothing to compare.
#define NUMRT_ENTRY(fn, Type) Address<Type>(&(fn))

// Shared by every instance: InitializeInstance stores a pointer to this array, not a copy. An
// entry is meaningful only at its own address, so copying the array elsewhere would make each
// offset lead to the wrong place. It has static storage and so holds zeros until FillTable has
// run, and it cannot be const because it is written at load.
int32_t gTable[NUMRT_SLOT_COUNT];

// Works in two steps: the local array collects absolute addresses in slot order, then the loop
// turns each into an offset. Position alone decides the slot; the numbers beside the rows are
// comments that nothing checks, so inserting or removing a row in the middle shifts each later
// slot. A row too many fails to compile, but a row too few leaves the last address 0 without an
// error. The work is done at run time because a reinterpret_cast to an integer is not allowed in a
// constant expression.
void FillTable() {
  // One slot a line, its number beside it.
  // clang-format off
  const uintptr_t functions[NUMRT_SLOT_COUNT] = {
      NUMRT_ENTRY(Destroy, NumrtDestroyFn),                                  // 0
      NUMRT_ENTRY(AddWide, NumrtBinaryWideFn),                               // 1
      NUMRT_ENTRY(AddNarrow, NumrtBinaryNarrowFn),                           // 2
      NUMRT_ENTRY(SubtractWide, NumrtBinaryWideFn),                          // 3
      NUMRT_ENTRY(SubtractNarrow, NumrtBinaryNarrowFn),                      // 4
      NUMRT_ENTRY(MultiplyWide, NumrtBinaryWideFn),                          // 5
      NUMRT_ENTRY(MultiplyNarrow, NumrtBinaryNarrowFn),                      // 6
      NUMRT_ENTRY(DivideWide, NumrtBinaryWideFn),                            // 7
      NUMRT_ENTRY(DivideNarrow, NumrtBinaryNarrowFn),                        // 8
      NUMRT_ENTRY(IntDivideWide, NumrtBinaryWideFn),                         // 9
      NUMRT_ENTRY(IntDivideNarrow, NumrtBinaryNarrowFn),                     // 10
      NUMRT_ENTRY(ModuloWide, NumrtBinaryWideFn),                            // 11
      NUMRT_ENTRY(ModuloNarrow, NumrtBinaryNarrowFn),                        // 12
      NUMRT_ENTRY(PowerWide, NumrtBinaryWideFn),                             // 13
      NUMRT_ENTRY(PowerNarrow, NumrtBinaryNarrowFn),                         // 14
      NUMRT_ENTRY(Equal, NumrtCompareFn),                                    // 15
      NUMRT_ENTRY(NotEqual, NumrtCompareFn),                                 // 16
      NUMRT_ENTRY(LessThan, NumrtCompareFn),                                 // 17
      NUMRT_ENTRY(LessOrEqual, NumrtCompareFn),                              // 18
      NUMRT_ENTRY(GreaterThan, NumrtCompareFn),                              // 19
      NUMRT_ENTRY(GreaterOrEqual, NumrtCompareFn),                           // 20
      NUMRT_ENTRY(ConvertWide, NumrtUnaryWideFn),                            // 21
      NUMRT_ENTRY(ConvertNarrow, NumrtUnaryNarrowFn),                        // 22
      NUMRT_ENTRY(TextToNumberWide, NumrtTextToNumberWideFn),                // 23
      NUMRT_ENTRY(TextToNumberNarrow, NumrtTextToNumberNarrowFn),            // 24
      NUMRT_ENTRY(NumberToText, NumrtNumberToTextFn),                        // 25
      NUMRT_ENTRY(BooleanToNumberWide, NumrtBooleanToNumberWideFn),          // 26
      NUMRT_ENTRY(BooleanToNumberNarrow, NumrtBooleanToNumberNarrowFn),      // 27
      NUMRT_ENTRY(DateToNumberWide, NumrtDateToNumberWideFn),                // 28
      NUMRT_ENTRY(DateToNumberNarrow, NumrtDateToNumberNarrowFn),            // 29
      NUMRT_ENTRY(NumberToDate, NumrtNumberToDateFn),                        // 30
      NUMRT_ENTRY(AbsoluteWide, NumrtUnaryWideFn),                           // 31
      NUMRT_ENTRY(AbsoluteNarrow, NumrtUnaryNarrowFn),                       // 32
      NUMRT_ENTRY(NegateWide, NumrtUnaryWideFn),                             // 33
      NUMRT_ENTRY(NegateNarrow, NumrtUnaryNarrowFn),                         // 34
      NUMRT_ENTRY(SignWide, NumrtUnaryWideFn),                               // 35
      NUMRT_ENTRY(SignNarrow, NumrtUnaryNarrowFn),                           // 36
      NUMRT_ENTRY(SineWide, NumrtUnaryWideFn),                               // 37
      NUMRT_ENTRY(SineNarrow, NumrtUnaryNarrowFn),                           // 38
      NUMRT_ENTRY(CosineWide, NumrtUnaryWideFn),                             // 39
      NUMRT_ENTRY(CosineNarrow, NumrtUnaryNarrowFn),                         // 40
      NUMRT_ENTRY(TangentWide, NumrtUnaryWideFn),                            // 41
      NUMRT_ENTRY(TangentNarrow, NumrtUnaryNarrowFn),                        // 42
      NUMRT_ENTRY(ArcTangentWide, NumrtUnaryWideFn),                         // 43
      NUMRT_ENTRY(ArcTangentNarrow, NumrtUnaryNarrowFn),                     // 44
      NUMRT_ENTRY(NaturalLogWide, NumrtUnaryWideFn),                         // 45
      NUMRT_ENTRY(NaturalLogNarrow, NumrtUnaryNarrowFn),                     // 46
      NUMRT_ENTRY(ExponentialWide, NumrtUnaryWideFn),                        // 47
      NUMRT_ENTRY(ExponentialNarrow, NumrtUnaryNarrowFn),                    // 48
      NUMRT_ENTRY(SquareRootWide, NumrtUnaryWideFn),                         // 49
      NUMRT_ENTRY(SquareRootNarrow, NumrtUnaryNarrowFn),                     // 50
      NUMRT_ENTRY(NextRandom, NumrtNextRandomFn),                            // 51
      NUMRT_ENTRY(SeedRandomFromClock, NumrtSeedRandomFromClockFn),          // 52
      NUMRT_ENTRY(SeedRandom, NumrtSeedRandomFn),                            // 53
      NUMRT_ENTRY(TruncateWide, NumrtUnaryWideFn),                           // 54
      NUMRT_ENTRY(TruncateNarrow, NumrtUnaryNarrowFn),                       // 55
      NUMRT_ENTRY(FloorWide, NumrtUnaryWideFn),                              // 56
      NUMRT_ENTRY(FloorNarrow, NumrtUnaryNarrowFn),                          // 57
      NUMRT_ENTRY(RoundWide, NumrtRoundWideFn),                              // 58
      NUMRT_ENTRY(RoundNarrow, NumrtRoundNarrowFn),                          // 59
      NUMRT_ENTRY(RenderCurrency, NumrtRenderFn),                            // 60
      NUMRT_ENTRY(RenderPercent, NumrtRenderFn),                             // 61
      NUMRT_ENTRY(NumberToBoolean, NumrtNumberToBooleanFn),                  // 62
      NUMRT_ENTRY(RenderNumber, NumrtRenderFn),                              // 63
      NUMRT_ENTRY(TextIsNumber, NumrtTextIsNumberFn),                        // 64
      NUMRT_ENTRY(AddToDate, NumrtAddToDateFn),                              // 65
      NUMRT_ENTRY(SubtractFromDate, NumrtSubtractFromDateFn),                // 66
      NUMRT_ENTRY(DoubleDecliningBalance, NumrtDoubleDecliningBalanceFn),    // 67
      NUMRT_ENTRY(FutureValue, NumrtAnnuityFn),                              // 68
      NUMRT_ENTRY(InterestPayment, NumrtAnnuityPeriodFn),                    // 69
      NUMRT_ENTRY(InternalRateOfReturn, NumrtInternalRateOfReturnFn),        // 70
      NUMRT_ENTRY(ModifiedInternalRateOfReturn,
                  NumrtModifiedInternalRateOfReturnFn),                      // 71
      NUMRT_ENTRY(PeriodCount, NumrtAnnuityFn),                              // 72
      NUMRT_ENTRY(NetPresentValue, NumrtNetPresentValueFn),                  // 73
      NUMRT_ENTRY(Payment, NumrtAnnuityFn),                                  // 74
      NUMRT_ENTRY(PrincipalPayment, NumrtAnnuityPeriodFn),                   // 75
      NUMRT_ENTRY(PresentValue, NumrtAnnuityFn),                             // 76
      NUMRT_ENTRY(RatePerPeriod, NumrtRatePerPeriodFn),                      // 77
      NUMRT_ENTRY(StraightLineDepreciation, NumrtStraightLineDepreciationFn),  // 78
      NUMRT_ENTRY(SumOfYearsDepreciation, NumrtSumOfYearsDepreciationFn),    // 79
      NUMRT_ENTRY(IsDigitOfBaseEntry, NumrtIsDigitOfBaseFn),                 // 80
  };
  // clang-format on
  // Offsets are taken in unsigned arithmetic and kept as their low 32 bits:
  // the functions and the table lie in one module, well within 2 GiB of
  // each other, so the 32-bit two's-complement value is the exact distance.
  for (int i = 0; i < NUMRT_SLOT_COUNT; ++i) {
    // The base is the address of this entry, not the start of the table, so it moves on by 4 bytes
    // with each slot. A reader has to add the value to the address it was loaded from.
    const uintptr_t entry = reinterpret_cast<uintptr_t>(&gTable[i]);
    // With the entry for slot 2 at 0x5008 and its function at 0x4000, the subtraction wraps to a
    // value whose low 32 bits are 0xFFFFEFF8, stored as -0x1008; 0x5008 - 0x1008 gives 0x4000
    // again. A function below the table therefore has a negative offset, and a 64-bit reader must
    // sign-extend the entry before adding it.
    gTable[i] = static_cast<int32_t>(static_cast<uint32_t>(functions[i] - entry));
  }
}

// Runs at load, before any host can reach _libConstructor.
[[gnu::constructor]] void FillTableAtLoad() { FillTable(); }

}  // namespace

// Hands out the same address on each call and fills nothing itself, so it relies on
// FillTableAtLoad having run. The array is not part of an instance's block, and Destroy leaves it
// alone. lib_instance.cpp declares this function by hand instead of through a header, so a change
// of signature has to be made there too.
const int32_t* FunctionTable() { return gTable; }

}  // namespace numrt
