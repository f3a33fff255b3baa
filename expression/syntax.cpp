/*
 * Turns a line of text into an expression tree in two passes: the lexer cuts the whole text into
 * tokens, then a recursive-descent parser builds nodes from them. Both passes stop at the first
 * problem by throwing an ExpressionError that carries a column counted in characters, not bytes. A
 * statement's assignment target is taken off the token list before the parser starts behind it.
 * The functions at the end describe or escape characters for messages and map byte offsets to
 * columns.
 */
#include "expression/syntax.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace numrt::expression {
namespace {

enum class Tok { kNumber, kString, kDate, kIdent, kOp, kEnd };

struct Token {
  Tok kind = Tok::kEnd;
  int column = 0;
  std::string text;  // operator, identifier, number text without suffix
  char suffix = 0;   // number: '!', '#', '@', '&' or 0
  int base = 10;     // number: 10, 16 or 8
  std::u16string str;
  DateLiteral date;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters: passing a negative char to the ctype functions is undefined, and bytes of
// UTF-8 text can be negative.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char kDateForm[] = "a date literal reads #YYYY-MM-DD[ HH:MM[:SS]]#";

// Operators of other languages, with what to write instead.
struct Hint {
  const char* written;
  const char* message;
};
constexpr Hint kHints[] = {
    {"**", "'**' is not an operator: use ^ for a power"},
    {"%", "'%' is not an operator: use mod for the remainder"},
    {"!=", "'!=' is not an operator: use <> for not equal"},
    {"==", "'==' is not an operator: use = to compare"},
    {"&&", "'&&' is not an operator: compare with = and <>"},
    {"||", "'||' is not an operator: compare with = and <>"},
};

class Lexer {
 public:
  // The text is held by reference and must outlive the lexer.
  Lexer(const std::string& text, bool checkDates) : s_(text), checkDates_(checkDates) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
      Token t;
      t.column = Column(pos_);
      // Every token list ends with a kEnd token, which the parser relies on to stop.
      if (pos_ >= s_.size()) {
        t.kind = Tok::kEnd;
        out.push_back(t);
        return out;
      }
      // Tested after the end check, so exactly kMaxParts tokens are still accepted.
      if (out.size() >= static_cast<size_t>(kMaxParts)) {
        throw ExpressionError{
            t.column, "the expression has more than " + std::to_string(kMaxParts) + " parts"};
      }
      const char c = s_[pos_];
      // ".5" is a number, while a dot without a digit after it goes to Operator and is refused
      // there.
      if (IsDigit(c) || (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) {
        Number(t);
      } else if (c == '&' && pos_ + 1 < s_.size() &&
                 (s_[pos_ + 1] == 'h' || s_[pos_ + 1] == 'H' || s_[pos_ + 1] == 'o' ||
                  s_[pos_ + 1] == 'O')) {
        Radix(t);
      } else if (c == '"') {
        String(t);
      } else if (c == '#') {
        Date(t);
      } else if (IsIdentStart(c)) {
        size_t start = pos_;
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        t.kind = Tok::kIdent;
        t.text = s_.substr(start, pos_ - start);
      } else {
        Operator(t);
      }
      out.push_back(std::move(t));
    }
  }

 private:
  // The column of a byte offset in characters; offsets mostly grow, so the
  // count goes on from the last one asked for.
  int Column(size_t pos) {
    // An offset before the last one asked for starts the count again from the first character.
    if (pos < columnPos_) {
      columnPos_ = 0;
      column_ = 1;
    }
    while (columnPos_ < pos && columnPos_ < s_.size()) {
      uint32_t cp = 0;
      const size_t length = DecodeUtf8(s_, columnPos_, &cp);
      // A byte that is not valid UTF-8 counts as one character, which also keeps the loop moving.
      columnPos_ += length == 0 ? 1 : length;
      ++column_;
    }
    return column_;
  }
  [[noreturn]] void Fail(size_t pos, std::string message) {
    throw ExpressionError{Column(pos), std::move(message)};
  }

