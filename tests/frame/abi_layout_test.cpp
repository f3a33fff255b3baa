// The published layouts put every method and word at the index the library
// calls: method n is entry n of its table, words count from 0.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The identifier's integers lie in the machine's own order: on a
// little-endian machine (the device's order, see numrt.h) the bytes are D0 18 0E 53 6E F5
// 1E 4C; on a big-endian one the host stores Data1, Data2 and Data3 in its
// own order, so the fields are compared there.  The eight bytes of Data4
// stand as written on every machine.
TEST(AbiLayout, GuidBytes) {
  static_assert(sizeof(NumrtGuid) == 16);
  const NumrtGuid id = NUMRT_LOCALE_CLASS_ID_INIT;
  unsigned char b[16];
  std::memcpy(b, &id, sizeof b);
  if constexpr (std::endian::native == std::endian::little) {
    const unsigned char integers[8] = {0xD0, 0x18, 0x0E, 0x53, 0x6E, 0xF5, 0x1E, 0x4C};
    EXPECT_EQ(std::memcmp(b, integers, sizeof integers), 0);
  } else {
    uint32_t data1;
    uint16_t data2, data3;
    std::memcpy(&data1, b, 4);
    std::memcpy(&data2, b + 4, 2);
    std::memcpy(&data3, b + 6, 2);
    EXPECT_EQ(data1, 0x530E18D0u);
    EXPECT_EQ(data2, 0xF56Eu);
    EXPECT_EQ(data3, 0x4C1Eu);
  }
  const unsigned char data4[8] = {0x98, 0xB6, 0xB2, 0x18, 0x34, 0x5F, 0x94, 0x88};
  EXPECT_EQ(std::memcmp(b + 8, data4, sizeof data4), 0);
}

}  // namespace
