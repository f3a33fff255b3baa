// The command's evaluator as a host: the TypeWords it passes, one instance
// across a session, and hostile expressions that must neither crash nor
// leave host objects alive.
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <sstream>

#include "expression/evaluator.h"
#include "expression/host_clock.h"
#include "expression/syntax.h"

namespace numrt::expression {
namespace {

using refhost::ObjectKind;

class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(library_.Load(NUMRT_EXPRESSION_LIBRARY_PATH, "", &message)) << message;
    session_ = std::make_unique<Session>(library_, host_);
    ASSERT_TRUE(session_->ok());
  }
  void TearDown() override {
    session_.reset();
    EXPECT_TRUE(host_.faults.empty()) << host_.faults.front();
    EXPECT_EQ(host_.LiveBlocks(), 0);
  }
  // The slot calls an expression makes, as --explain shows them.
  std::string Explain(const std::string& text) {
    std::ostringstream trace;
    session_->explain = &trace;
    {
      Evaluator e(*session_);
      e.Evaluate(*ParseExpression(text));
    }
    session_->explain = nullptr;
    return trace.str();
  }
  Value Run(const std::string& text) {
    Evaluator e(*session_);
    return e.Evaluate(*ParseExpression(text));
  }
  int32_t LiveTextsAndDates() {
    host_.Collect();
    return host_.LiveObjects(ObjectKind::kString) + host_.LiveObjects(ObjectKind::kDate);
  }

  Library library_;
  refhost::ReferenceHost host_;
  std::unique_ptr<Session> session_;
};

// Each operator call carries the operand types and the wanted result type;
// the slot width follows the result type.
TEST_F(EvaluatorTest, OperatorsPassTheTypesInTheTypeWord) {
  const struct {
    const char* text;
    const char* call;
  } cases[] = {
      {"3 + 0.5", "slot 1 AddWide(Long 3, Double 0x3FE0000000000000 (0.5)) typeword 0x00000202"},
      {"1 + 0.5!", "slot 1 AddWide(Long 1, Single 0x3F000000 (0.5)) typeword 0x00000102"},
      {"1 + 0.5! as Single",
       "slot 2 AddNarrow(Long 1, Single 0x3F000000 (0.5)) typeword 0x00000101"},
      {"0.5! * 2@",
       "slot 5 MultiplyWide(Single 0x3F000000 (0.5), Currency raw 20000 (2.0000)) typeword "
       "0x00010302"},
      {"2@ - 1", "slot 3 SubtractWide(Currency raw 20000 (2.0000), Long 1) typeword 0x00030003"},
      {"1! / 4!",
       "slot 8 DivideNarrow(Single 0x3F800000 (1), Single 0x40800000 (4)) typeword 0x00010101"},
      {"1 / 4", "slot 7 DivideWide(Long 1, Long 4) typeword 0x00000002"},
      {"7.5 \\ 2",
       "slot 10 IntDivideNarrow(Double 0x401E000000000000 (7.5), Long 2) typeword 0x00020000"},
      {"7 mod 2.5@",
       "slot 12 ModuloNarrow(Long 7, Currency raw 25000 (2.5000)) typeword 0x00000300"},
      {"2 ^ 3", "slot 13 PowerWide(Long 2, Long 3) typeword 0x00000002"},
      {"0.1! = 0.1",
       "slot 15 Equal(Single 0x3DCCCCCD (0.100000001), Double 0x3FB999999999999A "
       "(0.10000000000000001)) typeword 0x00010206"},
      {"-(0.5!)", "slot 34 NegateNarrow(Single 0x3F000000 (0.5)) typeword 0x00010001"},
      {"Sign(-2)", "slot 36 SignNarrow(Long -2) typeword 0x00000000"},
      {"Round(2.5@, 1) as Double",
       "slot 58 RoundWide(Currency raw 25000 (2.5000), digits 1) typeword 0x00030002"},
      {"Sine(1) as Single", "slot 38 SineNarrow(Long 1) typeword 0x00000001"},
      {"#2000-01-01# + 1",
       "slot 65 AddToDate(Date 2000-01-01 00:00:00, Long 1) typeword 0x00070007"},
      {"#2000-01-02# - #2000-01-01#",
       "slot 66 SubtractFromDate(Date 2000-01-02 00:00:00, Date 2000-01-01 00:00:00) typeword "
       "0x00070702"},
      {"TextToNumber(\"2\") as Long", "slot 24 TextToNumberNarrow(Text \"2\") typeword 0x00000000"},
      {"NumberToText(True)", "slot 25 NumberToText(Boolean True) typeword 0x00060000"},
      {"NumberToText(1.5@, 1)",
       "slot 25 NumberToText(Currency raw 15000 (1.5000)) typeword 0x00030001"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Explain(c.text).find(c.call), std::string::npos) << c.text << "\n" << Explain(c.text);
  }
}