  void Operator(Token& t) {
    // The hints come before the real operators, since "**" would otherwise be read as two '*'
    // tokens and "==" as two '='.
    for (const Hint& h : kHints) {
      if (s_.compare(pos_, std::char_traits<char>::length(h.written), h.written) == 0)
        Fail(pos_, h.message);
    }
    t.kind = Tok::kOp;
    static const char* kTwo[] = {"<>", "<=", ">="};
    for (const char* two : kTwo) {
      // Two-character operators are tried first, so that "<=" is not split into '<' and '='. With
      // one character left the comparison simply fails.
      if (s_.compare(pos_, 2, two) == 0) t.text = two;
    }
    if (t.text.empty()) {
      const char c = s_[pos_];
      if (std::string("+-*/\\^=<>(),[]").find(c) == std::string::npos) {
        size_t length = 0;
        Fail(pos_, "unexpected character " + DescribeCharacter(s_, pos_, &length));
      }
      t.text = std::string(1, c);
    }
    pos_ += t.text.size();
  }
  void Suffix(Token& t) {
    if (pos_ < s_.size() && std::string("!#@&").find(s_[pos_]) != std::string::npos) {
      t.suffix = s_[pos_++];
    }
    // Whatever is glued to a number spoils it: "12ab", "5!3" and the second dot of "1.2.3" all end
    // here.
    if (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == '.'))
      Fail(pos_, "malformed number");
  }
  void Number(Token& t) {
    const size_t start = pos_;
    auto digits = [&] {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    };
    digits();
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      // An 'e' without digits after it, as in "2e+", is handed back. Suffix then finds it right
      // behind the number and reports it as malformed.
      size_t save = pos_++;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ < s_.size() && IsDigit(s_[pos_])) {
        digits();
      } else {
        pos_ = save;
      }
    }
    t.kind = Tok::kNumber;
    t.text = s_.substr(start, pos_ - start);
    Suffix(t);
  }
  void Radix(Token& t) {
    ++pos_;
    const char r = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
    t.base = r == 'h' ? 16 : 8;
    const size_t start = pos_;
    while (pos_ < s_.size() && (t.base == 16 ? std::isxdigit(static_cast<unsigned char>(s_[pos_]))
                                             : (s_[pos_] >= '0' && s_[pos_] <= '7'))) {
      ++pos_;
    }
    // "&o8" fails here because 8 is no octal digit. "&o18" reads the 1 and then fails in Suffix on
    // the 8.
    if (pos_ == start) throw ExpressionError{t.column, "digits expected after &h or &o"};
    t.kind = Tok::kNumber;
    t.text = s_.substr(start, pos_ - start);
    Suffix(t);
  }
  void String(Token& t) {
    ++pos_;
    std::string raw;
    std::u16string out;
    auto flush = [&] {
      out += FromUtf8(raw);
      raw.clear();
    };
    for (;;) {
      if (pos_ >= s_.size()) throw ExpressionError{t.column, "text literal without closing quote"};
      const char c = s_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one quote: "a""b" is a"b.
        if (pos_ < s_.size() && s_[pos_] == '"') {
          raw.push_back('"');
          ++pos_;
          continue;
        }
        break;
      }
      if (c != '\\') {
        raw.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) throw ExpressionError{t.column, "text literal without closing quote"};
      const char e = s_[pos_++];
      switch (e) {
        case 't': raw.push_back('\t'); break;
        case 'n': raw.push_back('\n'); break;
        case 'r': raw.push_back('\r'); break;
        case '0': raw.push_back('\0'); break;
        case '\\': raw.push_back('\\'); break;
        case '"': raw.push_back('"'); break;
        case 'u': {
          bool ok = pos_ + 4 <= s_.size();
          for (size_t k = 0; ok && k < 4; ++k)
            ok = std::isxdigit(static_cast<unsigned char>(s_[pos_ + k])) != 0;
          // pos_ is already past the 'u', so two back is the backslash.
          if (!ok) Fail(pos_ - 2, "\\u needs four hex digits");
          flush();
          out.push_back(
              static_cast<char16_t>(std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16)));
          pos_ += 4;
          break;
        }
        default: {
          size_t length = 0;
          // The escaped character may be several bytes long, so it is decoded from its first byte
          // at pos_ - 1.
          Fail(pos_ - 2, "unknown escape \\ before " + DescribeCharacter(s_, pos_ - 1, &length));
        }
      }
    }
    flush();
    t.kind = Tok::kString;
    t.str = std::move(out);
  }

  // #YYYY-MM-DD[ HH:MM[:SS]]#, every field checked against the calendar:
  // the library reads a component out of range as no date at all.
  void Date(Token& t) {
    const size_t open = pos_;
    const size_t close = s_.find('#', pos_ + 1);
    if (close == std::string::npos)
      throw ExpressionError{t.column, "date literal without closing #"};
    pos_ = close + 1;
    t.kind = Tok::kDate;
    // Matched in any case, but blanks inside the marks are not allowed for.
    if (Lower(s_.substr(open + 1, close - open - 1)) == "null") {
      t.date.isNull = true;
      return;
    }
    size_t at = open + 1;
    struct Field {
      const char* name;
      int32_t* value;
      size_t pos;
    };
    refhost::DateParts& p = t.date.parts;
    Field fields[6] = {{"year", &p.year, 0}, {"month", &p.month, 0},   {"day", &p.day, 0},
                       {"hour", &p.hour, 0}, {"minute", &p.minute, 0}, {"second", &p.second, 0}};
    const auto number = [&](Field& f) {
      f.pos = at;
      int64_t v = 0;
      while (at < close && IsDigit(s_[at])) {
        // Stops accumulating once v has nine digits, so it stays at or below 999999999 and fits an
        // int32_t. Further digits are skipped, and the value is still far outside every calendar
        // range.
        if (v < 100000000) v = v * 10 + (s_[at] - '0');
        ++at;
      }
      // At least one digit is needed, but the number of digits is free: #2024-1-5# has the right
      // form.
      if (at == f.pos) throw ExpressionError{t.column, kDateForm};
      *f.value = static_cast<int32_t>(v);
    };
    const auto expect = [&](char c) {
      if (at >= close || s_[at] != c) throw ExpressionError{t.column, kDateForm};
      ++at;
    };
    number(fields[0]);
    expect('-');
    number(fields[1]);
    expect('-');
    number(fields[2]);
    // The number of fields actually written. The range check below covers only these, so a date
    // without a time is not tested for hours.
    int count = 3;
    if (at < close) {
      if (s_[at] != ' ' && s_[at] != 'T') throw ExpressionError{t.column, kDateForm};
      while (at < close && (s_[at] == ' ' || s_[at] == 'T')) ++at;
      number(fields[3]);
      expect(':');
      number(fields[4]);
      count = 5;
      if (at < close && s_[at] == ':') {
        ++at;
        number(fields[5]);
        count = 6;
      }
      while (at < close && s_[at] == ' ') ++at;
      if (at != close) throw ExpressionError{t.column, kDateForm};
    }
    // Without the calendar check only the form has been verified, and the fields may hold any
    // number.
    if (!checkDates_) return;
    const bool leap = p.year % 4 == 0 && (p.year % 100 != 0 || p.year % 400 == 0);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int32_t low[6] = {100, 1, 1, 0, 0, 0};
    int32_t high[6] = {9999, 12, 31, 23, 59, 59};
    // The guard keeps the table index in range. With a bad month the day limit stays 31, and the
    // loop reports the month before it gets to the day.
    if (p.month >= 1 && p.month <= 12)
      high[2] = kDays[p.month - 1] + (leap && p.month == 2 ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      const int32_t v = *fields[i].value;
      if (v >= low[i] && v <= high[i]) continue;
      std::string message = "date literal: " + std::string(fields[i].name) + " " +
                            std::to_string(v) + " is outside " + std::to_string(low[i]) + " to " +
                            std::to_string(high[i]);
      // Year and month have passed by now, so they fit the buffer. #2023-02-29# gives "day 29 is
      // outside 1 to 28 in 2023-02".
      if (i == 2) {
        char month[16];
        std::snprintf(month, sizeof month, "%04d-%02d", static_cast<int>(p.year),
                      static_cast<int>(p.month));
        message += std::string(" in ") + month;
      }
      Fail(fields[i].pos, message);
    }
  }

  const std::string& s_;
  bool checkDates_;
  size_t pos_ = 0;
  size_t columnPos_ = 0;
  int column_ = 1;
};

