// The date slots as a host calls them: conversions of dates to numbers
// (28, 29), numbers to dates (30), date sums (65) and differences (66), with
// the references each call takes, releases and hands over.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "date_test_support.h"

namespace numrt::testing {
namespace {

using refhost::ObjectKind;

constexpr DateParts kNoonJan1{2000, 1, 1, 12, 0, 0};

class DateEntries : public DateSlotTest {
 protected:
  NumrtDateToNumberWideFn ToNumberWide() {
    return Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE);
  }
  NumrtDateToNumberNarrowFn ToNumberNarrow() {
    return Slot<NumrtDateToNumberNarrowFn>(NUMRT_SLOT_DATE_TO_NUMBER_NARROW);
  }
  NumrtNumberToDateFn ToDate() { return Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE); }
  NumrtAddToDateFn Add() { return Slot<NumrtAddToDateFn>(NUMRT_SLOT_ADD_TO_DATE); }
  NumrtSubtractFromDateFn Subtract() {
    return Slot<NumrtSubtractFromDateFn>(NUMRT_SLOT_SUBTRACT_FROM_DATE);
  }
  NumrtOperandWord DateWord(NumrtHostDate* d) { return reinterpret_cast<NumrtOperandWord>(d); }

  // The components of a result date, which must carry exactly the one
  // reference the host owns; the test then gives that reference up.
  DateParts TakeResult(NumrtHostDate*& out) {
    if (out == nullptr) {
      ADD_FAILURE() << "no date in the out location";
      return {};
    }
    EXPECT_EQ(ReferenceHost::RefCount(out), 1);
    const DateParts parts = ReferenceHost::Parts(out);
    ReleaseDate(out);
    out = nullptr;
    return parts;
  }
};

// ---------------------------------------------------------------------------
// Slots 28 and 29
// ---------------------------------------------------------------------------