// Every slot but Destroy (called when the session ends) is reachable from
// an expression.
TEST_F(EvaluatorTest, EverySlotIsReachableByName) {
  const char* expressions[NUMRT_SLOT_COUNT] = {
      nullptr,
      "1 + 0.5",
      "1 + 0.5 as Long",
      "1 - 0.5",
      "1 - 0.5 as Single",
      "1 * 0.5",
      "1 * 0.5 as Long",
      "1 / 2",
      "1 / 2 as Long",
      "7 \\ 2 as Double",
      "7 \\ 2",
      "7 mod 2 as Double",
      "7 mod 2",
      "2 ^ 0.5",
      "2 ^ 0.5 as Single",
      "1 = 0.5",
      "1 <> 0.5",
      "1 < 0.5",
      "1 <= 0.5",
      "1 > 0.5",
      "1 >= 0.5",
      "Double(2.5!)",
      "Long(2.5)",
      "TextToNumber(\"1\")",
      "TextToNumber(\"1\") as Long",
      "NumberToText(1.5)",
      "BooleanToNumber(True)",
      "BooleanToNumber(True) as Single",
      "DateToNumber(#2000-01-01#)",
      "DateToNumber(#2000-01-01#) as Long",
      "NumberToDate(1)",
      "Absolute(-0.5)",
      "Absolute(-0.5!)",
      "Negate(0.5)",
      "Negate(0.5!)",
      "Sign(-0.5) as Double",
      "Sign(-0.5)",
      "Sine(1)",
      "Sine(1) as Single",
      "Cosine(1)",
      "Cosine(1) as Single",
      "Tangent(1)",
      "Tangent(1) as Single",
      "ArcTangent(1)",
      "ArcTangent(1) as Single",
      "NaturalLog(2)",
      "NaturalLog(2) as Single",
      "Exponential(1)",
      "Exponential(1) as Single",
      "SquareRoot(2)",
      "SquareRoot(2) as Single",
      "NextRandom()",
      "SeedRandomFromClock()",
      "SeedRandom(1)",
      "Truncate(2.5)",
      "Truncate(2.5!)",
      "Floor(2.5)",
      "Floor(2.5) as Long",
      "Round(2.5)",
      "Round(2.5) as Long",
      "RenderCurrency(1)",
      "RenderPercent(1)",
      "NumberToBoolean(0.5)",
      "RenderNumber(1)",
      "TextIsNumber(\"1\")",
      "#2000-01-01# + 1",
      "#2000-01-01# - 1",
      "DoubleDecliningBalance(1000, 100, 5, 1)",
      "FutureValue(0.1, 2, -1)",
      "InterestPayment(0.1, 1, 2, 100)",
      "InternalRateOfReturn([-100, 60, 60])",
      "ModifiedInternalRateOfReturn([-100, 60, 60], 0.1, 0.1)",
      "PeriodCount(0.1, -10, 100)",
      "NetPresentValue(0.1, [1, 2])",
      "Payment(0.1, 2, 100)",
      "PrincipalPayment(0.1, 1, 2, 100)",
      "PresentValue(0.1, 2, -10)",
      "RatePerPeriod(2, -60, 100)",
      "StraightLineDepreciation(1000, 100, 5)",
      "SumOfYearsDepreciation(1000, 100, 5, 1)",
      "IsDigitOfBase(\"7\", 8)",
  };
  for (int slot = 1; slot < NUMRT_SLOT_COUNT; ++slot) {
    const std::string trace = Explain(expressions[slot]);
    EXPECT_EQ(trace.rfind("slot " + std::to_string(slot) + " ", 0) == 0 ||
                  trace.find("\nslot " + std::to_string(slot) + " ") != std::string::npos,
              true)
        << "slot " << slot << ": " << expressions[slot] << "\n"
        << trace;
  }
  EXPECT_TRUE(host_.errors.empty());
}

