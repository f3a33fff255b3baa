// The published layouts put every method and word at the index the library
// calls: method n is entry n of its table, words count from 0.
#include <gtest/gtest.h>

#include <cstddef>

#include "numrt/numrt.h"

namespace {

constexpr size_t W = sizeof(void*);

static_assert(offsetof(NumrtHostContext, services) == 1 * W);
static_assert(offsetof(NumrtHostContext, raiseError) == 11 * W);
static_assert(offsetof(NumrtHostServicesMethods, CreateObject) == 3 * W);
static_assert(offsetof(NumrtHostServicesMethods, CreateString) == 10 * W);
static_assert(offsetof(NumrtHostServicesMethods, Allocate) == 18 * W);
static_assert(offsetof(NumrtHostServicesMethods, Free) == 22 * W);
static_assert(offsetof(NumrtHostServicesMethods, CreateDate) == 29 * W);
static_assert(offsetof(NumrtHostStringMethods, Release) == 2 * W);
static_assert(offsetof(NumrtHostStringMethods, Length) == 4 * W);
static_assert(offsetof(NumrtHostStringMethods, Delete) == 10 * W);
static_assert(offsetof(NumrtHostStringMethods, Assign) == 12 * W);
static_assert(offsetof(NumrtHostStringMethods, Prepend) == 13 * W);
static_assert(offsetof(NumrtHostStringMethods, Append) == 14 * W);
static_assert(offsetof(NumrtHostStringMethods, Insert) == 15 * W);
static_assert(offsetof(NumrtHostStringMethods, GetChars) == 19 * W);
static_assert(offsetof(NumrtHostStringMethods, Find) == 23 * W);
static_assert(offsetof(NumrtHostStringMethods, SetCharAt) == 33 * W);
static_assert(offsetof(NumrtHostStringMethods, CharAt) == 34 * W);
static_assert(offsetof(NumrtHostStringMethods, Substring) == 36 * W);
static_assert(offsetof(NumrtHostDateMethods, AddRef) == 1 * W);
static_assert(offsetof(NumrtHostDateMethods, Release) == 2 * W);
static_assert(offsetof(NumrtHostDateMethods, GetDate) == 4 * W);
static_assert(offsetof(NumrtHostDateMethods, GetTime) == 6 * W);
static_assert(offsetof(NumrtLocaleServiceMethods, Release) == 2 * W);
static_assert(offsetof(NumrtLocaleServiceMethods, GetLocaleInfo) == 3 * W);
static_assert(offsetof(NumrtLocaleInfoMethods, Release) == 2 * W);
static_assert(offsetof(NumrtLocaleInfoMethods, GetDecimalSeparator) == 7 * W);
static_assert(offsetof(NumrtLocaleInfoMethods, GetThousandsSeparator) == 8 * W);
static_assert(offsetof(NumrtLocaleInfoMethods, GetCurrencyDigits) == 9 * W);
static_assert(offsetof(NumrtLocaleInfoMethods, GetCurrencySymbol) == 10 * W);
static_assert(sizeof(NumrtGuid) == 16);
static_assert(sizeof(NumrtHostArrayHeader) == 12);
static_assert(offsetof(NumrtHostArrayHeader, upperBound) == 0);      // 12 bytes before
static_assert(offsetof(NumrtHostArrayHeader, lowerBound) == 4);      // 8 bytes before
static_assert(offsetof(NumrtHostArrayHeader, dimensionCount) == 8);  // 4 bytes before
static_assert(sizeof(NumrtDateOrDouble) == 8);
static_assert(sizeof(NumrtOperandWord) == sizeof(void*));

TEST(AbiLayout, TypeWordFields) {
  EXPECT_EQ(NUMRT_TYPEWORD(NUMRT_TYPE_LONG, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), 0x00000202u);
  EXPECT_EQ(NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE, NUMRT_TYPE_DOUBLE), 0x00020202u);
  EXPECT_EQ(NUMRT_TYPEWORD_LEFT(0x00030102u), 3u);
  EXPECT_EQ(NUMRT_TYPEWORD_RIGHT(0x00030102u), 1u);
  EXPECT_EQ(NUMRT_TYPEWORD_RESULT(0x00030102u), 2u);
}

TEST(AbiLayout, GuidBytes) {
  const NumrtGuid id = NUMRT_LOCALE_CLASS_ID_INIT;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&id);
  // Data1 little-endian first, then Data2, Data3, then the eight bytes.
  EXPECT_EQ(b[0], 0xD0);
  EXPECT_EQ(b[3], 0x53);
  EXPECT_EQ(b[4], 0x6E);
  EXPECT_EQ(b[8], 0x98);
  EXPECT_EQ(b[15], 0x88);
}

}  // namespace
