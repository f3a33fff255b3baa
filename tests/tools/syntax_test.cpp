// The expression parser of the numrt command: literal types, precedence,
// and faults reported with their column.
#include <gtest/gtest.h>

#include <bit>

#include "cli/syntax.h"

namespace numrt::cli {
namespace {

// A compact picture of the tree: (op a b), name(args), literals by kind.
std::string Shape(const Node& n) {
  // Literals print their kind next to their bits, so a Single and a Double of equal value give
  // different shapes and a wrong literal type cannot hide behind an equal number.
  switch (n.type) {
    case Node::Type::kLiteral:
      return std::string(KindName(n.literal.kind)) + ":" + BitsText(n.literal);
    case Node::Type::kDate:
      return n.date.isNull ? "date:null" : "date:" + DateText(n.date.parts);
    case Node::Type::kArray: {
      std::string s = "[";
      for (const auto& a : n.args) s += " " + Shape(*a);
      return s + " ]";
    }
    case Node::Type::kUnary:
      return "(neg " + Shape(*n.args[0]) + ")";
    case Node::Type::kBinary:
      return "(" + n.op + " " + Shape(*n.args[0]) + " " + Shape(*n.args[1]) + ")";
    // A bare name comes out of the parser as a call without arguments, which is why "-x" is
    // expected as (neg x()).
    case Node::Type::kCall: {
      std::string s = n.name + "(";
      for (size_t i = 0; i < n.args.size(); ++i) s += (i ? " " : "") + Shape(*n.args[i]);
      return s + ")";
    }
    case Node::Type::kAs:
      return "(as " + Shape(*n.args[0]) + " " + KindName(n.asKind) + ")";
  }
  return "?";
}

// ParseExpression reports faults by throwing, so the result is dereferenced without a check; a
// test case that fails to parse ends its test with the exception.
std::string Parse(const std::string& text) { return Shape(*ParseExpression(text)); }

TEST(Syntax, LiteralsTakeTheirTypes) {
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"3", "Long:3"},
      {"2147483647", "Long:2147483647"},
      {"2147483648", "Double:0x41E0000000000000"},  // does not fit a Long
      {"-2147483648", "Long:-2147483648"},          // the sign belongs to the literal
      {"0.5", "Double:0x3FE0000000000000"},
      {".5", "Double:0x3FE0000000000000"},
      {"1e3", "Double:0x408F400000000000"},
      {"0.1!", "Single:0x3DCCCCCD"},
      {"7#", "Double:0x401C000000000000"},
      {"1.5@", "Currency:15000"},
      {"-0.0001@", "Currency:-1"},
      {"7&", "Long:7"},
      {"&hFF", "Long:255"},
      {"&HFFFFFFFF", "Long:-1"},
      {"&o17", "Long:15"},
      {"&h3FF0000000000000#", "Double:0x3FF0000000000000"},
      {"-&h3FF0000000000000#", "Double:0xBFF0000000000000"},
      {"&h7FC00000!", "Single:0x7FC00000"},
      {"&h3A98@", "Currency:15000"},
      {"True", "Boolean:-1"},
      {"false", "Boolean:0"},
      {"#2000-01-01 12:30#", "date:2000-01-01 12:30:00"},
      {"#1899-12-29 06:00:00#", "date:1899-12-29 06:00:00"},
      {"#null#", "date:null"},
  };
  // Comparing bit patterns instead of values makes the edges visible: 2147483647 stays a Long, one
  // more becomes a Double, and a suffix decides the type of digits and radix literals alike, as
  // &h3A98@ gives the raw Currency 15000.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.shape) << c.text;
}

TEST(Syntax, TextLiteralsKeepEscapes) {
  const Value v = ParseLiteral(R"("a""b\t\u00E9\\")");
  EXPECT_EQ(v.kind, Kind::kText);
  EXPECT_EQ(v.text, u"a\"b\t\u00E9\\");
  EXPECT_EQ(ParseLiteral("\"\xC3\xA9\"").text, u"\u00E9");  // UTF-8 input
}

