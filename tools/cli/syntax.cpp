/*
 * Turns the text of an expression into a tree of nodes. The Lexer first cuts the whole text into
 * tokens, then the Parser walks them by recursive descent, with one method for each level of
 * precedence. From loosest to tightest these are: as, comparisons, + and -, mod, \, * and /,
 * signs, and ^. Number literals become typed values during parsing. Faults are thrown as
 * ExpressionError with a column counted in bytes from 1.
 */
#include "cli/syntax.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace numrt::cli {
namespace {

enum class Tok { kNumber, kString, kDate, kIdent, kOp, kEnd };

// The kind decides which fields count: text for operators, names and numbers, suffix and base for
// numbers only, str for text literals and date for dates.
struct Token {
  Tok kind = Tok::kEnd;
  int column = 0;
  std::string text;  // operator, identifier, number text without suffix
  char suffix = 0;   // number: '!', '#', '@', '&' or 0
  int base = 10;     // number: 10, 16 or 8
  std::u16string str;
  DateLiteral date;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Keywords and the null date are compared in lower case, so "MOD" and "Mod" are the same word.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Keeps a reference to the text, not a copy, so the text must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  // The list always ends with a kEnd token, which the parser needs to stop. Its column is one past
  // the end of the text, trailing blanks included.
  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      Token t;
      t.column = static_cast<int>(pos_) + 1;
      if (pos_ >= s_.size()) {
        t.kind = Tok::kEnd;
        out.push_back(t);
        return out;
      }
      const char c = s_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c)) ||
          (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
        Number(t);
      } else if (c == '&' && pos_ + 1 < s_.size() &&
                 (s_[pos_ + 1] == 'h' || s_[pos_ + 1] == 'H' || s_[pos_ + 1] == 'o' ||
                  s_[pos_ + 1] == 'O')) {
        // An & counts as a prefix only before h or o. As a suffix it is taken together with its
        // number, so one standing elsewhere reaches the operator branch and is refused.
        Radix(t);
      } else if (c == '"') {
        String(t);
      } else if (c == '#') {
        // A # that closes a number, as in 1.5#, has been consumed by Suffix, so one met here opens
        // a date.
        Date(t);
      } else if (IsIdentStart(c)) {
        size_t start = pos_;
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        t.kind = Tok::kIdent;
        t.text = s_.substr(start, pos_ - start);
      } else {
        t.kind = Tok::kOp;
        static const char* kTwo[] = {"<>", "<=", ">="};
        // The two-character operators are tried first; otherwise "<=" would become "<" and "=". At
        // the end of the text compare sees a shorter piece, which does not match.
        for (const char* two : kTwo) {
          if (s_.compare(pos_, 2, two) == 0) t.text = two;
        }
        if (t.text.empty()) {
          if (std::string("+-*/\\^=<>(),[]").find(c) == std::string::npos) {
            throw ExpressionError{t.column, std::string("unexpected character '") + c + "'"};
          }
          t.text = std::string(1, c);
        }
        pos_ += t.text.size();
      }
      out.push_back(std::move(t));
    }
  }

 private:
  void Suffix(Token& t) {
    if (pos_ < s_.size() && std::string("!#@&").find(s_[pos_]) != std::string::npos) {
      t.suffix = s_[pos_++];
    }
    // Whatever is glued to a number is an error and not a new token: "12abc", "1.2.3" and "12#5"
    // all fail here.
    if (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == '.')) {
      throw ExpressionError{static_cast<int>(pos_) + 1, "malformed number"};
    }
  }
  // Digits may be missing on one side of the point, as in "5." and ".5"; Run has checked that
  // there is at least one digit.
  void Number(Token& t) {
    const size_t start = pos_;
    auto digits = [&] {
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    };
    digits();
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      size_t save = pos_++;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        digits();
      } else {
        // Without digits the e is not an exponent. The position goes back to it, and Suffix then
        // reports it: "1e+" is a malformed number at the e.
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
    // Reading stops at the first character that is no digit of the base. For "&o18" that is the 8,
    // which Suffix then refuses.
    while (pos_ < s_.size() && (t.base == 16 ? std::isxdigit(static_cast<unsigned char>(s_[pos_]))
                                             : (s_[pos_] >= '0' && s_[pos_] <= '7'))) {
      ++pos_;
    }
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
        // A doubled quote inside the literal stands for one quote; a single one ends it.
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
          if (pos_ + 4 > s_.size()) throw ExpressionError{static_cast<int>(pos_), "\\u needs four hex digits"};
          const std::string hex = s_.substr(pos_, 4);
          for (char h : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(h))) {
              throw ExpressionError{static_cast<int>(pos_), "\\u needs four hex digits"};
            }
          }
          // The bytes gathered so far must be converted first, or the escaped unit would land
          // before the text preceding it.
          flush();
          out.push_back(static_cast<char16_t>(std::strtoul(hex.c_str(), nullptr, 16)));
          pos_ += 4;
          break;
        }
        default:
          throw ExpressionError{static_cast<int>(pos_) - 1, std::string("unknown escape \\") + e};
      }
    }
    flush();
    t.kind = Tok::kString;
    t.str = std::move(out);
  }
  void Date(Token& t) {
    const size_t close = s_.find('#', pos_ + 1);
    if (close == std::string::npos) throw ExpressionError{t.column, "date literal without closing #"};
    const std::string body = s_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    t.kind = Tok::kDate;
    if (Lower(body) == "null") {
      t.date.isNull = true;
      return;
    }
    refhost::DateParts p;
    int n = 0;
    char extra = 0;
    // %n stores how many characters were read and is not counted in the result, so a complete date
    // gives 3 and n points at what follows the day.
    const int got = std::sscanf(body.c_str(), "%d-%d-%d%n", &p.year, &p.month, &p.day, &n);
    if (got != 3) throw ExpressionError{t.column, "date literal must read #YYYY-MM-DD[ HH:MM[:SS]]#"};
    const char* rest = body.c_str() + n;
    while (*rest == ' ' || *rest == 'T') ++rest;
    // With nothing after the day, the time fields keep the defaults of DateParts.
    if (*rest != 0) {
      int m = 0;
      const int g = std::sscanf(rest, "%d:%d%n", &p.hour, &p.minute, &m);
      if (g != 2) throw ExpressionError{t.column, "date literal must read #YYYY-MM-DD[ HH:MM[:SS]]#"};
      rest += m;
      if (*rest == ':') {
        int k = 0;
        if (std::sscanf(rest + 1, "%d%n", &p.second, &k) != 1) {
          throw ExpressionError{t.column, "date literal must read #YYYY-MM-DD[ HH:MM[:SS]]#"};
        }
        // The 1 is for the colon, which the scan of the seconds started behind.
        rest += 1 + k;
      }
      // The blank in the format skips white space, so blanks before the closing # are accepted and
      // any other character is an error.
      if (std::sscanf(rest, " %c", &extra) == 1) {
        throw ExpressionError{t.column, "date literal must read #YYYY-MM-DD[ HH:MM[:SS]]#"};
      }
    }
    t.date.parts = p;
  }

  const std::string& s_;
  size_t pos_ = 0;
};