Value NumberValue(const Token& t) {
  // Always throws; the Value return type only allows "return fail(...)" in the branches.
  const auto fail = [&](const char* why) -> Value { throw ExpressionError{t.column, why}; };
  // Hex and octal digits give bits rather than a quantity: &h3F800000! is the Single 1, and
  // &h80000000 is the Long -2147483648. With no suffix, or with '&', the result is a Long.
  if (t.base != 10) {
    errno = 0;
    const unsigned long long v = std::strtoull(t.text.c_str(), nullptr, t.base);
    if (errno == ERANGE) return fail("the bit pattern does not fit in 64 bits");
    switch (t.suffix) {
      case '!':
        if (v > 0xFFFFFFFFull) return fail("a Single bit pattern has at most 32 bits");
        return Value::Single(static_cast<uint32_t>(v));
      case '#': return Value::Double(v);
      case '@': return Value::Currency(static_cast<int64_t>(v));
      default:
        if (v > 0xFFFFFFFFull) return fail("a Long has at most 32 bits");
        return Value::Long(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
  }
  const bool integral = t.text.find_first_of(".eE") == std::string::npos;
  switch (t.suffix) {
    case '!': {
      errno = 0;
      const float f = std::strtof(t.text.c_str(), nullptr);
      // ERANGE is also set on underflow, so infinity is tested too: 1e-60! becomes zero instead of
      // an error.
      if (errno == ERANGE && std::isinf(f)) return fail("the number is too large for a Single");
      return Value::SingleOf(f);
    }
    case '@': {
      const auto raw = ParseCurrencyLiteral(t.text);
      if (!raw)
        return fail("a Currency literal needs at most four decimals and must fit the range");
      return Value::Currency(*raw);
    }
    case '&': {
      if (!integral) return fail("a Long literal must be a whole number");
      errno = 0;
      const long long v = std::strtoll(t.text.c_str(), nullptr, 10);
      // The text never has a sign, since '-' is a token of its own, so only the upper limit needs
      // a test.
      if (errno == ERANGE || v > 2147483647LL) return fail("the number does not fit in a Long");
      return Value::Long(static_cast<int32_t>(v));
    }
    default: {
      // A whole number without suffix is a Long if it fits and otherwise falls through to Double:
      // 2147483647 is a Long, 2147483648 a Double. The suffix '#' makes even 1 a Double.
      if (integral && t.suffix == 0) {
        errno = 0;
        const long long v = std::strtoll(t.text.c_str(), nullptr, 10);
        if (errno == 0 && v <= 2147483647LL) return Value::Long(static_cast<int32_t>(v));
      }
      errno = 0;
      const double d = std::strtod(t.text.c_str(), nullptr);
      if (errno == ERANGE && std::isinf(d)) return fail("the number is too large for a Double");
      return Value::DoubleOf(d);
    }
  }
}

// The binary operators by precedence, lowest first; the power operator
// binds tighter than the sign and sits below it (-2^2 is -(2^2)).
const std::vector<std::vector<const char*>>& Levels() {
  // Each group binds looser than the next, so 7 mod 2 * 3 groups as 7 mod (2 * 3).
  static const std::vector<std::vector<const char*>> levels = {
      {"=", "<>", "<", "<=", ">", ">="}, {"+", "-"}, {"mod"}, {"\\"}, {"*", "/"}};
  return levels;
}

// Expression handles 'as', Chain the binary levels, Unary the signs, Power the '^' and Primary the
// values, each calling the next tighter one. Brackets and lists lead from Primary back to
// Expression.
class Parser {
 public:
  Parser(std::vector<Token> tokens, size_t start) : t_(std::move(tokens)), i_(start) {}

  NodePtr Whole() {
    NodePtr n = Expression();
    // Leftover tokens are an error, as in "1 2", where a complete expression ends before the
    // second number.
    if (Peek().kind != Tok::kEnd)
      throw ExpressionError{Peek().column, "unexpected " + Show(Peek())};
    return n;
  }

 private:
  // Needs no bounds check: the list ends with kEnd, and i_ moves on only past a token that has
  // been recognised as something else.
  const Token& Peek() const { return t_[i_]; }
  bool IsOp(const char* op) const { return Peek().kind == Tok::kOp && Peek().text == op; }
  // Words are matched without case and without a copy: this runs for every
  // operator position of every line.
  bool IsWord(const char* w) const {
    // w must be in lower case, as only the token's letters are lowered. Both strings must end
    // together, so "a" does not match "as".
    if (Peek().kind != Tok::kIdent) return false;
    const std::string& t = Peek().text;
    size_t i = 0;
    for (; i < t.size() && w[i] != 0; ++i) {
      if (std::tolower(static_cast<unsigned char>(t[i])) != w[i]) return false;
    }
    return i == t.size() && w[i] == 0;
  }
  static std::string Show(const Token& t) {
    switch (t.kind) {
      case Tok::kEnd: return "end of expression";
      case Tok::kOp: return "'" + t.text + "'";
      case Tok::kIdent: return "'" + t.text + "'";
      case Tok::kString: return "text literal";
      case Tok::kDate: return "date literal";
      case Tok::kNumber: return "number";
    }
    return "token";
  }
  void Expect(const char* op) {
    if (!IsOp(op))
      throw ExpressionError{Peek().column,
                            std::string("expected '") + op + "', found " + Show(Peek())};
    ++i_;
  }
  static NodePtr Make(Node::Type type, int column) {
    auto n = std::make_unique<Node>();
    n->type = type;
    n->column = column;
    return n;
  }

  // Nesting is bounded so that hostile input cannot exhaust the stack.
  struct Depth {
    // Taken in Expression and Unary, which every recursion of unbounded length passes through:
    // brackets, call arguments, arrays and runs of signs. The destructor gives the level back on
    // return, so the limit applies to depth and not to the total number of brackets.
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) {
        throw ExpressionError{p_.Peek().column, "the expression is nested more than " +
                                                    std::to_string(kMaxNesting) + " deep"};
      }
    }
    ~Depth() { --p_.depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    Parser& p_;
  };

  NodePtr Expression() {
    Depth depth(*this);
    NodePtr n = Chain(0);
    if (!IsWord("as")) return n;
    // 'as' binds loosest of all, so in 1 + 2 as Double it applies to the sum. Repeated conversions
    // share one node, with kinds and columns in written order.
    NodePtr a = Make(Node::Type::kAs, Peek().column);
    a->args.push_back(std::move(n));
    while (IsWord("as")) {
      a->asColumns.push_back(Peek().column);
      ++i_;
      if (Peek().kind != Tok::kIdent)
        throw ExpressionError{Peek().column, "a type name must follow 'as'"};
      const auto kind = KindFromName(Peek().text);
      if (!kind) {
        throw ExpressionError{Peek().column,
                              "unknown type '" + Peek().text +
                                  "' (Long, Single, Double, Currency, Boolean, Text, Date)"};
      }
      a->asKinds.push_back(*kind);
      ++i_;
    }
    return a;
  }

  const char* OperatorOf(size_t level) const {
    for (const char* op : Levels()[level]) {
      // Tells word operators from symbols by the first character: the symbols in the table all
      // sort before 'a' in ASCII.
      if (op[0] >= 'a' ? IsWord(op) : IsOp(op)) return op;
    }
    return nullptr;
  }
  // One precedence level: operands of the next level joined in a loop.
  NodePtr Chain(size_t level) {
    if (level == Levels().size()) return Unary();
    NodePtr first = Chain(level + 1);
    const char* op = OperatorOf(level);
    if (op == nullptr) return first;
    // Operators of one level form a single flat node: 10 - 3 - 2 has the operands 10, 3, 2 and two
    // operators. There is thus always one operand more than operators, and a long sum adds no
    // depth to the tree.
    NodePtr n = Make(Node::Type::kBinary, Peek().column);
    n->args.push_back(std::move(first));
    for (; op != nullptr; op = OperatorOf(level)) {
      n->ops.push_back(op);
      n->opColumns.push_back(Peek().column);
      ++i_;
      n->args.push_back(Chain(level + 1));
    }
    return n;
  }
  // A sign is always the negation operator, before a literal too: -&h80000000
  // negates the Long -2147483648 and overflows as the host language does.
  NodePtr Unary() {
    if (!IsOp("-") && !IsOp("+")) return Power();
    Depth depth(*this);
    const std::string op = Peek().text;
    const int column = Peek().column;
    ++i_;
    // Calling itself allows runs of signs such as - -3. When no sign is left it goes to Power, so
    // the sign covers the whole power.
    NodePtr operand = Unary();
    // A plus leaves no node, so +x is the same tree as x.
    if (op == "+") return operand;
    NodePtr n = Make(Node::Type::kUnary, column);
    n->op = "-";
    n->args.push_back(std::move(operand));
    return n;
  }
  // Lets an exponent carry a sign without brackets. The sign then takes in the powers behind it:
  // 2^-3^2 is 2^(-(3^2)), while 2^3^2 stays one flat chain of three operands.
  NodePtr PowerOperand() { return IsOp("-") || IsOp("+") ? Unary() : Primary(); }
  NodePtr Power() {
    NodePtr first = Primary();
    if (!IsOp("^")) return first;
    NodePtr n = Make(Node::Type::kBinary, Peek().column);
    n->args.push_back(std::move(first));
    while (IsOp("^")) {
      n->ops.push_back("^");
      n->opColumns.push_back(Peek().column);
      ++i_;
      n->args.push_back(PowerOperand());
    }
    return n;
  }
  void List(Node& n, const char* close) {
    // Entered with the opening bracket still current. An empty list is accepted, so f() and []
    // have no arguments.
    ++i_;
    if (!IsOp(close)) {
      for (;;) {
        // Items are full expressions, so each may have its own 'as'.
        n.args.push_back(Expression());
        if (IsOp(close)) break;
        if (!IsOp(",")) {
          // An unclosed list: both ways on are named (sqrt(2 wants ')').
          throw ExpressionError{
              Peek().column, std::string("expected ',' or '") + close + "', found " + Show(Peek())};
        }
        ++i_;
      }
    }
    Expect(close);
  }
  NodePtr Primary() {
    // The reference stays valid after i_ moves on, because the token vector does not change during
    // parsing.
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::kNumber: {
        NodePtr n = Make(Node::Type::kLiteral, t.column);
        n->literal = NumberValue(t);
        ++i_;
        return n;
      }
      case Tok::kString: {
        NodePtr n = Make(Node::Type::kLiteral, t.column);
        n->literal = Value::Text(t.str);
        ++i_;
        return n;
      }
      case Tok::kDate: {
        // A date gets its own node type rather than being a literal, and ParseLiteral therefore
        // refuses it.
        NodePtr n = Make(Node::Type::kDate, t.column);
        n->date = t.date;
        ++i_;
        return n;
      }
      case Tok::kIdent: {
        const std::string word = Lower(t.text);
        if (word == "true" || word == "false") {
          NodePtr n = Make(Node::Type::kLiteral, t.column);
          n->literal = Value::Boolean(word == "true");
          ++i_;
          return n;
        }
        // These words are operators, so they cannot be used as names where a value is expected.
        if (word == "mod" || word == "as") {
          throw ExpressionError{t.column, "'" + t.text + "' needs an operand before it"};
        }
        // A bare name and a call make the same kind of node; only parenthesized tells f from f().
        NodePtr n = Make(Node::Type::kCall, t.column);
        n->name = t.text;
        ++i_;
        if (IsOp("(")) {
          n->parenthesized = true;
          List(*n, ")");
        }
        return n;
      }
      case Tok::kOp:
        if (t.text == "(") {
          ++i_;
          // Brackets leave no node of their own. They show only in the shape of the tree: 10 - (3
          // - 2) has an inner binary node where 10 - 3 - 2 is flat.
          NodePtr n = Expression();
          Expect(")");
          return n;
        }
        if (t.text == "[") {
          NodePtr n = Make(Node::Type::kArray, t.column);
          List(*n, "]");
          return n;
        }
        break;
      case Tok::kEnd: break;
    }
    throw ExpressionError{t.column, "expected a value, found " + Show(t)};
  }

  std::vector<Token> t_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

NodePtr ParseExpression(const std::string& text, bool checkDates) {
  Lexer lexer(text, checkDates);
  // The text is lexed to its end before parsing starts, so a bad character late in the line is
  // reported before a syntax error ahead of it.
  Parser parser(lexer.Run(), 0);
  return parser.Whole();
}

Statement ParseStatement(const std::string& text) {
  Lexer lexer(text, true);
  std::vector<Token> tokens = lexer.Run();
  Statement s;
  size_t start = 0;
  // Only a name directly followed by '=' at the start is an assignment. In x = 1 = 2 the second
  // '=' compares, and (x) = 1 is a comparison throughout.
  const auto isAssign = [&](size_t i) {
    return i + 1 < tokens.size() && tokens[i].kind == Tok::kIdent &&
           tokens[i + 1].kind == Tok::kOp && tokens[i + 1].text == "=";
  };
  // "let" is a keyword only when no '=' follows it, so let = 5 assigns to a variable of that name.
  // tokens[1] exists here because the end token follows the identifier at the latest.
  if (tokens[0].kind == Tok::kIdent && Lower(tokens[0].text) == "let" && !isAssign(0)) {
    if (!isAssign(1)) {
      throw ExpressionError{tokens[1].column, "Let wants a name and '=': Let x = 1"};
    }
    start = 1;
  }
  if (isAssign(start)) {
    s.target = tokens[start].text;
    s.targetColumn = tokens[start].column;
    start += 2;
  }
  Parser parser(std::move(tokens), start);
  s.expression = parser.Whole();
  return s;
}

Value ParseLiteral(const std::string& text) {
  NodePtr n = ParseExpression(text, false);
  // A signed number is refused, since "-1" parses to a negation node. "(5)" passes because
  // brackets leave no node.
  if (n->type != Node::Type::kLiteral) throw ExpressionError{1, "a literal value is expected"};
  return n->literal;
}

std::string DescribeCharacter(const std::string& text, size_t pos, size_t* length) {
  uint32_t cp = 0;
  *length = DecodeUtf8(text, pos, &cp);
  char buf[48];
  // An undecodable byte is described alone with length 1, so a caller that steps by *length still
  // advances.
  if (*length == 0) {
    *length = 1;
    std::snprintf(buf, sizeof buf, "byte 0x%02X (not UTF-8)",
                  static_cast<unsigned char>(text[pos]));
    return buf;
  }
  if (cp >= 0x20 && cp < 0x7F) return "'" + text.substr(pos, 1) + "'";
  // Control characters are shown by number instead of being printed: a tab gives '\x09' (U+0009),
  // while é gives 'é' (U+00E9).
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
    std::snprintf(buf, sizeof buf, "'\\x%02X' (U+%04X)", static_cast<unsigned>(cp),
                  static_cast<unsigned>(cp));
    return buf;
  }
  std::snprintf(buf, sizeof buf, " (U+%04X)", static_cast<unsigned>(cp));
  return "'" + text.substr(pos, *length) + "'" + buf;
}