TEST_F(DateEntries, DateToNumberWideByResultType) {
  NumrtHostDate* date = host_.NewDate(kNoonJan1);
  double d = 0;
  ToNumberWide()(inst(), date, TypeWord(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_DOUBLE), &d);
  EXPECT_EQ(Bits(d), Bits(36526.5));
  int64_t c = 0;
  ToNumberWide()(inst(), date, TypeWord(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_CURRENCY), &c);
  EXPECT_EQ(c, 365265000);
  // The operand field is not read: whatever it says, the date is the operand.
  ToNumberWide()(inst(), date, TypeWord(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_CURRENCY), &c);
  EXPECT_EQ(c, 365265000);
  // A negative serial rounds to Currency as ConvertWide does: toward zero
  // below 0.  1899-12-29 23:59:59 is -1.9999884259259257.
  NumrtHostDate* late = host_.NewDate({1899, 12, 29, 23, 59, 59});
  ToNumberWide()(inst(), late, TypeWord(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_CURRENCY), &c);
  EXPECT_EQ(c, -19999);
  // The date is read without touching its references.
  EXPECT_EQ(ReferenceHost::RefCount(date), 1);
  ReleaseDate(date);
  ReleaseDate(late);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(DateEntries, DateToNumberNarrowRoundsHalfToEven) {
  struct Case {
    DateParts parts;
    uint32_t result;
    int32_t expected;
  };
  const Case cases[] = {
      {kNoonJan1, NUMRT_TYPE_LONG, 36526},
      {{2000, 1, 2, 12, 0, 0}, NUMRT_TYPE_LONG, 36528},
      {{2000, 1, 1, 18, 0, 0}, NUMRT_TYPE_LONG, 36527},
      {{1899, 12, 29, 12, 0, 0}, NUMRT_TYPE_LONG, -2},  // -1.5
      {kNoonJan1, NUMRT_TYPE_SINGLE, static_cast<int32_t>(Bits(36526.5f))},
      {{1899, 12, 29, 6, 0, 0}, NUMRT_TYPE_SINGLE, static_cast<int32_t>(Bits(-1.25f))},
  };
  for (const Case& c : cases) {
    NumrtHostDate* date = host_.NewDate(c.parts);
    EXPECT_EQ(ToNumberNarrow()(inst(), date, TypeWord(NUMRT_TYPE_DATE, 0, c.result)), c.expected)
        << c.parts;
    EXPECT_EQ(ReferenceHost::RefCount(date), 1);
    ReleaseDate(date);
  }
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

// A null date reads as 1899-12-30 through a substitute that is released.
TEST_F(DateEntries, NullDateToNumberReadsAsZero) {
  double d = -1;
  ToNumberWide()(inst(), nullptr, kToDouble, &d);
  EXPECT_EQ(Bits(d), Bits(0.0));
  EXPECT_EQ(ToNumberNarrow()(inst(), nullptr, TypeWord(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_LONG)), 0);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

// Should the host fail to make the substitute, the slot stops with its
// placeholder 0 (which for slots 28 and 29 is also what the substitute would
// have given) and releases nothing.
TEST_F(DateEntries, NullDateWithoutSubstituteGivesThePlaceholder) {
  host_.fail.createDate = true;
  double d = -1;
  ToNumberWide()(inst(), nullptr, kToDouble, &d);
  EXPECT_EQ(Bits(d), Bits(0.0));
  EXPECT_EQ(ToNumberNarrow()(inst(), nullptr, TypeWord(NUMRT_TYPE_DATE, 0, NUMRT_TYPE_LONG)), 0);
  NumrtHostDate* date = host_.NewDate({2000, 1, 2, 0, 0, 0});
  NumrtDateOrDouble out{};
  out.value = -1;
  Subtract()(inst(), date, DateWord(nullptr), TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_DATE, 0), &out);
  EXPECT_EQ(Bits(out.value), Bits(0.0));
  EXPECT_EQ(ReferenceHost::RefCount(date), 1);
  ReleaseDate(date);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

// ---------------------------------------------------------------------------
// Slot 30
// ---------------------------------------------------------------------------

TEST_F(DateEntries, NumberToDateOfEachOperandType) {
  struct Case {
    NumrtOperandWord operand;
    uint32_t type;
    DateParts expected;
  };
  const Case cases[] = {
      {ops_.Long(36526), NUMRT_TYPE_LONG, {2000, 1, 1, 0, 0, 0}},
      {ops_.Long(-1), NUMRT_TYPE_LONG, {1899, 12, 29, 0, 0, 0}},
      {ops_.Single(36526.5f), NUMRT_TYPE_SINGLE, kNoonJan1},
      {ops_.Double(36526.5), NUMRT_TYPE_DOUBLE, kNoonJan1},
      // Currency keeps its fraction here.
      {ops_.Currency(365265000), NUMRT_TYPE_CURRENCY, kNoonJan1},
      {ops_.Currency(-12500), NUMRT_TYPE_CURRENCY, {1899, 12, 29, 6, 0, 0}},
      // A type ConvertWide does not know leaves the value at 0.
      {ops_.Long(36526), NUMRT_TYPE_BOOLEAN, {1899, 12, 30, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    NumrtHostDate* out = nullptr;
    EXPECT_EQ(ToDate()(inst(), c.operand, TypeWord(c.type, 0, NUMRT_TYPE_DATE), &out), 0);
    EXPECT_EQ(TakeResult(out), c.expected) << c.type;
  }
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(DateEntries, NumberToDateOutOfRange) {
  const NumrtOperandWord cases[] = {ops_.Long(2958466), ops_.Long(-657435)};
  for (NumrtOperandWord operand : cases) {
    host_.ClearErrors();
    NumrtHostDate* out = nullptr;
    ToDate()(inst(), operand, TypeWord(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_DATE), &out);
    EXPECT_EQ(TakeResult(out), (DateParts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(host_.errors, std::vector<int32_t>{NUMRT_ERROR_OVERFLOW});
  }
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// Slot 30 fills the out location and leaves what it held alone.
TEST_F(DateEntries, NumberToDateDoesNotReleaseTheOutLocation) {
  NumrtHostDate* old = host_.NewDate(kNoonJan1);
  NumrtHostDate* out = old;
  ToDate()(inst(), ops_.Long(1), TypeWord(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_DATE), &out);
  EXPECT_NE(out, old);
  EXPECT_EQ(ReferenceHost::RefCount(old), 1);
  EXPECT_EQ(TakeResult(out), (DateParts{1899, 12, 31, 0, 0, 0}));
  ReleaseDate(old);
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// The host's status comes back unchanged; a failed creation leaves the
// location empty and nothing behind.
TEST_F(DateEntries, CreateDateStatusIsHandedBack) {
  host_.fail.createDate = true;
  NumrtHostDate* out = nullptr;
  EXPECT_LT(ToDate()(inst(), ops_.Long(1), TypeWord(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_DATE), &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_LT(Add()(inst(), ops_.Long(1), ops_.Long(1), TypeWord(NUMRT_TYPE_LONG, NUMRT_TYPE_LONG, 7),
                  &out),
            0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

// ---------------------------------------------------------------------------
// Slot 65
// ---------------------------------------------------------------------------

TEST_F(DateEntries, AddToDateSums) {
  NumrtHostDate* noon = host_.NewDate(kNoonJan1);
  NumrtHostDate* early = host_.NewDate({1899, 12, 29, 6, 0, 0});  // -1.25
  const NumrtOperandWord noonWord = DateWord(noon);
  struct Case {
    NumrtOperandWord left;
    uint32_t leftType;
    NumrtOperandWord right;
    uint32_t rightType;
    DateParts expected;
  };
  const Case cases[] = {
      {noonWord, NUMRT_TYPE_DATE, ops_.Long(1), NUMRT_TYPE_LONG, {2000, 1, 2, 12, 0, 0}},
      {noonWord, NUMRT_TYPE_DATE, ops_.Long(-1), NUMRT_TYPE_LONG, {1999, 12, 31, 12, 0, 0}},
      {noonWord, NUMRT_TYPE_DATE, ops_.Double(0.5), NUMRT_TYPE_DOUBLE, {2000, 1, 2, 0, 0, 0}},
      {noonWord, NUMRT_TYPE_DATE, ops_.Single(0.25f), NUMRT_TYPE_SINGLE, {2000, 1, 1, 18, 0, 0}},
      // Currency counts whole units, truncated toward zero.
      {noonWord,
       NUMRT_TYPE_DATE,
       ops_.Currency(15000),
       NUMRT_TYPE_CURRENCY,
       {2000, 1, 2, 12, 0, 0}},
      {noonWord,
       NUMRT_TYPE_DATE,
       ops_.Currency(-15000),
       NUMRT_TYPE_CURRENCY,
       {1999, 12, 31, 12, 0, 0}},
      {noonWord, NUMRT_TYPE_DATE, ops_.Currency(9999), NUMRT_TYPE_CURRENCY, kNoonJan1},
      // The number may stand on the left, and both may be numbers.
      {ops_.Long(2), NUMRT_TYPE_LONG, noonWord, NUMRT_TYPE_DATE, {2000, 1, 3, 12, 0, 0}},
      {ops_.Long(1), NUMRT_TYPE_LONG, ops_.Long(2), NUMRT_TYPE_LONG, {1900, 1, 2, 0, 0, 0}},
      {DateWord(nullptr),
       NUMRT_TYPE_DATE,
       DateWord(nullptr),
       NUMRT_TYPE_DATE,
       {1899, 12, 30, 0, 0, 0}},
      // Across day 0: -1.25 + 0.5 is -0.75, 18:00 on day 0.
      {DateWord(early),
       NUMRT_TYPE_DATE,
       ops_.Double(0.5),
       NUMRT_TYPE_DOUBLE,
       {1899, 12, 30, 18, 0, 0}},
      // A type without a contribution adds 0.
      {noonWord, NUMRT_TYPE_DATE, ops_.Long(5), NUMRT_TYPE_BOOLEAN, kNoonJan1},
      {ops_.Long(5), NUMRT_TYPE_BOOLEAN, ops_.Long(1), NUMRT_TYPE_LONG, {1899, 12, 31, 0, 0, 0}},
      {noonWord, NUMRT_TYPE_DATE, noonWord, NUMRT_TYPE_DATE, {2100, 1, 3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    NumrtHostDate* out = nullptr;
    EXPECT_EQ(
        Add()(inst(), c.left, c.right, TypeWord(c.leftType, c.rightType, NUMRT_TYPE_DATE), &out),
        0);
    EXPECT_EQ(TakeResult(out), c.expected) << c.leftType << " + " << c.rightType;
    EXPECT_EQ(ReferenceHost::RefCount(noon), 1);
    EXPECT_EQ(ReferenceHost::RefCount(early), 1);
  }
  ReleaseDate(noon);
  ReleaseDate(early);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

// Slot 65 holds its own reference to each date operand while reading it and
// gives it back; the previous result in the out location is released and
// replaced by a date carrying one reference.
TEST_F(DateEntries, AddToDateReferences) {
  SpyDate left({2000, 1, 1, 0, 0, 0});
  SpyDate right({1899, 12, 31, 0, 0, 0});  // 1.0
  NumrtHostDate* old = host_.NewDate(kNoonJan1);
  NumrtHostDate* out = old;
  Add()(inst(), DateWord(left.get()), DateWord(right.get()),
        TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_DATE, NUMRT_TYPE_DATE), &out);
  for (SpyDate* spy : {&left, &right}) {
    EXPECT_EQ(spy->refsWhenRead, 2);
    EXPECT_EQ(spy->addRefs, 1);
    EXPECT_EQ(spy->releases, 1);
    EXPECT_EQ(spy->refs, 1);
    EXPECT_EQ(spy->misuse, 0);
  }
  EXPECT_EQ(ReferenceHost::RefCount(old), 0);
  EXPECT_EQ(TakeResult(out), (DateParts{2000, 1, 2, 0, 0, 0}));
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// An out-of-range sum raises 6; the old result is still released and a
// zero date takes its place.
TEST_F(DateEntries, AddToDateOutOfRange) {
  NumrtHostDate* last = host_.NewDate({9999, 12, 31, 0, 0, 0});
  NumrtHostDate* old = host_.NewDate(kNoonJan1);
  NumrtHostDate* out = old;
  Add()(inst(), DateWord(last), ops_.Double(0.5),
        TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DATE), &out);
  EXPECT_EQ(host_.errors, std::vector<int32_t>{NUMRT_ERROR_OVERFLOW});
  EXPECT_EQ(ReferenceHost::RefCount(old), 0);
  EXPECT_EQ(TakeResult(out), (DateParts{0, 0, 0, 0, 0, 0}));
  ReleaseDate(last);
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// ---------------------------------------------------------------------------
// Slot 66
// ---------------------------------------------------------------------------

TEST_F(DateEntries, SubtractDateFromDateWritesADouble) {
  NumrtHostDate* jan2 = host_.NewDate({2000, 1, 2, 0, 0, 0});
  NumrtHostDate* noon = host_.NewDate(kNoonJan1);
  struct Case {
    NumrtHostDate* left;
    NumrtHostDate* right;
    double expected;
  };
  const Case cases[] = {
      {jan2, noon, 0.5},         {noon, jan2, -0.5},      {jan2, nullptr, 36527.0},
      {nullptr, noon, -36526.5}, {nullptr, nullptr, 0.0},
  };
  for (const Case& c : cases) {
    // The location holds a Double of the host's, not a date: it is written
    // over and never released.
    NumrtDateOrDouble out;
    out.bits = 0xFFF8DEADBEEF0001u;
    // The left field of the TypeWord is not read.
    Subtract()(inst(), c.left, DateWord(c.right),
               TypeWord(NUMRT_TYPE_LONG, NUMRT_TYPE_DATE, NUMRT_TYPE_DOUBLE), &out);
    EXPECT_EQ(Bits(out.value), Bits(c.expected));
  }
  EXPECT_EQ(ReferenceHost::RefCount(jan2), 1);
  EXPECT_EQ(ReferenceHost::RefCount(noon), 1);
  ReleaseDate(jan2);
  ReleaseDate(noon);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(DateEntries, SubtractNumberFromDate) {
  NumrtHostDate* noon = host_.NewDate(kNoonJan1);
  struct Case {
    NumrtHostDate* left;
    NumrtOperandWord right;
    uint32_t rightType;
    DateParts expected;
  };
  const Case cases[] = {
      {noon, ops_.Long(1), NUMRT_TYPE_LONG, {1999, 12, 31, 12, 0, 0}},
      {noon, ops_.Double(0.75), NUMRT_TYPE_DOUBLE, {1999, 12, 31, 18, 0, 0}},
      {noon, ops_.Single(-0.5f), NUMRT_TYPE_SINGLE, {2000, 1, 2, 0, 0, 0}},
      {noon, ops_.Currency(15000), NUMRT_TYPE_CURRENCY, {1999, 12, 31, 12, 0, 0}},
      {noon, ops_.Long(9), NUMRT_TYPE_BOOLEAN, kNoonJan1},
      {nullptr, ops_.Long(1), NUMRT_TYPE_LONG, {1899, 12, 29, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    NumrtDateOrDouble out{};
    EXPECT_EQ(Subtract()(inst(), c.left, c.right,
                         TypeWord(NUMRT_TYPE_DATE, c.rightType, NUMRT_TYPE_DATE), &out),
              0);
    EXPECT_EQ(TakeResult(out.date), c.expected) << c.rightType;
  }
  EXPECT_EQ(ReferenceHost::RefCount(noon), 1);
  ReleaseDate(noon);
  EXPECT_EQ(host_.LiveObjects(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(DateEntries, SubtractReferences) {
  SpyDate left({2000, 1, 2, 0, 0, 0});
  SpyDate right(kNoonJan1);
  NumrtDateOrDouble out{};
  Subtract()(inst(), left.get(), DateWord(right.get()),
             TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_DATE, NUMRT_TYPE_DOUBLE), &out);
  EXPECT_EQ(Bits(out.value), Bits(0.5));
  // A number on the right: the previous result is released and replaced.
  NumrtHostDate* old = host_.NewDate(kNoonJan1);
  out.date = old;
  Subtract()(inst(), left.get(), ops_.Long(1),
             TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_LONG, NUMRT_TYPE_DATE), &out);
  EXPECT_EQ(ReferenceHost::RefCount(old), 0);
  EXPECT_EQ(TakeResult(out.date), (DateParts{2000, 1, 1, 0, 0, 0}));
  EXPECT_EQ(left.addRefs, 2);
  EXPECT_EQ(left.releases, 2);
  EXPECT_EQ(left.refsWhenRead, 2);
  EXPECT_EQ(right.addRefs, 1);
  EXPECT_EQ(right.releases, 1);
  EXPECT_EQ(right.refsWhenRead, 2);
  for (SpyDate* spy : {&left, &right}) {
    EXPECT_EQ(spy->refs, 1);
    EXPECT_EQ(spy->misuse, 0);
  }
  EXPECT_EQ(host_.LiveObjects(), 0);
}

TEST_F(DateEntries, SubtractOutOfRange) {
  NumrtHostDate* first = host_.NewDate({100, 1, 1, 0, 0, 0});
  NumrtDateOrDouble out{};
  Subtract()(inst(), first, ops_.Long(1),
             TypeWord(NUMRT_TYPE_DATE, NUMRT_TYPE_LONG, NUMRT_TYPE_DATE), &out);
  EXPECT_EQ(host_.errors, std::vector<int32_t>{NUMRT_ERROR_OVERFLOW});
  EXPECT_EQ(TakeResult(out.date), (DateParts{0, 0, 0, 0, 0, 0}));
  ReleaseDate(first);
  EXPECT_EQ(host_.LiveObjects(), 0);
}

// The out location of slot 66 is one 8-byte variable: a date pointer in its
// first bytes or a Double in all eight.
TEST(DateLayout, SubtractOutLocationIsEightBytes) {
  EXPECT_EQ(sizeof(NumrtDateOrDouble), 8u);
  EXPECT_EQ(offsetof(NumrtDateOrDouble, date), 0u);
  EXPECT_EQ(offsetof(NumrtDateOrDouble, value), 0u);
}

}  // namespace
}  // namespace numrt::testing