// The suffix chooses the type. Without one, a whole number within the Long range becomes a Long
// and everything else in base 10 a Double.
Value NumberValue(const Token& t) {
  // The lambda never returns; its declared result type only lets callers write "return fail(...)".
  const auto fail = [&](const char* why) -> Value { throw ExpressionError{t.column, why}; };
  if (t.base != 10) {
    errno = 0;
    const unsigned long long v = std::strtoull(t.text.c_str(), nullptr, t.base);
    if (errno == ERANGE) return fail("the bit pattern does not fit in 64 bits");
    // Digits in base 16 or 8 are the bits of the value, not its amount: &h3F800000! is the Single
    // 1.0, while &h3F800000 is a Long.
    switch (t.suffix) {
      case '!':
        if (v > 0xFFFFFFFFull) return fail("a Single bit pattern has at most 32 bits");
        return Value::Single(static_cast<uint32_t>(v));
      case '#':
        return Value::Double(v);
      case '@':
        return Value::Currency(static_cast<int64_t>(v));
      default:
        if (v > 0xFFFFFFFFull) return fail("a Long has at most 32 bits");
        // The top bit becomes the sign, so &hFFFFFFFF is the Long -1.
        return Value::Long(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
  }
  // An exponent makes a number fractional here even if its value is whole: 1e3 becomes a Double,
  // and 1e3& is refused.
  const bool integral = t.text.find_first_of(".eE") == std::string::npos;
  switch (t.suffix) {
    case '!': {
      errno = 0;
      const float f = std::strtof(t.text.c_str(), nullptr);
      // ERANGE is also set when a number is too small. Testing for infinity refuses only the large
      // ones and lets tiny ones become zero or a denormal.
      if (errno == ERANGE && std::isinf(f)) return fail("the number is too large for a Single");
      return Value::SingleOf(f);
    }
    case '@': {
      const auto raw = ParseCurrencyLiteral(t.text);
      if (!raw) return fail("a Currency literal needs at most four decimals and must fit the range");
      return Value::Currency(*raw);
    }
    case '&': {
      if (!integral) return fail("a Long literal must be a whole number");
      errno = 0;
      const long long v = std::strtoll(t.text.c_str(), nullptr, 10);
      if (errno == ERANGE || v > 2147483647LL || v < -2147483648LL) return fail("the number does not fit in a Long");
      return Value::Long(static_cast<int32_t>(v));
    }
    default: {
      if (integral && t.suffix == 0) {
        errno = 0;
        const long long v = std::strtoll(t.text.c_str(), nullptr, 10);
        // 2147483647 is still a Long; 2147483648 fails the test and goes on to become a Double,
        // without an error.
        if (errno == 0 && v <= 2147483647LL && v >= -2147483648LL) return Value::Long(static_cast<int32_t>(v));
      }
      errno = 0;
      const double d = std::strtod(t.text.c_str(), nullptr);
      if (errno == ERANGE && std::isinf(d)) return fail("the number is too large for a Double");
      return Value::DoubleOf(d);
    }
  }
}

// The index moves on only from a token that is not kEnd, so Peek needs no bounds check.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  NodePtr Whole() {
    NodePtr n = Expression();
    // Without this test "1 2" would be accepted as 1.
    if (Peek().kind != Tok::kEnd) throw ExpressionError{Peek().column, "unexpected " + Show(Peek())};
    return n;
  }

 private:
  const Token& Peek() const { return t_[i_]; }
  bool IsOp(const char* op) const { return Peek().kind == Tok::kOp && Peek().text == op; }
  // The word passed in must be lower case, as only the token is lowered.
  bool IsWord(const char* w) const {
    return Peek().kind == Tok::kIdent && Lower(Peek().text) == w;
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
    if (!IsOp(op)) throw ExpressionError{Peek().column, std::string("expected '") + op + "', found " + Show(Peek())};
    ++i_;
  }
  NodePtr Make(Node::Type type, int column) {
    auto n = std::make_unique<Node>();
    n->type = type;
    n->column = column;
    return n;
  }
  NodePtr Binary(const std::string& op, int column, NodePtr l, NodePtr r) {
    NodePtr n = Make(Node::Type::kBinary, column);
    n->op = op;
    n->args.push_back(std::move(l));
    n->args.push_back(std::move(r));
    return n;
  }

  // Nesting is bounded so that hostile input cannot exhaust the stack.
  struct Depth {
    // If this throws, the destructor does not run and the count stays raised; that has no effect,
    // as ParseExpression gives up the parser together with the exception.
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) throw ExpressionError{p_.Peek().column, "the expression is nested too deeply"};
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };
  // Each pair of parentheses takes two levels, one in Expression and one in Unary. A number in 99
  // pairs reaches exactly 200; one more pair is refused.
  static constexpr int kMaxDepth = 200;

  // As binds loosest, so "1 + 2 as Double" converts the sum. Several conversions apply from left
  // to right, each wrapping the tree built before it.
  NodePtr Expression() {
    Depth depth(*this);
    NodePtr n = Comparison();
    while (IsWord("as")) {
      const int column = Peek().column;
      ++i_;
      if (Peek().kind != Tok::kIdent) throw ExpressionError{Peek().column, "a type name must follow 'as'"};
      const auto kind = KindFromName(Peek().text);
      if (!kind) {
        throw ExpressionError{Peek().column, "unknown type '" + Peek().text +
                                                 "' (Long, Single, Double, Currency, Boolean, Text, Date)"};
      }
      ++i_;
      NodePtr a = Make(Node::Type::kAs, column);
      a->asKind = *kind;
      a->args.push_back(std::move(n));
      n = std::move(a);
    }
    return n;
  }
  // Comparisons group to the left: 1 < 2 < 3 compares the result of 1 < 2 with 3.
  NodePtr Comparison() {
    NodePtr n = Additive();
    for (;;) {
      static const char* kOps[] = {"=", "<>", "<", "<=", ">", ">="};
      const char* found = nullptr;
      for (const char* op : kOps) {
        if (IsOp(op)) found = op;
      }
      if (found == nullptr) return n;
      const int column = Peek().column;
      ++i_;
      n = Binary(found, column, std::move(n), Additive());
    }
  }
  // The loop makes the tree lean left, so 7 - 2 - 1 is (7 - 2) - 1. Modulus, IntegerDivision and
  // Multiplicative work the same way.
  NodePtr Additive() {
    NodePtr n = Modulus();
    while (IsOp("+") || IsOp("-")) {
      const std::string op = Peek().text;
      const int column = Peek().column;
      ++i_;
      n = Binary(op, column, std::move(n), Modulus());
    }
    return n;
  }
  NodePtr Modulus() {
    NodePtr n = IntegerDivision();
    while (IsWord("mod")) {
      const int column = Peek().column;
      ++i_;
      n = Binary("mod", column, std::move(n), IntegerDivision());
    }
    return n;
  }
  NodePtr IntegerDivision() {
    NodePtr n = Multiplicative();
    while (IsOp("\\")) {
      const int column = Peek().column;
      ++i_;
      n = Binary("\\", column, std::move(n), Multiplicative());
    }
    return n;
  }
  NodePtr Multiplicative() {
    NodePtr n = Unary();
    while (IsOp("*") || IsOp("/")) {
      const std::string op = Peek().text;
      const int column = Peek().column;
      ++i_;
      n = Binary(op, column, std::move(n), Unary());
    }
    return n;
  }
  NodePtr Unary() {
    Depth depth(*this);
    if (IsOp("-") || IsOp("+")) {
      const std::string op = Peek().text;
      const int column = Peek().column;
      ++i_;
      // A sign directly before a number literal belongs to the literal, so
      // -2147483648 is a Long and -0.5 a Double constant, unless a power
      // follows (-2^2 is -(2^2)).
      if (Peek().kind == Tok::kNumber && !(t_[i_ + 1].kind == Tok::kOp && t_[i_ + 1].text == "^")) {
        // A copy, because the sign is put into its text and the token list must stay as it is.
        Token t = Peek();
        ++i_;
        if (op == "-") t.text = "-" + t.text;
        NodePtr n = Make(Node::Type::kLiteral, column);
        n->literal = SignedNumber(t, op == "-");
        return n;
      }
      NodePtr operand = Unary();
      // A plus sign leaves no node in the tree, so +x is the same as x.
      if (op == "+") return operand;
      NodePtr n = Make(Node::Type::kUnary, column);
      n->op = "-";
      n->args.push_back(std::move(operand));
      return n;
    }
    return Power();
  }
  static Value SignedNumber(Token t, bool negative) {
    if (t.base != 10) {
      // A sign before a bit pattern negates the value the pattern denotes.
      t.text = t.text.substr(negative ? 1 : 0);
      // The minus that Unary put in front is gone by now, so the width checks in NumberValue see
      // the bare pattern.
      Value v = NumberValue(t);
      if (!negative) return v;
      switch (v.kind) {
        // Unsigned subtraction wraps where a signed one would overflow: -&h80000000 stays
        // -2147483648. Currency is negated the same way, while Single and Double only flip their
        // sign bit, so a zero becomes a negative zero.
        case Kind::kLong: v.i32 = static_cast<int32_t>(0u - static_cast<uint32_t>(v.i32)); break;
        case Kind::kSingle: v.bits32 ^= 0x80000000u; break;
        case Kind::kDouble: v.bits64 ^= 0x8000000000000000ull; break;
        case Kind::kCurrency: v.bits64 = 0 - v.bits64; break;
        default: break;
      }
      return v;
    }
    return NumberValue(t);
  }
  NodePtr Power() {
    NodePtr n = Primary();
    if (IsOp("^")) {
      const int column = Peek().column;
      ++i_;
      // The right operand goes through Unary, which allows 2^-1 and makes powers group to the
      // right: 2^3^2 is 2^(3^2).
      n = Binary("^", column, std::move(n), Unary());
    }
    return n;
  }
  NodePtr Primary() {
    // The reference stays valid while the index moves on, because the token list is not changed
    // during parsing.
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
        // These two words are reserved and cannot serve as names of calls.
        if (word == "mod" || word == "as") {
          throw ExpressionError{t.column, "'" + t.text + "' needs an operand before it"};
        }
        NodePtr n = Make(Node::Type::kCall, t.column);
        n->name = t.text;
        ++i_;
        // The parentheses are optional: a bare name gives the same node as the name with (), a
        // call without arguments.
        if (IsOp("(")) {
          ++i_;
          if (!IsOp(")")) {
            for (;;) {
              // After a comma another argument must follow, so "f(1,)" fails in Primary at the
              // closing parenthesis.
              n->args.push_back(Expression());
              if (IsOp(")")) break;
              Expect(",");
            }
          }
          Expect(")");
        }
        return n;
      }
      case Tok::kOp:
        if (t.text == "(") {
          ++i_;
          // Parentheses only group and leave no node, so "(5)" parses to a plain literal.
          NodePtr n = Expression();
          Expect(")");
          return n;
        }
        if (t.text == "[") {
          NodePtr n = Make(Node::Type::kArray, t.column);
          ++i_;
          if (!IsOp("]")) {
            for (;;) {
              n->args.push_back(Expression());
              if (IsOp("]")) break;
              Expect(",");
            }
          }
          Expect("]");
          return n;
        }
        break;
      case Tok::kEnd:
        break;
    }
    throw ExpressionError{t.column, "expected a value, found " + Show(t)};
  }

  std::vector<Token> t_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

// The whole text is cut into tokens before parsing starts, so a bad token near the end is reported
// ahead of a grammar fault before it.
NodePtr ParseExpression(const std::string& text) {
  Lexer lexer(text);
  Parser parser(lexer.Run());
  return parser.Whole();
}

Value ParseLiteral(const std::string& text) {
  NodePtr n = ParseExpression(text);
  // Signed numbers such as -5 pass, since Unary folds the sign into the literal. Dates have a node
  // type of their own and are refused, as are calls, arrays and operations.
  if (n->type != Node::Type::kLiteral) throw ExpressionError{1, "a literal value is expected"};
  return n->literal;
}

}  // namespace numrt::cli
