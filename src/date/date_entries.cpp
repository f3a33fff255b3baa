// The date slots: DateToNumber (28, 29), NumberToDate (30), AddToDate (65)
// and SubtractFromDate (66).  Calendar work is DateToSerial and
// SerialToDate; conversions between numeric types are ConvertWide and
// ConvertNarrow.
//
// A null date operand stands for 1899-12-30 00:00:00 and is read through a
// substitute date object created for the purpose and released after
// reading.  Slots 65 and 66 hold their own reference to a non-null date
// operand while they read it; slots 28 and 29 read it as it is.  No date
// object is kept beyond a call.
//
// A host that cannot create a date (it leaves null in the location, whatever
// its status), or fails to report a date's fields (a negative status from
// GetDate or GetTime), ends the slot with nothing raised: the result
// location is left null and the status of the failed call is returned
// (slots 30, 65, 66), or the number slots give their placeholder 0 (28, 29,
// and 66 with a date on the right).  The date a previous call left in the
// out location of 65 or 66 is the library's to release either way.
#include "frame/float_semantics.h"

#include <cstddef>

#include "date/date_serial.h"
#include "frame/host_interface.h"
#include "frame/numeric_types.h"
#include "frame/slots.h"

namespace numrt {

// The out location of slot 66 is one 8-byte variable of the host's: a date
// pointer in its first word, or the 8 bytes of a Double difference.
static_assert(sizeof(DateOrDouble) == 8);
static_assert(offsetof(DateOrDouble, date) == 0 && offsetof(DateOrDouble, value) == 0);

namespace {

enum class Reference { kLeaveAlone, kHoldOwn };

// An operand's part in a date sum or difference.  `read` is false when a
// date operand could not be read: the host made no substitute for a null
// one, or failed to report its fields; `status` is what that call returned.
struct OperandValue {
  double value;
  bool read;
  int32_t status;
};

// The serial of a date operand.  A null operand is read through a
// substitute 1899-12-30 00:00:00, released afterwards.
OperandValue ReadDateOperand(LibInstance* self, HostDate* date, Reference reference) {
  HostDate* holder = nullptr;
  bool release = true;
  if (date == nullptr) {
    const int32_t status = CreateDate(self, 1899, 12, 30, 0, 0, 0, &holder);
    if (holder == nullptr) return {0.0, false, status};
  } else {
    holder = date;
    // A date without AddRef or Release is read as lent: no reference is
    // taken, so none is given back.
    if (reference == Reference::kHoldOwn && host::HoldsReferences(holder)) {
      host::AddRef(holder);
    } else {
      release = false;
    }
  }
  int32_t status = 0;
  const double serial = DateToSerial(holder, &status);
  if (release) host::Release(holder);
  if (status < 0) return {0.0, false, status};
  return {serial, true, 0};
}

// What a numeric or date operand adds to a date sum or difference.  A
// Currency counts in whole units only, truncated toward zero: 1.5 adds 1.0
// and -1.5 adds -1.0.
OperandValue Contribution(LibInstance* self, OperandWord operand, uint32_t type) {
  switch (type) {
    case kLong: return {static_cast<double>(OperandLong(operand)), true, 0};
    case kSingle: return {static_cast<double>(OperandSingle(operand)), true, 0};
    case kDouble: return {OperandDouble(operand), true, 0};
    case kCurrency: {
      const int64_t wholeUnits = OperandCurrency(operand) / kCurrencyScale;
      return {static_cast<double>(wholeUnits), true, 0};
    }
    case kDateObject:
      return ReadDateOperand(self, reinterpret_cast<HostDate*>(operand), Reference::kHoldOwn);
    default: return {0.0, true, 0};
  }
}

// The date a previous call left in the out location is the host's to give
// up here: the result replaces it.
void ReleaseResultLocation(HostDate** location) {
  if (*location != nullptr) {
    host::Release(*location);
    *location = nullptr;
  }
}

}  // namespace

// Slot 28
// An unread operand still goes through the conversion: the serial 0.0 it
// then carries converts to the placeholder 0 of every result type.
int32_t DateToNumberWide(LibInstance* self, HostDate* date, uint32_t typeWord, void* out) {
  const double serial = ReadDateOperand(self, date, Reference::kLeaveAlone).value;
  return ConvertWide(self, PointerOperand(&serial), WithLeftType(typeWord, kDouble), out);
}

// Slot 29
int32_t DateToNumberNarrow(LibInstance* self, HostDate* date, uint32_t typeWord) {
  const double serial = ReadDateOperand(self, date, Reference::kLeaveAlone).value;
  return ConvertNarrow(self, PointerOperand(&serial), WithLeftType(typeWord, kDouble));
}

// Slot 30
// A Currency operand keeps its fraction here (ConvertWide to Double), unlike
// in a date sum.  An operand type ConvertWide does not know leaves the value
// at 0.0, 1899-12-30.  The out location is not released: the host hands in
// a location to be filled.
// A Double or a Long operand is converted here, without the call.
int32_t NumberToDate(LibInstance* self, OperandWord operand, uint32_t typeWord, HostDate** out) {
  const uint32_t word = WithResultType(typeWord, kDouble);
  double value = 0.0;
  switch (LeftType(word)) {
    case kDouble: value = OperandDouble(operand); break;
    case kLong: value = static_cast<double>(OperandLong(operand)); break;
    default: ConvertWide(self, operand, word, &value); break;
  }
  return SerialToDate(self, value, out);
}

// Slot 65
// Either operand may be a number or a date; a Long plus a Long is a date too.
int32_t AddToDate(LibInstance* self, OperandWord left, OperandWord right, uint32_t typeWord,
                  HostDate** out) {
  const OperandValue a = Contribution(self, left, LeftTypeByte(typeWord));
  const OperandValue b = a.read ? Contribution(self, right, RightType(typeWord)) : a;
  ReleaseResultLocation(out);
  if (!b.read) return b.status;
  double sum = a.value;
  sum = sum + b.value;
  return SerialToDate(self, sum, out);
}

// Slot 66
// The left operand is a date whatever the TypeWord says.  A date on the right
// makes the result the Double difference, written over the whole out
// location; what the location held is then left alone, as it holds no date
// of the host's in that case.
int32_t SubtractFromDate(LibInstance* self, HostDate* left, OperandWord right, uint32_t typeWord,
                         DateOrDouble* out) {
  const OperandValue minuend = ReadDateOperand(self, left, Reference::kHoldOwn);
  const uint32_t rightType = RightType(typeWord);
  const OperandValue subtrahend = minuend.read ? Contribution(self, right, rightType) : minuend;
  if (rightType == kDateObject) {
    const double difference = subtrahend.read ? minuend.value - subtrahend.value : 0.0;
    StoreComputedDouble(out, difference);
    return 0;
  }
  ReleaseResultLocation(&out->date);
  if (!subtrahend.read) return subtrahend.status;
  const double value = minuend.value - subtrahend.value;
  return SerialToDate(self, value, &out->date);
}

}  // namespace numrt
