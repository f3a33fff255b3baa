// Every binary32 bit pattern through the Single paths of ConvertWide,
// ConvertNarrow, Round and NumberToText, called through the table.  Each
// routine's range is cut into 16 shards (one test each, so ctest runs them
// in parallel); a shard checks that no call misuses a host object, leaks
// one or raises an unexpected error, and writes a hash of its results to
// $NUMRT_EXHAUSTIVE_OUTPUT (a directory; default beside the test).  When
// $NUMRT_EXHAUSTIVE_REFERENCE names the directory of another target's run,
// the hashes must match.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/slot_test.h"

namespace numrt::testing {
namespace {

constexpr int kShards = 16;
constexpr uint64_t kPerShard = (uint64_t{1} << 32) / kShards;

enum class Routine {
  kConvertToDouble,
  kConvertToCurrency,
  kConvertToLong,
  kConvertToSingle,
  kRoundToDouble,
  kRoundToCurrency2,
  kRoundToLong,
  kRoundToSingle3,
  kNumberToText,
};

const char* Name(Routine r) {
  switch (r) {
    case Routine::kConvertToDouble: return "ConvertToDouble";
    case Routine::kConvertToCurrency: return "ConvertToCurrency";
    case Routine::kConvertToLong: return "ConvertToLong";
    case Routine::kConvertToSingle: return "ConvertToSingle";
    case Routine::kRoundToDouble: return "RoundToDouble";
    case Routine::kRoundToCurrency2: return "RoundToCurrency2";
    case Routine::kRoundToLong: return "RoundToLong";
    case Routine::kRoundToSingle3: return "RoundToSingle3";
    case Routine::kNumberToText: return "NumberToText";
  }
  return "?";
}

// A hash of the results: one step a value, a multiply by an odd constant and
// a rotation, both one to one, so that any one result changed changes the
// hash (a step a byte took most of the sweep's time).  NaN results enter as
// one token: their sign and payload are left open by IEEE-754 and differ
// between targets.
struct Hasher {
  uint64_t h = 0xCBF29CE484222325u;
  void Word(uint64_t v) { h = std::rotl((h ^ v) * 0x9E3779B97F4A7C15u, 31); }
  void Single(uint32_t bits) { Word((bits & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : bits); }
  void Double(uint64_t bits) {
    Word((bits & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u ? 0x7FF8000000000000u : bits);
  }
};

std::string Setting(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : fallback;
}

class Exhaustive : public SlotTest,
                   public ::testing::WithParamInterface<std::tuple<Routine, int>> {};

TEST_P(Exhaustive, EverySinglePattern) {
  const auto [routine, shard] = GetParam();
  const uint64_t first = static_cast<uint64_t>(shard) * kPerShard;
  Hasher hash;
  int64_t errors = 0;
  const int32_t baseline = host_.LiveObjects(refhost::ObjectKind::kString);
  auto convertWide = Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE);
  auto convertNarrow = Slot<NumrtUnaryNarrowFn>(NUMRT_SLOT_CONVERT_NARROW);
  auto roundWide = Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE);
  auto roundNarrow = Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW);
  auto toText = Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
  NumrtLibInstance* self = inst();

