// The expression language of the numrt command: tokens, the syntax tree and
// the parser.  Positions are 1-based columns of the expression text, counted
// in characters (a UTF-8 sequence is one column).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expression/value.h"

namespace numrt::expression {

// A fault in the expression or in its use, with the column it concerns.
struct ExpressionError {
  int column;
  std::string message;
};

// The parser's limits: no input of any size may exhaust the stack or the
// memory.  Nesting counts parentheses, brackets, call arguments and signs.
inline constexpr int kMaxNesting = 200;
inline constexpr int kMaxParts = 100000;  // tokens of one expression

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct DateLiteral {
  bool isNull = false;
  refhost::DateParts parts;
};

struct Node {
  enum class Type { kLiteral, kDate, kArray, kUnary, kBinary, kCall, kAs };
  Type type = Type::kLiteral;
  int column = 0;
  Value literal;     // kLiteral (numbers, Booleans, texts)
  DateLiteral date;  // kDate
  std::string op;    // kUnary: "-"
  // kBinary: a chain of operators of one precedence level, args.size() ==
  // ops.size() + 1.  The power chain ("^") groups from the right, every
  // other from the left; a chain keeps long sums off the stack.
  std::vector<std::string> ops;
  std::vector<int> opColumns;
  std::string name;            // kCall: the name as written
  bool parenthesized = false;  // kCall: written with an argument list
  std::vector<Kind> asKinds;   // kAs: the wanted types, innermost first
  std::vector<int> asColumns;
  std::vector<NodePtr> args;  // operands, call arguments, array elements
};

// One line of the command: an expression, or an assignment to a variable
// ("Let x = 1", "x = 1").
struct Statement {
  std::string target;  // empty: no assignment
  int targetColumn = 0;
  NodePtr expression;
};

// Parses one expression; throws ExpressionError.  Date literals are checked
// against the calendar unless checkDates is false (vector files pass any
// components on, to record what the library does with them).
NodePtr ParseExpression(const std::string& text, bool checkDates = true);

// Parses a line that may assign; throws ExpressionError.
Statement ParseStatement(const std::string& text);

// Parses a numeric or text literal alone (used by vector files); throws.
Value ParseLiteral(const std::string& text);

// The character at byte offset pos for a message: 'x', '×' (U+00D7),
// '\x1B' (U+001B), or byte 0xC3 for a byte that starts no UTF-8 character.
// *length receives the bytes it takes.
std::string DescribeCharacter(const std::string& text, size_t pos, size_t* length);

// The column, in characters, of a byte offset.
int CharacterColumn(const std::string& text, size_t pos);

// The text with control characters and malformed UTF-8 escaped (\x1B,
// \xC3), and for each character of the text the display column where it
// starts (one entry more, for the end).
std::string EscapeForDisplay(const std::string& text, std::vector<int>* columns);
std::string EscapeForDisplay(const std::string& text);

}  // namespace numrt::expression