// Long with Long goes through the library too: the narrow slot with the
// TypeWord 0, and the library's overflow error.
TEST_F(EvaluatorTest, LongWithLongGoesThroughTheLibrary) {
  EXPECT_EQ(Explain("2 + 3"), "slot 2 AddNarrow(Long 2, Long 3) typeword 0x00000000 -> Long 5\n");
  EXPECT_EQ(Run("2 * -3").i32, -6);
  EXPECT_EQ(Run("2 < 3").i32, -1);
  try {
    Run("65536 * 65536");
    ADD_FAILURE() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 6);
  }
}

// A session keeps one instance, so the generator goes on from call to call.
TEST_F(EvaluatorTest, OneInstanceServesTheSession) {
  Run("SeedRandom(1)");
  EXPECT_EQ(Run("NextRandom()").bits32, 0x37034E00u);
  EXPECT_EQ(Run("NextRandom()").bits32, 0x3E06B1D8u);
}

// Runtime errors stop the evaluation with the first error and its column.
TEST_F(EvaluatorTest, RuntimeErrorsCarryTheirColumn) {
  try {
    Run("1 + 1 / 0");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(e.column, 7);
    EXPECT_EQ(e.context, "slot 7 DivideWide");
  }
}

// A count where the operation takes a Long must round to one: the host
// raises the overflow instead of letting the conversion saturate (and a
// rendering of ten billion decimals run out of memory).
TEST_F(EvaluatorTest, CountsOutsideTheLongRangeOverflow) {
  const struct {
    const char* text;
    bool overflows;
  } cases[] = {
      {"RenderNumber(1.5, 1e10)", true},
      {"RenderNumber(1.5, 2147483647.5)", true},  // rounds to even, past the top
      {"Round(1, -2147483648.5)", false},         // rounds to even, the bottom
      {"Round(1, -2147483648.6)", true},
      {"Round(1, 214748.3648@ * 10000)", true},
      {"Round(1, 214748.3647@ * 10000)", false},
      {"SeedRandom(1e300)", true},
      {"NumberToText(1, 0.0 / 0.0)", false},  // 0/0 raises 5 first; the run stops there
      {"Payment(0.1, 2, 100, 0, 3e9)", true},
  };
  for (const auto& c : cases) {
    try {
      Run(c.text);
      EXPECT_FALSE(c.overflows) << c.text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number == 6, c.overflows) << c.text << ": error " << e.number;
    }
  }
}

