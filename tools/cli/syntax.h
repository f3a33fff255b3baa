// The expression language of the numrt command: tokens, the syntax tree and
// the parser.  Positions are 1-based columns of the expression text.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/value.h"

namespace numrt::cli {

// A fault in the expression or in its use, with the column it concerns.
struct ExpressionError {
  int column;
  std::string message;
};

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
  Value literal;            // kLiteral (numbers, Booleans, texts)
  DateLiteral date;         // kDate
  std::string op;           // kUnary/kBinary: "+", "-", "*", "/", "\\", "mod", "^", "=", ...
  std::string name;         // kCall: the name as written
  Kind asKind = Kind::kEmpty;  // kAs: the wanted type
  std::vector<NodePtr> args;   // operands, call arguments, array elements
};

// Parses one expression; throws ExpressionError.
NodePtr ParseExpression(const std::string& text);

// Parses a numeric or text literal alone (used by vector files); throws.
Value ParseLiteral(const std::string& text);

}  // namespace numrt::cli