int CharacterColumn(const std::string& text, size_t pos) {
  int column = 1;
  // Counts the characters that start before pos. In "é+" the '+' is at byte 2 and gives column 2.
  for (size_t i = 0; i < pos && i < text.size(); ++column) {
    uint32_t cp = 0;
    const size_t length = DecodeUtf8(text, i, &cp);
    i += length == 0 ? 1 : length;
  }
  return column;
}

std::string EscapeForDisplay(const std::string& text) {
  bool plain = true;
  // Bytes of multi-byte characters fail this test whether char is signed or not, so such text
  // takes the full pass below.
  for (char c : text) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) return text;
  std::vector<int> columns;
  return EscapeForDisplay(text, &columns);
}

// Fills columns with the zero-based display column at which each character starts, plus one last
// entry for the end of the text. For a, tab, b the output is a\x09b and the columns are 0, 1, 5,
// 6, so a one-based character column c is found at columns[c - 1].
std::string EscapeForDisplay(const std::string& text, std::vector<int>* columns) {
  std::string out;
  columns->clear();
  int column = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t length = DecodeUtf8(text, i, &cp);
    columns->push_back(column);
    char buf[8];
    // Undecodable bytes and control characters become four visible characters, hence the step of
    // 4.
    if (length == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      std::snprintf(buf, sizeof buf, "\\x%02X",
                    length == 0 ? static_cast<unsigned char>(text[i]) : cp);
      out += buf;
      column += 4;
      i += length == 0 ? 1 : length;
      continue;
    }
    out.append(text, i, length);
    // Other characters count as one column each, whatever their length in bytes.
    column += 1;
    i += length;
  }
  columns->push_back(column);
  return out;
}

}  // namespace numrt::expression