// Long(x), Single(x) and Currency(x) are the host language's conversions:
// a number out of the type's range raises an overflow at the call's column
// before any slot is called.  "x as Type" and Convert(x) as Type reach the
// conversion slots as they are, which saturate.
TEST_F(EvaluatorTest, ConversionsOutOfRangeOverflow) {
  const struct {
    const char* text;
    const char* shown;  // nullptr: error 6 at column 5
  } cases[] = {
      {"1 + Long(1e300)", nullptr},
      {"1 + Long(-1e300)", nullptr},
      {"1 + Long(&h7FF8000000000000#)", nullptr},  // a NaN fits no Long
      {"1 + Long(2147483647.5)", nullptr},         // halves go to even: past the top
      {"0 + Long(-2147483648.5)", "-2147483648"},  // ... and the bottom
      {"1 + Long(2147483646.5!)", nullptr},        // the Single nearest is 2^31
      {"1 + Long(922337203685477.5807@)", nullptr},
      {"0 + Long(214748.3647@ * 10000)", "2147483647"},
      {"1 + Currency(1e300)", nullptr},
      {"1 + Currency(9.3e14)", nullptr},
      {"1 + Currency(1e18!)", nullptr},
      {"0 + Currency(-922337203685477.5)", "-922337203685477.4783"},  // the Double's own value
      {"1 + Single(1e300)", nullptr},
      {"1 + Single(-1e39)", nullptr},
      {"1 + Single(&h47EFFFFFF0000000#)", nullptr},  // halfway above the largest Single
      {"0 + Single(&h47EFFFFFEFFFFFFF#)", "3.40282346638529E+38"},  // just below: the largest
      {"0 + Single(922337203685477.5807@)", "922337180385281"},
      {"0 + Convert(1e300) as Long", "2147483647"},
      {"0 + (1e300 as Long)", "2147483647"},
      {"0 + Convert(1e300) as Currency", "922337203685477.5807"},
  };
  for (const auto& c : cases) {
    const LineResult r = EvaluateLine(*session_, c.text, LineOptions{});
    if (c.shown == nullptr) {
      EXPECT_EQ(r.status, LineResult::Status::kRuntimeError) << c.text << ": " << r.shown;
      EXPECT_EQ(r.error, 6) << c.text;
      EXPECT_EQ(r.column, 5) << c.text;
      EXPECT_NE(r.message.find("the host's conversion"), std::string::npos) << r.message;
    } else {
      EXPECT_EQ(r.shown, c.shown) << c.text << ": " << r.message;
    }
  }
  EXPECT_EQ(LiveTextsAndDates(), 0);
}

// A name followed by "(" is an operation, any other name a variable: the
// short names of the finance functions are free for variables, the
// grammar's words and the type names are not.
TEST_F(EvaluatorTest, NamesAreVariablesUnlessCalled) {
  const struct {
    const char* line;
    const char* shown;  // "" for an assignment
  } session[] = {
      {"Let rate = 0.05", ""},
      {"rate * 2", "0.1"},
      {"pv = 1000", ""},
      {"Round(fv(rate, 10, 0, -pv), 2)", "1628.89"},
      {"nper = 12", ""},
      {"Round(rate(nper, -100, 1000) * 100, 4)", "2.9229"},
      {"pi", "3.14159265358979"},
      {"Let pi = 3", ""},
      {"pi + 1", "4"},
      {"rnd < 1", "True"},  // an operation without arguments needs no list
  };
  for (const auto& c : session) {
    const LineResult r = EvaluateLine(*session_, c.line, LineOptions{});
    EXPECT_EQ(r.shown, c.shown) << c.line << ": " << r.message;
  }
  const struct {
    const char* line;
    int column;
    const char* message;
  } faults[] = {
      {"Let as = 1", 5, "'as' is a name of the language and cannot be assigned"},
      {"Currency = 1", 1, "'Currency' is a name of the language and cannot be assigned"},
      {"True = 1", 1, "'True' is a name of the language and cannot be assigned"},
      {"sqrt + 1", 1, "'sqrt' is an operation: SquareRoot(x)"},
      {"1 + rate(1)", 5,
       "rate takes 3 to 6 arguments, not 1: RatePerPeriod(nper, pmt, pv[, fv[, "
       "type[, estimate]]])"},
      {"pv(1)", 1, "pv takes 3 to 5 arguments, not 1: PresentValue(rate, nper, pmt[, fv[, type]])"},
      {"x(1)", 1, "unknown operation 'x' (numrt --help lists the operations)"},
      {"pi(1)", 1, "'pi' is a variable: only an operation takes an argument list"},
      {"log10(100)", 1, "unknown operation 'log10' (write ln(x) / ln(10))"},
      {"Date(\"2024-12-25\")", 1, "a Text cannot become a Date; write a date as #2024-12-25#"},
      {"sqrt(2", 7, "expected ',' or ')', found end of expression"},
      {"[1, 2", 6, "expected ',' or ']', found end of expression"},
      {"2 ^ 1024", 3, "error 6: overflow in slot 25 NumberToText"},
  };
  for (const auto& c : faults) {
    const LineResult r = EvaluateLine(*session_, c.line, LineOptions{});
    EXPECT_EQ(r.column, c.column) << c.line;
    EXPECT_EQ(r.message, c.message) << c.line;
  }
  EXPECT_EQ(LiveTextsAndDates(), 0);
}

