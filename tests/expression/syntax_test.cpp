// The expression parser of the numrt command: literal types, precedence,
// and faults reported with their column.
#include <gtest/gtest.h>

#include <bit>

#include "expression/syntax.h"

namespace numrt::expression {
namespace {

// A compact picture of the tree: (op a b), name(args), literals by kind.
std::string Shape(const Node& n) {
  // Recurses over the tree and writes each operator in prefix form with its own parentheses, so
  // two trees that group differently never share a picture and a table row can pin down
  // precedence.
  switch (n.type) {
    case Node::Type::kLiteral:
      // The kind comes first because 3 and 3.0 would otherwise look alike. Values are compared
      // exactly, not as rounded decimals: a Double or Single appears as its hex bits, a Currency
      // as its raw count of ten-thousandths, so 1.5@ gives Currency:15000.
      return std::string(KindName(n.literal.kind)) + ":" + BitsText(n.literal);
    case Node::Type::kDate: return n.date.isNull ? "date:null" : "date:" + DateText(n.date.parts);
    case Node::Type::kArray: {
      std::string s = "[";
      for (const auto& a : n.args) s += " " + Shape(*a);
      return s + " ]";
    }
    case Node::Type::kUnary: return "(neg " + Shape(*n.args[0]) + ")";
    // One node holds a whole run of operators: ops[i] stands between args[i] and args[i + 1], so
    // there is always one more operand than operators.
    case Node::Type::kBinary: {
      // A chain, shown as the tree it stands for.
      if (n.ops[0] == "^") {
        // Powers group from the right, so the fold starts at the last operand and wraps leftwards.
        // For 2 ^ 3 ^ 2, s goes from Long:2 to (^ Long:3 Long:2) to (^ Long:2 (^ Long:3 Long:2)).
        std::string s = Shape(*n.args.back());
        // The decrement sits in the condition because size_t is unsigned: the body sees i from
        // size - 1 down to 0, and a test such as i >= 0 would never end the loop.
        for (size_t i = n.ops.size(); i-- > 0;) s = "(^ " + Shape(*n.args[i]) + " " + s + ")";
        return s;
      }
      // All other operators group from the left. Each step prints its own ops[i], since one chain
      // may mix operators, as in 1 < 2 = True.
      std::string s = Shape(*n.args[0]);
      for (size_t i = 0; i < n.ops.size(); ++i)
        s = "(" + n.ops[i] + " " + s + " " + Shape(*n.args[i + 1]) + ")";
      return s;
    }
    // A bare variable is also a call node, with no arguments, which is why x prints as x().
    case Node::Type::kCall: {
      std::string s = n.name + "(";
      for (size_t i = 0; i < n.args.size(); ++i) s += (i ? " " : "") + Shape(*n.args[i]);
      return s + ")";
    }
    case Node::Type::kAs: {
      std::string s = Shape(*n.args[0]);
      // Conversions written in a row share one node and apply in reading order, the first one
      // innermost: 1 as Long as Text becomes (as (as Long:1 Long) Text).
      for (Kind k : n.asKinds) s = "(as " + s + " " + KindName(k) + ")";
      return s;
    }
  }
  return "?";
}

// The parsed tree is a temporary that lives until the full expression ends, long enough for Shape
// to build its own string. A parse fault leaves here as an exception and fails the calling test.
std::string Parse(const std::string& text) { return Shape(*ParseExpression(text)); }

// Hex digits with a suffix give the stored bits, not a number to convert: &h3A98@ is raw 15000,
// that is 1.5, and &HFFFFFFFF fills all 32 bits of a Long and reads as -1.
TEST(Syntax, LiteralsTakeTheirTypes) {
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"3", "Long:3"},
      {"2147483647", "Long:2147483647"},
      {"2147483648", "Double:0x41E0000000000000"},         // does not fit a Long
      {"-2147483648", "(neg Double:0x41E0000000000000)"},  // a sign is the operator
      {"-&h80000000", "(neg Long:-2147483648)"},           // which overflows when evaluated
      {"0.5", "Double:0x3FE0000000000000"},
      {".5", "Double:0x3FE0000000000000"},
      {"1e3", "Double:0x408F400000000000"},
      {"0.1!", "Single:0x3DCCCCCD"},
      {"7#", "Double:0x401C000000000000"},
      {"1.5@", "Currency:15000"},
      {"-0.0001@", "(neg Currency:1)"},
      {"7&", "Long:7"},
      {"&hFF", "Long:255"},
      {"&HFFFFFFFF", "Long:-1"},
      {"&o17", "Long:15"},
      {"&h3FF0000000000000#", "Double:0x3FF0000000000000"},
      {"-&h3FF0000000000000#", "(neg Double:0x3FF0000000000000)"},
      {"&h7FC00000!", "Single:0x7FC00000"},
      {"&h3A98@", "Currency:15000"},
      {"True", "Boolean:-1"},
      {"false", "Boolean:0"},
      {"#2000-01-01 12:30#", "date:2000-01-01 12:30:00"},
      {"#1899-12-29 06:00:00#", "date:1899-12-29 06:00:00"},
      {"#null#", "date:null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.shape) << c.text;
}

TEST(Syntax, TextLiteralsKeepEscapes) {
  const Value v = ParseLiteral(R"("a""b\t\u00E9\\")");
  EXPECT_EQ(v.kind, Kind::kText);
  EXPECT_EQ(v.text, u"a\"b\t\u00E9\\");
  EXPECT_EQ(ParseLiteral("\"\xC3\xA9\"").text, u"\u00E9");  // UTF-8 input
}

TEST(Syntax, OperatorsFollowTheUsualPrecedence) {
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"1 + 2 * 3", "(+ Long:1 (* Long:2 Long:3))"},
      {"1 - 2 - 3", "(- (- Long:1 Long:2) Long:3)"},
      {"-2 ^ 2", "(neg (^ Long:2 Long:2))"},
      {"2 ^ 3 ^ 2", "(^ Long:2 (^ Long:3 Long:2))"},
      {"2 ^ -1", "(^ Long:2 (neg Long:1))"},
      {"-2 ^ -3 ^ 2", "(neg (^ Long:2 (neg (^ Long:3 Long:2))))"},
      {"1 < 2 = True", "(= (< Long:1 Long:2) Boolean:-1)"},
      {"1 as Long as Text", "(as (as Long:1 Long) Text)"},
      {"7 \\ 2 * 3", "(\\ Long:7 (* Long:2 Long:3))"},
      {"7 mod 4 \\ 2", "(mod Long:7 (\\ Long:4 Long:2))"},
      {"1 + 7 mod 4", "(+ Long:1 (mod Long:7 Long:4))"},
      {"1 + 2 < 4", "(< (+ Long:1 Long:2) Long:4)"},
      {"1 <> 2", "(<> Long:1 Long:2)"},
      {"1 + 2.5 as Single", "(as (+ Long:1 Double:0x4004000000000000) Single)"},
      {"-x", "(neg x())"},
      {"Round(2.5, 0) as Long", "(as Round(Double:0x4004000000000000 Long:0) Long)"},
      {"NPV(0.1, [-100, 60.5])",
       "NPV(Double:0x3FB999999999999A [ (neg Long:100) Double:0x404E400000000000 ])"},
      {"NextRandom()", "NextRandom()"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.shape) << c.text;
}

// Columns start at 1. Input that ends too early is reported one past its last character, an
// unclosed text at its opening quote, and an out-of-range date part at that part's first digit: in
// 1 + #2000-02-30# the day starts at column 14.
TEST(Syntax, FaultsNameTheirColumn) {
  const struct {
    const char* text;
    int column;
    const char* message;
  } cases[] = {
      {"1 +", 4, "expected a value, found end of expression"},
      {"(1 + 2", 7, "expected ')', found end of expression"},
      {"1 $ 2", 3, "unexpected character '$'"},
      {"1 2", 3, "unexpected number"},
      {"\"abc", 1, "text literal without closing quote"},
      {"#2000-13#", 1, "a date literal reads #YYYY-MM-DD[ HH:MM[:SS]]#"},
      {"#2000-1-1 12#", 1, "a date literal reads #YYYY-MM-DD[ HH:MM[:SS]]#"},
      {"#-2000-01-01#", 1, "a date literal reads #YYYY-MM-DD[ HH:MM[:SS]]#"},
      {"1 + #2000-02-30#", 14, "date literal: day 30 is outside 1 to 29 in 2000-02"},
      {"#1900-02-29#", 10, "date literal: day 29 is outside 1 to 28 in 1900-02"},
      {"#2000-13-01# + 0", 7, "date literal: month 13 is outside 1 to 12"},
      {"#2000-01-01 25:99:99#", 13, "date literal: hour 25 is outside 0 to 23"},
      {"#2000-01-01 23:60#", 16, "date literal: minute 60 is outside 0 to 59"},
      {"#2000-01-01 23:59:60#", 19, "date literal: second 60 is outside 0 to 59"},
      {"#99999-01-01#", 2, "date literal: year 99999 is outside 100 to 9999"},
      {"#0099-12-31#", 2, "date literal: year 99 is outside 100 to 9999"},
      {"2 ** 3", 3, "'**' is not an operator: use ^ for a power"},
      {"3 % 2", 3, "'%' is not an operator: use mod for the remainder"},
      {"1 != 2", 3, "'!=' is not an operator: use <> for not equal"},
      // Columns count characters; a character is shown whole, a control
      // character escaped, a stray byte by its value.
      {"1 \xC3\x97 2", 3, "unexpected character '\xC3\x97' (U+00D7)"},
      {"\"\xC3\xA9\" $", 5, "unexpected character '$'"},
      {"\x1B[31m", 1, "unexpected character '\\x1B' (U+001B)"},
      {"1 \xC3", 3, "unexpected character byte 0xC3 (not UTF-8)"},
      {"1.5@@", 5, "unexpected character '@'"},
      {"1.23456@", 1, "a Currency literal needs at most four decimals and must fit the range"},
      {"1e999", 1, "the number is too large for a Double"},
      {"&h100000000", 1, "a Long has at most 32 bits"},
      {"2 as Integer", 6,
       "unknown type 'Integer' (Long, Single, Double, Currency, Boolean, Text, Date)"},
      {"mod 2", 1, "'mod' needs an operand before it"},
      {"12abc", 3, "malformed number"},
  };
  for (const auto& c : cases) {
    try {
      ParseExpression(c.text);
      // Reached only when no fault was thrown; without it, a row that wrongly parses would pass
      // unnoticed.
      ADD_FAILURE() << c.text << " parsed";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(e.column, c.column) << c.text;
      EXPECT_EQ(e.message, c.message) << c.text;
    }
  }
}

// Long chains are loops, not recursion: a sum of 40000 terms parses; only
// nesting and the size of the expression are bounded.
TEST(Syntax, LimitsAreReportedNotCrashedInto) {
  std::string sum = "1";
  for (int i = 0; i < 40000; ++i) sum += "+1";
  const NodePtr n = ParseExpression(sum);
  // The whole sum has to be one flat node. Nested nodes would leave a single operator at the top
  // and make the depth grow with the length.
  EXPECT_EQ(n->ops.size(), 40000u);
  std::string power = "2";
  for (int i = 0; i < 5000; ++i) power += "^1";
  EXPECT_EQ(ParseExpression(power)->ops.size(), 5000u);
  const struct {
    // Owns its characters, unlike the other tables, because these inputs are built at run time.
    // The expected messages spell out the limits as digits, so they must change together with
    // kMaxNesting and kMaxParts.
    std::string text;
    const char* message;
  } cases[] = {
      {std::string(kMaxNesting + 1, '(') + "1" + std::string(kMaxNesting + 1, ')'),
       "the expression is nested more than 200 deep"},
      {std::string(kMaxNesting + 1, '-') + "1", "the expression is nested more than 200 deep"},
      {[] {
         // A flat chain stays clear of the nesting limit, so only the size limit can stop it.
         std::string s = "1";
         for (int i = 0; i < kMaxParts; ++i) s += "*1";
         return s;
       }(),
       "the expression has more than 100000 parts"},
  };
  for (const auto& c : cases) {
    try {
      ParseExpression(c.text);
      ADD_FAILURE() << c.text.substr(0, 40) << " parsed";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

// At the start of a command line, "Let x =" and "x =" assign; anything else
// is an expression (x = 1 later in the line compares).
TEST(Syntax, StatementsAssignAtTheStart) {
  // An empty target marks a plain expression. Only the first = after a leading name assigns, so x
  // = 1 = 1 stores the result of 1 = 1. Let directly followed by = is itself the name being
  // assigned.
  const struct {
    const char* text;
    const char* target;
    const char* shape;
  } cases[] = {
      {"Let x = 1 + 2", "x", "(+ Long:1 Long:2)"},
      {"let Total = 2.5@", "Total", "Currency:25000"},
      {"x = 1 = 1", "x", "(= Long:1 Long:1)"},
      {"Let = 5", "Let", "Long:5"},
      {"1 = x", "", "(= Long:1 x())"},
      {"Sine(x) = 1", "", "(= Sine(x()) Long:1)"},
  };
  for (const auto& c : cases) {
    const Statement s = ParseStatement(c.text);
    EXPECT_EQ(s.target, c.target) << c.text;
    EXPECT_EQ(Shape(*s.expression), c.shape) << c.text;
  }
  // After Let and a name the = is required; there is no fallback to reading the line as an
  // expression.
  EXPECT_THROW(ParseStatement("Let x 1"), ExpressionError);
}

TEST(Values, CurrencyLiteralsAreExact) {
  // Currency is a 64-bit count of ten-thousandths, so the negative end reaches one unit further
  // than the positive. One unit past the top, or a fifth decimal, yields nullopt instead of a
  // clamped or rounded value.
  EXPECT_EQ(ParseCurrencyLiteral("922337203685477.5807"), INT64_MAX);
  EXPECT_EQ(ParseCurrencyLiteral("-922337203685477.5808"), INT64_MIN);
  EXPECT_EQ(ParseCurrencyLiteral("922337203685477.5808"), std::nullopt);
  EXPECT_EQ(ParseCurrencyLiteral("0.00001"), std::nullopt);
  // The magnitude of INT64_MIN does not fit an int64_t, so plain negation before printing would
  // overflow.
  EXPECT_EQ(CurrencyDecimal(INT64_MIN), "-922337203685477.5808");
  // The whole part of -5000 / 10000 is 0 and carries no sign, so the minus has to come from the
  // raw value.
  EXPECT_EQ(CurrencyDecimal(-5000), "-0.5000");
}

}  // namespace
}  // namespace numrt::expression