// Each shape shows the grouping by its brackets. From tight to loose the cases order ^, negation,
// *, \, mod, + and comparison, with "as" taking the whole sum before it. Power groups from the
// right, subtraction from the left, and an exponent may carry its own sign.
TEST(Syntax, OperatorsFollowTheUsualPrecedence) {
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"1 + 2 * 3", "(+ Long:1 (* Long:2 Long:3))"},
      {"1 - 2 - 3", "(- (- Long:1 Long:2) Long:3)"},
      {"-2 ^ 2", "(neg (^ Long:2 Long:2))"},
      {"2 ^ 3 ^ 2", "(^ Long:2 (^ Long:3 Long:2))"},
      {"2 ^ -1", "(^ Long:2 Long:-1)"},
      {"7 \\ 2 * 3", "(\\ Long:7 (* Long:2 Long:3))"},
      {"7 mod 4 \\ 2", "(mod Long:7 (\\ Long:4 Long:2))"},
      {"1 + 7 mod 4", "(+ Long:1 (mod Long:7 Long:4))"},
      {"1 + 2 < 4", "(< (+ Long:1 Long:2) Long:4)"},
      {"1 <> 2", "(<> Long:1 Long:2)"},
      {"1 + 2.5 as Single", "(as (+ Long:1 Double:0x4004000000000000) Single)"},
      {"-x", "(neg x())"},
      {"Round(2.5, 0) as Long", "(as Round(Double:0x4004000000000000 Long:0) Long)"},
      {"NPV(0.1, [-100, 60.5])", "NPV(Double:0x3FB999999999999A [ Long:-100 Double:0x404E400000000000 ])"},
      {"NextRandom()", "NextRandom()"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.shape) << c.text;
}

// Columns count from 1. A missing operand is placed one past the last character, so "1 +" with
// three characters gives 4. A literal that is bad as a whole names its first character, as "1e999"
// does, while a stray character names its own place: 3 in "12abc".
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
      {"#2000-13#", 1, "date literal must read #YYYY-MM-DD[ HH:MM[:SS]]#"},
      {"1.5@@", 5, "unexpected character '@'"},
      {"1.23456@", 1, "a Currency literal needs at most four decimals and must fit the range"},
      {"1e999", 1, "the number is too large for a Double"},
      {"&h100000000", 1, "a Long has at most 32 bits"},
      {"2 as Integer", 6, "unknown type 'Integer' (Long, Single, Double, Currency, Boolean, Text, Date)"},
      {"mod 2", 1, "'mod' needs an operand before it"},
      {"12abc", 3, "malformed number"},
  };
  for (const auto& c : cases) {
    try {
      ParseExpression(c.text);
      // Reached when nothing was thrown, so a text that wrongly parses fails the test instead of
      // passing unnoticed.
      ADD_FAILURE() << c.text << " parsed";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(e.column, c.column) << c.text;
      EXPECT_EQ(e.message, c.message) << c.text;
    }
  }
}

// A Currency is a 64-bit count of ten-thousandths, and its negative side reaches one step further.
// The digits 922337203685477.5808 must therefore be refused without a sign and accepted with one.
// 0.00001 needs a fifth decimal and gives no value rather than a rounded one.
TEST(Values, CurrencyLiteralsAreExact) {
  EXPECT_EQ(ParseCurrencyLiteral("922337203685477.5807"), INT64_MAX);
  EXPECT_EQ(ParseCurrencyLiteral("-922337203685477.5808"), INT64_MIN);
  EXPECT_EQ(ParseCurrencyLiteral("922337203685477.5808"), std::nullopt);
  EXPECT_EQ(ParseCurrencyLiteral("0.00001"), std::nullopt);
  // INT64_MIN has no positive counterpart in 64 bits, so it checks the sign handling; -5000 checks
  // that the sign survives when the whole part is 0.
  EXPECT_EQ(CurrencyDecimal(INT64_MIN), "-922337203685477.5808");
  EXPECT_EQ(CurrencyDecimal(-5000), "-0.5000");
}

}  // namespace
}  // namespace numrt::cli