// now() and today() read the host's clock (a fixed one here, then the
// machine's) and give a date in whole seconds; today() at midnight.
TEST_F(EvaluatorTest, NowAndTodayComeFromTheHostsClock) {
  session_->clock = [] { return refhost::DateParts{2026, 12, 28, 13, 5, 9}; };
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"now()", "2026-12-28 13:05:09"},       {"today()", "2026-12-28 00:00:00"},
      {"today() + 7", "2027-01-04 00:00:00"}, {"Round((now() - today()) * 24, 4)", "13.0858"},
      {"now", "2026-12-28 13:05:09"},
  };
  for (const auto& c : cases) {
    const LineResult r = EvaluateLine(*session_, c.line, LineOptions{});
    EXPECT_EQ(r.shown, c.shown) << c.line << ": " << r.message;
  }
  session_->clock = nullptr;
  const refhost::DateParts before = LocalNow();
  const LineResult r = EvaluateLine(*session_, "now()", LineOptions{});
  const refhost::DateParts after = LocalNow();
  EXPECT_TRUE(r.shown == DateText(before) || r.shown == DateText(after)) << r.shown;
  EXPECT_EQ(LiveTextsAndDates(), 0);
}

// Ctrl-C sets the session's interrupt flag: the line stops at its next
// slot call, gives back every host object, and the session goes on.
TEST_F(EvaluatorTest, AnInterruptStopsTheLineAndKeepsTheSession) {
  ASSERT_EQ(EvaluateLine(*session_, "Let day = #2000-01-01#", LineOptions{}).status,
            LineResult::Status::kNothing);
  volatile std::sig_atomic_t flag = 1;
  session_->interrupt = &flag;
  const LineResult stopped =
      EvaluateLine(*session_, "day + RenderNumber(1 / 3, 10) + 1", LineOptions{});
  EXPECT_EQ(stopped.status, LineResult::Status::kInterrupted);
  EXPECT_EQ(LiveTextsAndDates(), 0);
  flag = 0;
  EXPECT_EQ(EvaluateLine(*session_, "day + 1", LineOptions{}).shown, "2000-01-02 00:00:00");
  session_->interrupt = nullptr;
}

// The command's entry for one line: values with their bits and type,
// assignments that keep the type, ans, and errors with their column.
TEST_F(EvaluatorTest, LinesShowBitsOfEveryTypeAndKeepVariables) {
  LineOptions bits;
  bits.bits = true;
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"-1", "0xFFFFFFFF"},
      {"True", "0xFFFFFFFF"},
      {"1.5@", "0x0000000000003A98"},
      {"0.1!", "0x3DCCCCCD"},
      {"0.5", "0x3FE0000000000000"},
      {"\"ab\"", "0x0061 0x0062"},
      {"#2000-01-01#", "2000-01-01 00:00:00"},  // a host object: shown as it is
  };
  for (const auto& c : cases) {
    const LineResult r = EvaluateLine(*session_, c.line, bits);
    EXPECT_EQ(r.status, LineResult::Status::kValue) << c.line << ": " << r.message;
    EXPECT_EQ(r.shown, c.shown) << c.line;
  }
  LineOptions typed;
  typed.type = true;
  const struct {
    const char* line;
    const char* shown;
  } session[] = {
      {"Let price = 2.5@", ""},
      {"price * 2", "5 as Currency"},
      {"ans + 1", "6 as Currency"},
      {"day = #2000-02-28#", ""},
      {"DAY + 1", "2000-02-29 00:00:00 as Date"},
      {"x = 1", ""},
      {"x = 2", ""},
      {"x = 2", ""},                          // an assignment at the start of the line
      {"Boolean(x = 2)", "True as Boolean"},  // a comparison anywhere else
  };
  for (const auto& c : session) {
    const LineResult r = EvaluateLine(*session_, c.line, typed);
    EXPECT_EQ(r.shown, c.shown) << c.line << ": " << r.message;
    EXPECT_TRUE(r.status == LineResult::Status::kValue || r.status == LineResult::Status::kNothing)
        << c.line;
  }
  const struct {
    const char* line;
    int column;
    const char* message;
  } faults[] = {
      {"Long = 1", 1, "'Long' is a name of the language and cannot be assigned"},
      {"ans = 1", 1, "'ans' is a name of the language and cannot be assigned"},
      {"prise + 1", 1, "unknown variable 'prise' (did you mean price?)"},
      {"Sinus(1)", 1, "unknown operation 'Sinus' (did you mean Sine?)"},
      {"Foo(1)", 1, "unknown operation 'Foo' (numrt --help lists the operations)"},
      {"1 + 1 / 0", 7, "error 11: division by zero in slot 7 DivideWide"},
  };
  for (const auto& c : faults) {
    const LineResult r = EvaluateLine(*session_, c.line, typed);
    EXPECT_EQ(r.column, c.column) << c.line;
    EXPECT_EQ(r.message, c.message) << c.line;
  }
  EXPECT_EQ(LiveTextsAndDates(), 0);
}

