/*
 * Runs vector files against a session: each line pairs an expression with the result it should
 * give, and whatever differs becomes a text. CheckFile reads the lines, hands directives to
 * ApplyDirective and the rest to CheckLine, which parses the expectation, evaluates the expression
 * and compares value, reported errors, live host objects and host faults. An empty string means
 * the line holds. The session and its host are shared by the whole file, so a locale or failure
 * switch set by a directive stays in force for the lines below it until another directive changes
 * it.
 */
#include "cli/vectors.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace numrt::cli {
namespace {

using refhost::ObjectKind;
using refhost::ReferenceHost;

// Blanks inside the text stay. The casts matter because isspace is undefined for a negative char,
// which bytes of UTF-8 text can be.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits at commas outside double quotes.
std::vector<std::string> SplitItems(const std::string& s) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Inside quotes a backslash takes the next character with it, so \" does not end the text. A
    // doubled "" needs no case of its own: it flips the flag twice, and a comma after it still
    // counts as quoted.
    if (quoted && c == '\\' && i + 1 < s.size()) {
      cur += c;
      cur += s[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      items.push_back(Trim(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  items.push_back(Trim(cur));
  return items;
}

// A text written as in expressions: "..." with \t \n \r \\ \" \uXXXX and "".
bool ParseQuoted(const std::string& s, std::u16string* out) {
  try {
    const Value v = ParseLiteral(s);
    if (v.kind != Kind::kText) return false;
    *out = v.text;
    return true;
  } catch (const ExpressionError&) {
    return false;
  }
}

// What the right side of a vector asks for. hasValue and noValue exclude each other; with neither
// set, only the errors are compared and the result itself goes unchecked. The errors must match in
// number and order.
struct Expectation {
  bool hasValue = false;
  Value value;
  bool noValue = false;  // "Empty"
  std::vector<int32_t> errors;
  // A wanted date is kept as parts here, while value only carries the kind, so comparing and
  // printing have to use this field.
  bool hasDate = false;
  refhost::DateParts date;
  bool anyNaN = false;  // "Double nan" / "Single nan": any NaN bit pattern
};

// Reads a floating-point value either as a decimal number or as its exact bit pattern. With 0x the
// digits are the bits and not a number: Single 0x3F800000 is 1.0. Lowering the text first lets 0X
// work too.
bool ParseNumberBits(const std::string& text, Kind kind, Value* v) {
  const std::string t = Lower(text);
  errno = 0;
  char* end = nullptr;
  if (t.rfind("0x", 0) == 0) {
    const unsigned long long bits = std::strtoull(t.c_str() + 2, &end, 16);
    if (*end != 0 || errno != 0) return false;
    if (kind == Kind::kSingle) {
      // A Single has 32 bits, so a longer pattern is refused rather than cut.
      if (bits > 0xFFFFFFFFull) return false;
      *v = Value::Single(static_cast<uint32_t>(bits));
    } else {
      *v = Value::Double(bits);
    }
    return true;
  }
  if (kind == Kind::kSingle) {
    const float f = std::strtof(t.c_str(), &end);
    if (*end != 0 || t.empty()) return false;
    *v = Value::SingleOf(f);
  } else {
    const double d = std::strtod(t.c_str(), &end);
    if (*end != 0 || t.empty()) return false;
    *v = Value::DoubleOf(d);
  }
  return true;
}

// Reads a comma-separated list of error items and at most one value or "Empty", in any order, for
// instance "Error 5, Long 0". On failure message is set and e may be partly filled, so the caller
// must not use it.
bool ParseExpectation(const std::string& text, Expectation* e, std::string* message) {
  for (const std::string& item : SplitItems(text)) {
    const size_t space = item.find(' ');
    const std::string head = Lower(item.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : Trim(item.substr(space + 1));
    auto bad = [&] {
      *message = "cannot read the expectation '" + item + "'";
      return false;
    };
    char* end = nullptr;
    if (head == "error") {
      const long n = std::strtol(rest.c_str(), &end, 10);
      if (rest.empty() || *end != 0) return bad();
      e->errors.push_back(static_cast<int32_t>(n));
      continue;
    }
    if (e->hasValue || e->noValue) {
      *message = "more than one value in '" + text + "'";
      return false;
    }
    if (head == "empty" && rest.empty()) {
      e->noValue = true;
      continue;
    }
    e->hasValue = true;
    if (head == "long") {
      errno = 0;
      const long long n = std::strtoll(rest.c_str(), &end, 0);
      // Accepts the signed range and also unsigned patterns up to 32 bits: 0xFFFFFFFF passes the
      // check and the casts turn it into -1. Base 0 means a leading 0 reads as octal.
      if (rest.empty() || *end != 0 || errno != 0 || n < INT32_MIN || n > 0xFFFFFFFFLL) return bad();
      e->value = Value::Long(static_cast<int32_t>(static_cast<uint32_t>(n)));
    } else if (head == "single" || head == "double") {
      if (!ParseNumberBits(rest, head == "single" ? Kind::kSingle : Kind::kDouble, &e->value)) return bad();
      // Plain "nan" asks for any NaN, whereas a NaN given as 0x bits must match exactly.
      e->anyNaN = Lower(rest) == "nan";
    } else if (head == "currency") {
      // "raw" gives the stored integer itself, bypassing the conversion that ParseCurrencyLiteral
      // does for an ordinary amount.
      if (Lower(rest).rfind("raw ", 0) == 0) {
        const std::string raw = Trim(rest.substr(4));
        errno = 0;
        const long long n = std::strtoll(raw.c_str(), &end, 0);
        if (raw.empty() || *end != 0 || errno != 0) return bad();
        e->value = Value::Currency(n);
      } else {
        const auto raw = ParseCurrencyLiteral(rest);
        if (!raw) return bad();
        e->value = Value::Currency(*raw);
      }
    } else if (head == "boolean") {
      const std::string r = Lower(rest);
      if (r == "true" || r == "-1") {
        e->value = Value::Boolean(true);
      } else if (r == "false" || r == "0") {
        e->value = Value::Boolean(false);
      } else {
        return bad();
      }
    } else if (head == "text") {
      std::u16string t;
      if (!ParseQuoted(rest, &t)) return bad();
      e->value = Value::Text(t);
    } else if (head == "date") {
      refhost::DateParts p;
      int n = 0;
      // %n stores how many characters were read and does not count towards the six results.
      // Requiring the end of the string at that position rejects trailing text after the seconds.
      if (std::sscanf(rest.c_str(), "%d-%d-%d %d:%d:%d%n", &p.year, &p.month, &p.day, &p.hour, &p.minute,
                      &p.second, &n) != 6 ||
          rest[static_cast<size_t>(n)] != 0) {
        return bad();
      }
      e->value.kind = Kind::kDate;
      e->hasDate = true;
      e->date = p;
    } else {
      return bad();
    }
  }
  return true;
}

// The kind must match first, so Long 1 does not satisfy Double 1. Floating-point values are
// compared by bits, which tells 0 from -0 and lets a specific NaN match itself, as == would not.
bool SameValue(const Value& want, const Expectation& e, const Value& got) {
  if (got.kind != want.kind) return false;
  switch (want.kind) {
    case Kind::kLong:
      return got.i32 == want.i32;
    case Kind::kBoolean:
      return got.i32 == want.i32;  // exactly -1 or 0
    case Kind::kSingle:
      // A NaN has all exponent bits set and a nonzero fraction: 0x7FC00000 passes, while infinity,
      // 0x7F800000, fails on the second test.
      if (e.anyNaN) return (got.bits32 & 0x7F800000u) == 0x7F800000u && (got.bits32 & 0x007FFFFFu) != 0;
      return got.bits32 == want.bits32;
    case Kind::kDouble:
      if (e.anyNaN) {
        return (got.bits64 & 0x7FF0000000000000ull) == 0x7FF0000000000000ull &&
               (got.bits64 & 0x000FFFFFFFFFFFFFull) != 0;
      }
      return got.bits64 == want.bits64;
    case Kind::kCurrency:
      return got.bits64 == want.bits64;
    case Kind::kText:
      return got.text == want.text;
    case Kind::kDate:
      return got.date != nullptr && ReferenceHost::Parts(got.date) == e.date;
    default:
      return false;
  }
}

std::string ErrorList(const std::vector<int32_t>& errors) {
  if (errors.empty()) return "no error";
  std::string s;
  for (size_t i = 0; i < errors.size(); ++i) s += (i ? ", " : "") + std::string("error ") + std::to_string(errors[i]);
  return s;
}

std::string ExpectedText(const Expectation& e) {
  if (e.hasDate) return "Date " + DateText(e.date);
  return Describe(e.value);
}

int32_t LiveHostObjects(ReferenceHost& host) {
  return host.LiveObjects(ObjectKind::kString) + host.LiveObjects(ObjectKind::kDate);
}

}  // namespace

// Expects trimmed text, since it looks at the first character only. Besides a blank or nothing, a
// second # or a ! after the # also makes a comment.
bool IsCommentLine(const std::string& t) {
  return !t.empty() && t[0] == '#' && (t.size() == 1 || t[1] == ' ' || t[1] == '\t' || t[1] == '#' || t[1] == '!');
}

// Settings are written to the host one pair at a time, so the pairs before a malformed one stay
// applied, and settings that are not named keep their value.
bool ApplyDirective(const std::string& line, ReferenceHost& host, std::string* message) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "@locale") {
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    if (Lower(rest) == "default") {
      host.locale = refhost::LocaleSettings{};
      return true;
    }
    // name=value pairs; a value is a quoted text or the word none.
    size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && rest[i] == ' ') ++i;
      if (i >= rest.size()) break;
      const size_t eq = rest.find('=', i);
      if (eq == std::string::npos) {
        *message = "expected name=value in '" + line + "'";
        return false;
      }
      const std::string name = Lower(Trim(rest.substr(i, eq - i)));
      size_t j = eq + 1;
      std::string value;
      if (j < rest.size() && rest[j] == '"') {
        size_t k = j + 1;
        while (k < rest.size() && !(rest[k] == '"' && rest[k - 1] != '\\')) ++k;
        value = rest.substr(j, k + 1 - j);
        j = k + 1;
      } else {
        size_t k = rest.find(' ', j);
        if (k == std::string::npos) k = rest.size();
        value = rest.substr(j, k - j);
        j = k;
      }
      i = j;
      std::optional<std::u16string> text;
      // The value still has its quotes here, so only a bare none clears the setting; "none" in
      // quotes is the text of that name.
      if (Lower(value) != "none") {
        std::u16string t;
        if (value.size() >= 2 && value[0] == '"') {
          if (!ParseQuoted(value, &t)) {
            *message = "cannot read the text " + value;
            return false;
          }
        } else {
          t = FromUtf8(value);
        }
        text = t;
      }
      if (name == "decimal") {
        host.locale.decimalSeparator = text;
      } else if (name == "grouping") {
        host.locale.thousandsSeparator = text;
      } else if (name == "symbol") {
        host.locale.currencySymbol = text;
      } else if (name == "digits") {
        if (!text) {
          host.locale.currencyDigits.reset();
        } else {
          char* end = nullptr;
          const std::string d = ToUtf8(*text);
          const long n = std::strtol(d.c_str(), &end, 10);
          if (d.empty() || *end != 0) {
            *message = "digits wants a number";
            return false;
          }
          host.locale.currencyDigits = static_cast<int32_t>(n);
        }
      } else {
        *message = "unknown locale setting '" + name + "' (decimal, grouping, symbol, digits)";
        return false;
      }
    }
    return true;
  }
  if (word == "@fail") {
    std::string what, state;
    in >> what >> state;
    const bool on = state == "on";
    if (state != "on" && state != "off") {
      *message = "@fail wants on or off";
      return false;
    }
    if (what == "createObject") {
      host.fail.createObject = on;
    } else if (what == "getLocaleInfo") {
      host.fail.getLocaleInfo = on;
    } else if (what == "createDate") {
      host.fail.createDate = on;
    } else {
      *message = "unknown switch '" + what + "' (createObject, getLocaleInfo, createDate)";
      return false;
    }
    return true;
  }
  *message = "unknown directive '" + word + "' (@locale, @fail)";
  return false;
}

