// Stand-ins for slots whose subsystem is not built yet.  Each is a weak
// definition: the subsystem's own definition replaces it at link time.  A
// stand-in raises runtime error 5 and returns 0, so no slot is ever null.
#include "frame/host_interface.h"
#include "frame/slots.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace numrt {
namespace {

// Gives placeholder bodies to numeric, text, date, random, rendering and financial slots, so that
// the library links and each of them answers a call in the same way. Control goes from a slot
// straight into this one helper, which raises the error on the instance it was handed and gives
// back 0. Operands are not examined and output pointers are not written. The helper sits in the
// unnamed namespace, so it is private to this file and is not itself replaceable; only the slots
// are weak.
int32_t NotYetBuilt(LibInstance* self) {
  RaiseError(self, NUMRT_ERROR_INVALID_ARGUMENT);
  return 0;
}

}  // namespace

// clang-format off
[[gnu::weak]] NUMRT_BINARY_WIDE(AddWide) { return NotYetBuilt(self); }
// The macro supplies the whole signature, and the body compiles only because the macro names the
// instance parameter self. The operand names also come from the macro and cannot be commented out
// here, which is why the unused-parameter warning is turned off above.
[[gnu::weak]] NUMRT_BINARY_NARROW(AddNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_WIDE(SubtractWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(SubtractNarrow) { return NotYetBuilt(self); }
// A linker does not pull an object out of a static archive just to replace a weak definition it
// already has, so the real object must be linked in by some other route for it to win.
[[gnu::weak]] NUMRT_BINARY_WIDE(MultiplyWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(MultiplyNarrow) { return NotYetBuilt(self); }
// The divisor is not looked at, so dividing by zero and dividing by one end in the same error.
[[gnu::weak]] NUMRT_BINARY_WIDE(DivideWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(DivideNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_WIDE(IntDivideWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(IntDivideNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_WIDE(ModuloWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(ModuloNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_WIDE(PowerWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(PowerNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(Equal) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(NotEqual) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(LessThan) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(LessOrEqual) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(GreaterThan) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_BINARY_NARROW(GreaterOrEqual) { return NotYetBuilt(self); }
// With the signature written out, the parameter types must match the declaration of the slot
// exactly. A different type would make a separate overload under another linker name, and the slot
// itself would stay undefined.
[[gnu::weak]] int32_t TextToNumberWide(LibInstance* self, HostString* /*text*/, uint32_t /*typeWord*/, void* /*out*/) { return NotYetBuilt(self); }
// There is no output pointer in the narrow form, so the return value is the only way back for a
// number.
[[gnu::weak]] int32_t TextToNumberNarrow(LibInstance* self, HostString* /*text*/, uint32_t /*typeWord*/) { return NotYetBuilt(self); }
// The caller's HostString pointer keeps whatever it held before the call, so it must not be read
// as a new string after the error.
[[gnu::weak]] int32_t NumberToText(LibInstance* self, OperandWord /*operand*/, uint32_t /*typeWord*/, HostString** /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t DateToNumberWide(LibInstance* self, HostDate* /*date*/, uint32_t /*typeWord*/, void* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t DateToNumberNarrow(LibInstance* self, HostDate* /*date*/, uint32_t /*typeWord*/) { return NotYetBuilt(self); }
// As with NumberToText, no date object is made and the pointer behind out is left as it was.
[[gnu::weak]] int32_t NumberToDate(LibInstance* self, OperandWord /*operand*/, uint32_t /*typeWord*/, HostDate** /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(AbsoluteWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(AbsoluteNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(NegateWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(NegateNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(SignWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(SignNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(SineWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(SineNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(CosineWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(CosineNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(TangentWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(TangentNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(ArcTangentWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(ArcTangentNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(NaturalLogWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(NaturalLogNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(ExponentialWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(ExponentialNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(SquareRootWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(SquareRootNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t NextRandom(LibInstance* self) { return NotYetBuilt(self); }
// The slot returns uint32_t but the helper gives int32_t; the cast makes that conversion explicit,
// and 0 stays 0.
[[gnu::weak]] uint32_t SeedRandomFromClock(LibInstance* self) { return static_cast<uint32_t>(NotYetBuilt(self)); }
// The seed is dropped, and no generator state is changed here.
[[gnu::weak]] int32_t SeedRandom(LibInstance* self, int32_t /*seed*/) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(TruncateWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(TruncateNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_WIDE(FloorWide) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_UNARY_NARROW(FloorNarrow) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_RENDER(RenderCurrency) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_RENDER(RenderPercent) { return NotYetBuilt(self); }
[[gnu::weak]] NUMRT_RENDER(RenderNumber) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t TextIsNumber(LibInstance* self, HostString* /*text*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t AddToDate(LibInstance* self, OperandWord /*left*/, OperandWord /*right*/, uint32_t /*typeWord*/, HostDate** /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t SubtractFromDate(LibInstance* self, HostDate* /*left*/, OperandWord /*right*/, uint32_t /*typeWord*/, DateOrDouble* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t DoubleDecliningBalance(LibInstance* self, const double* /*cost*/, const double* /*salvage*/, const double* /*life*/, const double* /*period*/, const double* /*factor*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t FutureValue(LibInstance* self, const double* /*rate*/, const double* /*nper*/, const double* /*pmt*/, const double* /*pv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t InterestPayment(LibInstance* self, const double* /*rate*/, const double* /*per*/, const double* /*nper*/, const double* /*pv*/, const double* /*fv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
// The array arrives without a separate length argument; nothing here reads its elements.
[[gnu::weak]] int32_t InternalRateOfReturn(LibInstance* self, const double* /*values*/, const double* /*estimate*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t ModifiedInternalRateOfReturn(LibInstance* self, const double* /*values*/, const double* /*financeRate*/, const double* /*reinvestRate*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t PeriodCount(LibInstance* self, const double* /*rate*/, const double* /*pmt*/, const double* /*pv*/, const double* /*fv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t NetPresentValue(LibInstance* self, const double* /*rate*/, const double* /*values*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t Payment(LibInstance* self, const double* /*rate*/, const double* /*nper*/, const double* /*pv*/, const double* /*fv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t PrincipalPayment(LibInstance* self, const double* /*rate*/, const double* /*per*/, const double* /*nper*/, const double* /*pv*/, const double* /*fv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t PresentValue(LibInstance* self, const double* /*rate*/, const double* /*nper*/, const double* /*pmt*/, const double* /*fv*/, int32_t /*type*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t RatePerPeriod(LibInstance* self, const double* /*nper*/, const double* /*pmt*/, const double* /*pv*/, const double* /*fv*/, int32_t /*type*/, const double* /*estimate*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t StraightLineDepreciation(LibInstance* self, const double* /*cost*/, const double* /*salvage*/, const double* /*life*/, double* /*out*/) { return NotYetBuilt(self); }
[[gnu::weak]] int32_t SumOfYearsDepreciation(LibInstance* self, const double* /*cost*/, const double* /*salvage*/, const double* /*life*/, const double* /*period*/, double* /*out*/) { return NotYetBuilt(self); }
// The function is IsDigitOfBaseEntry although kSlotTable lists the operation as IsDigitOfBase. A
// replacement must use the longer name, or this weak definition stays in place.
[[gnu::weak]] int32_t IsDigitOfBaseEntry(LibInstance* self, uint32_t /*character*/, int32_t /*base*/) { return NotYetBuilt(self); }
// clang-format on

}  // namespace numrt