// Long chains evaluate in a loop: a sum of 40000 terms is one value.
TEST_F(EvaluatorTest, LongChainsEvaluate) {
  std::string sum = "0";
  for (int i = 0; i < 40000; ++i) sum += i % 2 ? "-1" : "+2";
  EXPECT_EQ(Run(sum).i32, 40000 / 2 * 1);
  std::string power = "1";
  for (int i = 0; i < 3000; ++i) power += "^1";
  EXPECT_EQ(Run(power).kind, Kind::kDouble);
}

// Random token soup: every outcome is a value, an expression fault or a
// runtime error, never a crash, and no text or date outlives its line.
TEST_F(EvaluatorTest, HostileExpressionsNeitherCrashNorLeak) {
  const char* vocabulary[] = {
      "1",
      "-2147483648",
      "2.5",
      "0.1!",
      "1.5@",
      "&hFF",
      "&h7FF0000000000000#",
      "&h80000000@",
      "1e308",
      "\"12.5\"",
      "\"\"",
      "\"x\"",
      "#2000-01-01#",
      "#null#",
      "#0100-01-01#",
      "True",
      "[1, -2, 3]",
      "[]",
      "+",
      "-",
      "*",
      "/",
      "\\",
      "mod",
      "^",
      "=",
      "<>",
      "<",
      ">=",
      "(",
      ")",
      ",",
      "as Long",
      "as Text",
      "as Date",
      "as Currency",
      "as Single",
      "Round(",
      "TextToNumber(",
      "NumberToText(",
      "RenderCurrency(",
      "RenderPercent(",
      "Sine(",
      "SquareRoot(",
      "Floor(",
      "Truncate(",
      "Abs(",
      "Date(",
      "Text(",
      "Currency(",
      "Long(",
      "Boolean(",
      "NPV(0.1,",
      "IRR(",
      "MIRR(",
      "Payment(",
      "RatePerPeriod(",
      "DDB(",
      "AddToDate(",
      "SubtractFromDate(",
      "IsDigitOfBase(",
      "NextRandom()",
      "SeedRandom(",
      "TextIsNumber(",
      "DateToNumber(",
      "NumberToDate(",
      "Frob(",
      "]",
      "[",
      "#",
      "\"",
  };
  const size_t n = sizeof vocabulary / sizeof vocabulary[0];
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(state >> 33);
  };
  const int32_t baseline = LiveTextsAndDates();
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    const size_t length = 1 + next() % 9;
    for (size_t k = 0; k < length; ++k) text += std::string(vocabulary[next() % n]) + " ";
    session_->stopAtErrors = (i % 2) == 0;
    try {
      Evaluator e(*session_);
      const Value v = e.Evaluate(*ParseExpression(text));
      e.Render(v);
    } catch (const ExpressionError&) {
    } catch (const RuntimeError&) {
    }
    session_->stopAtErrors = true;
    ASSERT_EQ(LiveTextsAndDates(), baseline) << text;
    ASSERT_TRUE(host_.faults.empty()) << text << ": " << host_.faults.front();
  }
}

}  // namespace
}  // namespace numrt::expression