// The expectation is parsed before anything runs, so a malformed one never evaluates the call. The
// first => splits the line.
std::string CheckLine(const std::string& line, Session& session) {
  const size_t arrow = line.find("=>");
  if (arrow == std::string::npos) return "no '=>' between the call and its expected result";
  const std::string expression = Trim(line.substr(0, arrow));
  Expectation e;
  std::string message;
  if (!ParseExpectation(Trim(line.substr(arrow + 2)), &e, &message)) return message;

  ReferenceHost& host = session.host();
  // The host's error and fault lists grow over the whole session; these marks let the line be
  // judged only by what it adds.
  const size_t errorMark = host.errors.size();
  const size_t faultMark = host.faults.size();
  const int32_t liveBefore = LiveHostObjects(host);
  std::string result;
  {
    Evaluator evaluator(session);
    session.stopAtErrors = false;
    Value got;
    try {
      got = evaluator.Evaluate(*ParseExpression(expression));
    } catch (const ExpressionError& fault) {
      // Both ways out of the evaluation must restore the flag, since the session goes on to the
      // next line. CheckFile does the same for other exceptions.
      session.stopAtErrors = true;
      return "column " + std::to_string(fault.column) + ": " + fault.message;
    }
    session.stopAtErrors = true;
    const std::vector<int32_t> errors(host.errors.begin() + static_cast<std::ptrdiff_t>(errorMark), host.errors.end());
    if (errors != e.errors) result = "expected " + ErrorList(e.errors) + ", got " + ErrorList(errors);
    if (e.hasValue && !SameValue(e.value, e, got)) {
      if (!result.empty()) result += "; ";
      result += "expected " + ExpectedText(e) + ", got " + Describe(got);
    }
    if (e.noValue && got.kind != Kind::kEmpty) {
      if (!result.empty()) result += "; ";
      result += "expected no value, got " + Describe(got);
    }
  }
  host.Collect();
  if (LiveHostObjects(host) != liveBefore) {
    if (!result.empty()) result += "; ";
    result += "host objects left alive: " + std::to_string(LiveHostObjects(host) - liveBefore);
  }
  // A host fault fails the line even when its value and errors are as expected.
  for (size_t i = faultMark; i < host.faults.size(); ++i) {
    if (!result.empty()) result += "; ";
    result += "host fault: " + host.faults[i];
  }
  return result;
}

int CheckFile(const std::string& path, Session& session, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << path << ": cannot read the file\n";
    return -1;
  }
  std::string line;
  // number counts every line, so reports point at the right place, while checked counts only
  // vectors. A malformed directive adds to mismatches but not to checked.
  int number = 0, checked = 0, mismatches = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    if (t.empty() || IsCommentLine(t)) continue;
    if (t[0] == '@') {
      std::string message;
      if (!ApplyDirective(t, session.host(), &message)) {
        out << path << ":" << number << ": " << message << "\n";
        ++mismatches;
      }
      continue;
    }
    ++checked;
    std::string problem;
    // An exception is turned into a mismatch of its line, so the remaining lines are still
    // checked.
    try {
      problem = CheckLine(t, session);
    } catch (const std::exception& e) {
      session.stopAtErrors = true;
      problem = std::string("cannot evaluate: ") + e.what();
    }
    if (!problem.empty()) {
      out << path << ":" << number << ": " << t << "\n    " << problem << "\n";
      ++mismatches;
    }
  }
  out << path << ": " << checked << " vectors, " << mismatches << " mismatch" << (mismatches == 1 ? "" : "es") << "\n";
  return mismatches;
}

}  // namespace numrt::cli