  for (uint64_t n = first; n < first + kPerShard; ++n) {
    const uint32_t bits = static_cast<uint32_t>(n);
    const NumrtOperandWord word = bits;
    uint64_t out = 0;
    switch (routine) {
      case Routine::kConvertToDouble:
        convertWide(self, word, NUMRT_TYPEWORD(1, 0, 2), &out);
        hash.Double(out);
        break;
      case Routine::kConvertToCurrency:
        convertWide(self, word, NUMRT_TYPEWORD(1, 0, 3), &out);
        hash.Word(out);
        break;
      case Routine::kConvertToLong:
        hash.Word(static_cast<uint32_t>(convertNarrow(self, word, NUMRT_TYPEWORD(1, 0, 0))));
        break;
      case Routine::kConvertToSingle:
        hash.Single(static_cast<uint32_t>(convertNarrow(self, word, NUMRT_TYPEWORD(1, 0, 1))));
        break;
      case Routine::kRoundToDouble:
        roundWide(self, word, 0, NUMRT_TYPEWORD(1, 0, 2), &out);
        hash.Double(out);
        break;
      case Routine::kRoundToCurrency2:
        roundWide(self, word, 2, NUMRT_TYPEWORD(1, 0, 3), &out);
        hash.Word(out);
        break;
      case Routine::kRoundToLong:
        hash.Word(static_cast<uint32_t>(roundNarrow(self, word, 0, NUMRT_TYPEWORD(1, 0, 0))));
        break;
      case Routine::kRoundToSingle3:
        hash.Single(static_cast<uint32_t>(roundNarrow(self, word, 3, NUMRT_TYPEWORD(1, 0, 1))));
        break;
      case Routine::kNumberToText: {
        NumrtHostString* text = nullptr;
        toText(self, word, NUMRT_TYPEWORD(1, 0, (n >> 3) & 1), &text);
        if (text == nullptr && n == first && host_.errors.size() == 1 && host_.errors[0] == 5) {
          GTEST_SKIP() << Name(routine) << " is not built yet";
        }
        ASSERT_NE(text, nullptr) << std::hex << bits;
        const std::u16string t = ReferenceHost::Text(text);
        for (char16_t c : t) hash.Word(c);
        hash.Word(0);
        ASSERT_EQ(ReferenceHost::RefCount(text), 1) << std::hex << bits;
        text->methods->Release(text);
        if ((n & 0xFFF) == 0) host_.Collect();
        break;
      }
    }
    if (!host_.errors.empty()) {
      if (n == first && host_.errors.size() == 1 && host_.errors[0] == 5) {
        GTEST_SKIP() << Name(routine) << " is not built yet";
      }
      for (int32_t e : host_.errors) {
        hash.Word(static_cast<uint32_t>(e));
        // NumberToText raises 6 for infinities and NaNs; nothing else raises.
        ASSERT_TRUE(routine == Routine::kNumberToText && e == 6 &&
                    (bits & 0x7F800000u) == 0x7F800000u)
            << Name(routine) << " of " << std::hex << bits << " raised " << std::dec << e;
      }
      errors += static_cast<int64_t>(host_.errors.size());
      host_.ClearErrors();
    }
    ASSERT_TRUE(host_.faults.empty()) << host_.faults.front();
  }
  EXPECT_EQ(host_.LiveObjects(refhost::ObjectKind::kString), baseline);

  char line[64];
  std::snprintf(line, sizeof line, "%016" PRIx64, hash.h);
  std::printf("%s shard %d: hash %s, %" PRId64 " errors\n", Name(routine), shard, line, errors);
  const std::string file = std::string(Name(routine)) + "." + std::to_string(shard);
  const std::string dir = Setting("NUMRT_EXHAUSTIVE_OUTPUT", NUMRT_EXHAUSTIVE_OUTPUT_DEFAULT);
  std::ofstream(dir + "/" + file) << line << "\n";
  const std::string reference = Setting("NUMRT_EXHAUSTIVE_REFERENCE", "");
  if (!reference.empty()) {
    std::ifstream in(reference + "/" + file);
    std::string expected;
    ASSERT_TRUE(in >> expected) << "no reference hash " << reference << "/" << file;
    EXPECT_EQ(line, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Single, Exhaustive,
    ::testing::Combine(::testing::Values(Routine::kConvertToDouble, Routine::kConvertToCurrency,
                                         Routine::kConvertToLong, Routine::kConvertToSingle,
                                         Routine::kRoundToDouble, Routine::kRoundToCurrency2,
                                         Routine::kRoundToLong, Routine::kRoundToSingle3,
                                         Routine::kNumberToText),
                       ::testing::Range(0, kShards)),
    [](const ::testing::TestParamInfo<std::tuple<Routine, int>>& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" +
             std::to_string(std::get<1>(info.param));
    });

}  // namespace
}  // namespace numrt::testing
