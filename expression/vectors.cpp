/*
 * Reads vector lines of the form EXPRESSION => EXPECTED, evaluates the left side and reports each
 * way the outcome differs from the right side. CheckFile opens the input and passes it to
 * CheckStream, which sends each line to the recorded-call replay, to ApplyDirective or to
 * CheckLine. The lines share one Session and its host, so a locale or failure switch set by a
 * directive stays in force for the lines after it. The host's error and fault lists also outlast a
 * line, which is why CheckLine marks their length before it evaluates and looks only at what was
 * added.
 */
#include "expression/vectors.h"

#include <sys/stat.h>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include "expression/replay.h"

namespace numrt::expression {
namespace {

using refhost::ObjectKind;
using refhost::ReferenceHost;

std::string Trim(const std::string& s) {
  // The range [a, b) shrinks from both ends and never crosses, so an all-blank text gives an empty
  // string. The casts matter because isspace is undefined for negative char values, which UTF-8
  // bytes can be.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Splits at commas outside double quotes.
std::vector<std::string> SplitItems(const std::string& s) {
  // There is one more item than there are separating commas, so an empty text gives one empty
  // item. ParseExpectation refuses such an item, and with it a trailing comma.
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // An escaped pair is copied whole, so \" does not end the quoted part. A doubled quote needs
    // no case of its own: it toggles the flag twice and leaves it as it was.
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
    // A literal of another kind, such as a number, is refused here even though it parses.
    if (v.kind != Kind::kText) return false;
    *out = v.text;
    return true;
  } catch (const ExpressionError&) {
    return false;
  }
}

// What the right side of a vector line asks for. With neither hasValue nor noValue set, only the
// errors are compared: "error 6" accepts any result, while "Double 0, error 6" checks both.
struct Expectation {
  bool hasValue = false;
  Value value;
  bool noValue = false;  // "Empty"
  // Compared in order and in full, so an empty list means that the call must raise nothing.
  std::vector<int32_t> errors;
  bool hasDate = false;
  refhost::DateParts date;
  bool anyNaN = false;  // "Double nan" / "Single nan": any NaN bit pattern
};

// Reads a Single or Double either as its bit pattern in hex or as a decimal number. For a Single,
// 0x3F800000 and 1 give the same bits. The hex case comes first because strtof and strtod would
// read 0x text as a number, not as a pattern.
bool ParseNumberBits(const std::string& text, Kind kind, Value* v) {
  const std::string t = Lower(text);
  errno = 0;
  char* end = nullptr;
  if (t.rfind("0x", 0) == 0) {
    const std::string digits = t.substr(2);
    // The digits are checked by hand because strtoull also takes leading blanks and a sign, so
    // "0x-1" would otherwise pass. Sixteen digits are exactly 64 bits.
    if (digits.empty() || digits.size() > 16 ||
        digits.find_first_not_of("0123456789abcdef") != std::string::npos) {
      return false;
    }
    const unsigned long long bits = std::strtoull(digits.c_str(), &end, 16);
    if (*end != 0 || errno != 0) return false;
    if (kind == Kind::kSingle) {
      if (bits > 0xFFFFFFFFull) return false;
      *v = Value::Single(static_cast<uint32_t>(bits));
    } else {
      *v = Value::Double(bits);
    }
    return true;
  }
  if (kind == Kind::kSingle) {
    const float f = std::strtof(t.c_str(), &end);
    // An empty text must be tested separately: nothing is consumed, so end already points at the
    // terminating zero.
    if (*end != 0 || t.empty()) return false;
    *v = Value::SingleOf(f);
  } else {
    const double d = std::strtod(t.c_str(), &end);
    if (*end != 0 || t.empty()) return false;
    *v = Value::DoubleOf(d);
  }
  return true;
}

// Fills e from the comma-separated items: any number of errors, before or after at most one value
// or "Empty". On failure, message says why and at holds the byte offset in text from which
// CheckLine works out the column.
bool ParseExpectation(const std::string& text, Expectation* e, std::string* message, size_t* at) {
  for (const std::string& item : SplitItems(text)) {
    *at = text.find(item, *at);
    if (*at == std::string::npos) *at = 0;
    const size_t space = item.find(' ');
    const std::string head = Lower(item.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : Trim(item.substr(space + 1));
    // Returns false so that a branch can set the message and leave in one statement.
    auto bad = [&] {
      *message = "cannot read the expectation '" + item + "'";
      return false;
    };
    char* end = nullptr;
    if (head == "error") {
      const auto n = ParseWholeNumber(rest);
      if (!n || *n < 0) return bad();
      e->errors.push_back(*n);
      continue;
    }
    // Errors have already been handled above, so only a second value or a second "Empty" gets
    // here.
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
      // Base 0 takes decimal, 0x hex and leading-zero octal, so 010 is 8. The range runs up to
      // 0xFFFFFFFF so that a Long can be written as its bits: 0xFFFFFFFF becomes -1 and 0x80000000
      // becomes -2147483648.
      const long long n = std::strtoll(rest.c_str(), &end, 0);
      if (rest.empty() || *end != 0 || errno != 0 || n < INT32_MIN || n > 0xFFFFFFFFLL)
        return bad();
      e->value = Value::Long(static_cast<int32_t>(static_cast<uint32_t>(n)));
    } else if (head == "single" || head == "double") {
      if (!ParseNumberBits(rest, head == "single" ? Kind::kSingle : Kind::kDouble, &e->value))
        return bad();
      // Only the bare word nan accepts every NaN. A NaN written in hex must match bit for bit.
      e->anyNaN = Lower(rest) == "nan";
    } else if (head == "currency") {
      // "raw" gives the stored 64-bit integer itself, without going through the decimal literal
      // parser.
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
      // %n stores how many characters were read and does not count towards the 6. The character at
      // that offset must be the terminating zero, so text after the seconds is refused; indexing a
      // string at its size is allowed and yields zero.
      if (std::sscanf(rest.c_str(), "%d-%d-%d %d:%d:%d%n", &p.year, &p.month, &p.day, &p.hour,
                      &p.minute, &p.second, &n) != 6 ||
          rest[static_cast<size_t>(n)] != 0) {
        return bad();
      }
      // Only the kind is set, with no host date created. The wanted parts stay in e->date, so
      // SameValue and ExpectedText must read them from there.
      e->value.kind = Kind::kDate;
      e->hasDate = true;
      e->date = p;
    } else {
      return bad();
    }
  }
  return true;
}

// Compares kind first, then exact content. Floating values are compared as bits, so 0 and -0
// differ and a result one unit off in the last place fails.
bool SameValue(const Value& want, const Expectation& e, const Value& got) {
  if (got.kind != want.kind) return false;
  switch (want.kind) {
    case Kind::kLong: return got.i32 == want.i32;
    case Kind::kBoolean: return got.i32 == want.i32;  // exactly -1 or 0
    case Kind::kSingle:
      if (e.anyNaN)
        return (got.bits32 & 0x7F800000u) == 0x7F800000u && (got.bits32 & 0x007FFFFFu) != 0;
      return got.bits32 == want.bits32;
    case Kind::kDouble:
      if (e.anyNaN) {
        return (got.bits64 & 0x7FF0000000000000ull) == 0x7FF0000000000000ull &&
               (got.bits64 & 0x000FFFFFFFFFFFFFull) != 0;
      }
      return got.bits64 == want.bits64;
    case Kind::kCurrency: return got.bits64 == want.bits64;
    case Kind::kText: return got.text == want.text;
    // The host object is compared by its parts, since the expectation has no object to compare
    // with.
    case Kind::kDate: return got.date != nullptr && ReferenceHost::Parts(got.date) == e.date;
    default: return false;
  }
}

// Both sides of a mismatch message use this form: {6, 11} gives "error 6, error 11".
std::string ErrorList(const std::vector<int32_t>& errors) {
  if (errors.empty()) return "no error";
  std::string s;
  for (size_t i = 0; i < errors.size(); ++i)
    s += (i ? ", " : "") + std::string("error ") + std::to_string(errors[i]);
  return s;
}

std::string ExpectedText(const Expectation& e) {
  if (e.hasDate) return "Date " + DateText(e.date);
  return Describe(e.value);
}

// CheckLine compares this sum before and after a call to find objects that were not released.
int32_t LiveHostObjects(ReferenceHost& host) {
  return host.LiveObjects(ObjectKind::kString) + host.LiveObjects(ObjectKind::kDate);
}

}  // namespace

// Expects trimmed text. Besides a blank or nothing, a second # or a ! may follow the first #, so
// "##" and "#!" lines count as comments too.
bool IsCommentLine(const std::string& t) {
  return !t.empty() && t[0] == '#' &&
         (t.size() == 1 || t[1] == ' ' || t[1] == '\t' || t[1] == '#' || t[1] == '!');
}

std::optional<int32_t> ParseWholeNumber(const std::string& text) {
  size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // Also refuses an empty text and a lone sign, which makes reading text[0] below valid. Ten
  // digits cover the Long range and cannot overflow the 64-bit sum; leading zeros count towards
  // the ten.
  if (i == text.size() || text.size() - i > 10) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  // The sign is applied before the range test, so -2147483648 is accepted and 2147483648 is not.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

namespace {

// A locale text the library reads one UTF-16 unit of: nothing when it is
// one unit, else what the library would make of it.
std::optional<std::string> OneUnitRefusal(const std::string& what, const std::u16string& text,
                                          const std::string& verb, const std::string& fallback,
                                          const std::string& example) {
  // Units are counted, not characters: a character outside the 16-bit range takes two units and is
  // refused.
  if (text.size() == 1) return std::nullopt;
  // The verb is given without its ending, as the message needs both forms. For "EUR" it says that
  // the library shows one unit and would show "E".
  const std::string rule = "the library " + verb + "s one UTF-16 unit of " +
                           (what == "currency symbol" ? "a symbol" : "a separator");
  const std::string would =
      text.empty() ? "its default \"" + fallback + "\"" : "\"" + ToUtf8(text.substr(0, 1)) + "\"";
  const std::string given =
      text.empty() ? "is empty"
                   : "\"" + ToUtf8(text) + "\" is " + std::to_string(text.size()) + " UTF-16 units";
  return "the " + what + " " + given + "; " + rule + " (it would " + verb + " " + would +
         "): give one character, such as " + example;
}

}  // namespace

std::optional<std::string> CurrencySymbolRefusal(const std::u16string& symbol) {
  return OneUnitRefusal("currency symbol", symbol, "show", "$", "\u20ac");
}

std::optional<std::string> SeparatorRefusal(const std::string& what, const std::u16string& text) {
  // The example offered is the other separator's default, so a refused decimal separator suggests
  // a comma and a refused grouping separator a point.
  const bool decimal = what == "decimal";
  return OneUnitRefusal(what + " separator", text, "use", decimal ? "." : ",", decimal ? "," : ".");
}

namespace {

// The setting names of @locale and the host field each sets.
std::optional<std::u16string>* TextSetting(ReferenceHost& host, const std::string& name) {
  // The result points into the host, so assigning through it changes the locale at once. Null
  // means that the name is not a text setting; ApplyLocale then tries digits.
  if (name == "decimal") return &host.locale.decimalSeparator;
  if (name == "grouping") return &host.locale.thousandsSeparator;
  if (name == "symbol") return &host.locale.currencySymbol;
  return nullptr;
}

// Reads the settings from byte offset i, just after the directive word. Each pair takes effect as
// soon as it is read, so the pairs before a faulty one stay set.
std::optional<LineFault> ApplyLocale(const std::string& line, size_t i, ReferenceHost& host,
                                     Symbols symbols) {
  const auto fault = [&](size_t pos, std::string message) {
    return LineFault{CharacterColumn(line, pos), std::move(message)};
  };
  while (i < line.size() && line[i] == ' ') ++i;
  if (Lower(Trim(line.substr(i))) == "default") {
    host.locale = refhost::LocaleSettings{};
    return std::nullopt;
  }
  // name=value pairs; a value is a quoted text, the word none, or a word.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const size_t eq = line.find('=', i);
    const size_t space = line.find(' ', i);
    // A blank before the next = means that this word has no value of its own: in "foo decimal=,"
    // the fault is reported at foo, not at decimal.
    if (eq == std::string::npos || (space != std::string::npos && space < eq)) {
      return fault(i, "expected name=value");
    }
    const std::string name = Lower(line.substr(i, eq - i));
    const size_t valueAt = eq + 1;
    size_t j = valueAt;
    std::string value;
    bool quoted = false;
    if (j < line.size() && line[j] == '"') {
      size_t k = j + 1;
      while (k < line.size() && line[k] != '"') k += line[k] == '\\' ? 2 : 1;
      // An escape advances two bytes and may step past the end, hence >= and not ==.
      if (k >= line.size()) return fault(valueAt, "the text has no closing quote");
      value = line.substr(j, k + 1 - j);
      j = k + 1;
      quoted = true;
    } else {
      size_t k = line.find(' ', j);
      if (k == std::string::npos) k = line.size();
      value = line.substr(j, k - j);
      j = k;
    }
    std::optional<std::u16string> text;
    // An unquoted none leaves text unset, which clears the setting. A quoted "none" is ordinary
    // text.
    if (quoted || Lower(value) != "none") {
      std::u16string t;
      if (quoted) {
        if (!ParseQuoted(value, &t)) return fault(valueAt, "cannot read the text " + value);
      } else {
        t = FromUtf8(value);
      }
      text = t;
    }
    if (auto* setting = TextSetting(host, name)) {
      // An unset text is never refused, so none works under either symbols mode.
      if (text && symbols == Symbols::kOneUnit) {
        const auto refusal =
            name == "symbol" ? CurrencySymbolRefusal(*text) : SeparatorRefusal(name, *text);
        if (refusal) return fault(valueAt, *refusal);
      }
      *setting = text;
    } else if (name == "digits") {
      if (!text) {
        // A vector file checks that the library keeps the digits it read
        // last when the host reports nothing; elsewhere none is a fresh
        // runtime's default.
        if (symbols == Symbols::kAsGiven) {
          host.locale.currencyDigits.reset();
        } else {
          host.locale.currencyDigits = kCurrencyDigitsNone;
        }
      } else {
        const auto n = ParseWholeNumber(ToUtf8(*text));
        if (!n) return fault(valueAt, "digits wants a whole number from -2147483648 to 2147483647");
        host.locale.currencyDigits = *n;
      }
    } else {
      return fault(i, "unknown locale setting '" + name + "' (decimal, grouping, symbol, digits)");
    }
    i = j;
  }
  return std::nullopt;
}

}  // namespace

// Expects the line to start with the directive word, which is matched with its case. Returns
// nothing on success, else a fault whose column counts from the start of this line.
std::optional<LineFault> ApplyDirective(const std::string& line, ReferenceHost& host,
                                        Symbols symbols) {
  const size_t end = line.find_first_of(" \t");
  const std::string word = line.substr(0, end);
  const size_t rest = end == std::string::npos ? line.size() : end;
  if (word == "@locale") return ApplyLocale(line, rest, host, symbols);
  if (word == "@fail") {
    std::istringstream in(line.substr(rest));
    std::string what, state, extra;
    in >> what >> state >> extra;
    const size_t whatAt = line.find_first_not_of(" \t", rest);
    // A missing word leaves its string empty, so "@fail" alone and "@fail createDate" both end
    // here. With no word at all the column points at the line's end.
    if (state != "on" && state != "off") {
      return LineFault{CharacterColumn(line, whatAt == std::string::npos ? line.size() : whatAt),
                       "@fail wants a switch and on or off"};
    }
    if (!extra.empty())
      return LineFault{CharacterColumn(line, line.rfind(extra)), "unexpected '" + extra + "'"};
    const bool on = state == "on";
    if (what == "createObject") {
      host.fail.createObject = on;
    } else if (what == "getLocaleInfo") {
      host.fail.getLocaleInfo = on;
    } else if (what == "createDate") {
      host.fail.createDate = on;
    } else {
      return LineFault{CharacterColumn(line, whatAt),
                       "unknown switch '" + what + "' (createObject, getLocaleInfo, createDate)"};
    }
    return std::nullopt;
  }
  return LineFault{1, "unknown directive '" + word + "' (@locale, @fail)"};
}

std::string CheckLine(const std::string& line, Session& session) {
  const size_t arrow = line.find("=>");
  if (arrow == std::string::npos) return "no '=>' between the call and its expected result";
  const std::string expression = Trim(line.substr(0, arrow));
  Expectation e;
  std::string message;
  // ParseExpectation sees trimmed text, so its offset is added to where that text starts. In "1 +
  // 1 => Long x" the arrow is at byte 6 and the expectation at byte 9; a fault at offset 0 is
  // reported for byte 9.
  const size_t expectAt = line.find_first_not_of(" \t", arrow + 2);
  size_t at = 0;
  if (!ParseExpectation(Trim(line.substr(arrow + 2)), &e, &message, &at)) {
    return "column " +
           std::to_string(CharacterColumn(
               line, (expectAt == std::string::npos ? line.size() : expectAt) + at)) +
           ": " + message;
  }

  ReferenceHost& host = session.host();
  // These marks separate what this call adds to the lists from what earlier lines left there.
  const size_t errorMark = host.errors.size();
  const size_t faultMark = host.faults.size();
  const int32_t liveBefore = LiveHostObjects(host);
  std::string result;
  {
    // The block ends the lives of the evaluator and the result before the objects are counted; a
    // value still held here could otherwise be taken for one left alive.
    Evaluator evaluator(session);
    // Off only while the expression runs, as a vector may expect errors. Each way out must turn it
    // on again: the two below do so, and CheckStream does it for other exceptions.
    session.stopAtErrors = false;
    Value got;
    try {
      got = evaluator.Evaluate(*ParseExpression(expression, false));
    } catch (const ExpressionError& fault) {
      session.stopAtErrors = true;
      return "column " + std::to_string(fault.column) + ": " + fault.message;
    }
    session.stopAtErrors = true;
    const std::vector<int32_t> errors(host.errors.begin() + static_cast<std::ptrdiff_t>(errorMark),
                                      host.errors.end());
    // The checks from here on add to one message instead of stopping at the first difference, so a
    // wrong error and a wrong value are both shown.
    if (errors != e.errors)
      result = "expected " + ErrorList(e.errors) + ", got " + ErrorList(errors);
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
  for (size_t i = faultMark; i < host.faults.size(); ++i) {
    if (!result.empty()) result += "; ";
    result += "host fault: " + host.faults[i];
  }
  return result;
}

// An empty line gives kLine, and so does a last line without a newline; kEnd comes only when no
// byte was left. A carriage return stays in the line.
ReadStatus ReadLine(std::istream& in, std::string* line, size_t limit) {
  line->clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
      return line->empty() ? ReadStatus::kEnd : ReadStatus::kLine;
    // The newline is tested before the limit, so a line of exactly limit bytes still passes. With
    // limit 3, "abc" is read whole, while "abcd" gives kTooLong with "abc" in line and d put back
    // as the next byte to read.
    if (c == '\n') return ReadStatus::kLine;
    if (line->size() >= limit) {
      buffer->sungetc();
      return ReadStatus::kTooLong;
    }
    line->push_back(static_cast<char>(c));
  }
}

void SkipRestOfLine(std::istream& in) {
  std::streambuf* buffer = in.rdbuf();
  // The newline is consumed too, so the next ReadLine starts on the following line.
  for (int c = buffer->sbumpc(); c != '\n' && c != std::char_traits<char>::eof();
       c = buffer->sbumpc()) {
  }
}

int CheckFile(const std::string& path, Session& session, std::ostream& out) {
  if (path == "-") return CheckStream(std::cin, path, session, out);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    out << path << ": cannot read the file: " << std::strerror(errno) << "\n";
    return 1;
  }
  // Tested before opening, because on some systems a directory opens as a stream and fails only
  // when read.
  if (S_ISDIR(info.st_mode)) {
    out << path << ": is a directory, not a vector file\n";
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out << path << ": cannot read the file: " << std::strerror(errno) << "\n";
    return 1;
  }
  return CheckStream(in, path, session, out);
}

// The return value counts the differing lines, damaged calls, refused directives and anything that
// stops the reading, plus one when there was nothing to check.
int CheckStream(std::istream& source, const std::string& path, Session& session,
                std::ostream& out) {
  std::string line;
  int number = 0, checked = 0, mismatches = 0;
  // The recorded calls of a recording (libnumrt_record), replayed one
  // library instance per recorded instance.
  Replay replay(session.constructor(), session.host(), session.replayWithReferenceHost);
  int damaged = 0;
  for (;;) {
    const ReadStatus status = ReadLine(source, &line, kMaxLineLength);
    if (status == ReadStatus::kEnd) break;
    ++number;
    if (status == ReadStatus::kTooLong) {
      out << path << ":" << number << ": a line longer than " << kMaxLineLength
          << " bytes: not a vector file; the check stops here\n";
      ++mismatches;
      break;
    }
    // The number parsers work on C strings, where a NUL would pass for the end of the text and
    // hide what follows it.
    if (line.find('\0') != std::string::npos) {
      out << path << ":" << number << ": a NUL byte: not a vector file; the check stops here\n";
      ++mismatches;
      break;
    }
    const size_t lead = line.find_first_not_of(" \t\r");
    const std::string t = Trim(line);
    if (t.empty() || IsCommentLine(t)) continue;
    if (t[0] == kRecordedCallMark) {
      std::string difference, damage;
      if (!replay.Check(t, &difference, &damage)) {
        out << path << ":" << number << ": a damaged recorded call, " << damage << "\n";
        // Counted twice on purpose: in the recording's own summary and in the returned total.
        ++damaged;
        ++mismatches;
      } else if (!difference.empty()) {
        out << path << ":" << number << ": " << difference << "\n";
        ++mismatches;
      }
      continue;
    }
    if (t[0] == '@') {
      // What the recorded host reported is left out on the reference host.
      if (session.replayWithReferenceHost &&
          (t.rfind("@locale", 0) == 0 || t.rfind("@fail", 0) == 0)) {
        continue;
      }
      if (const auto fault = ApplyDirective(t, session.host(), Symbols::kAsGiven)) {
        // The fault's column counts from the trimmed text, so the indent is added. Both columns
        // start at 1, hence the -1: column 9 after two blanks is 9 + 3 - 1 = 11.
        out << path << ":" << number << ":" << fault->column + CharacterColumn(line, lead) - 1
            << ": " << fault->message << "\n";
        ++mismatches;
      }
      continue;
    }
    ++checked;
    std::string problem;
    try {
      problem = CheckLine(t, session);
    } catch (const std::exception& e) {
      // CheckLine may have been left while the flag was off; without this the following lines
      // would run in the wrong mode.
      session.stopAtErrors = true;
      problem = std::string("cannot evaluate: ") + e.what();
    }
    if (!problem.empty()) {
      out << path << ":" << number << ": " << EscapeForDisplay(t) << "\n    " << problem << "\n";
      ++mismatches;
    }
  }
  if (source.bad()) {
    out << path << ": a read error after line " << number << "\n";
    ++mismatches;
  }
  // A damaged call is enough to make the input a recording, so one with no readable call is not
  // also reported as having no vectors.
  const bool recording = replay.calls > 0 || damaged > 0;
  // A pure recording gets only the calls summary, an input with both kinds of line gets both, and
  // an empty one still reports 0 vectors.
  if (checked > 0 || !recording) {
    out << path << ": " << checked << " vectors, " << mismatches << " mismatch"
        << (mismatches == 1 ? "" : "es") << "\n";
  }
  if (recording) {
    out << path << ": " << replay.calls << " calls, " << replay.differ << " differ";
    if (damaged > 0) out << ", " << damaged << " damaged";
    if (replay.notComparable > 0) {
      out << ", " << replay.notComparable
          << " not compared (an operand the recorded host could not report)";
    }
    out << "\n";
  }
  if (checked == 0 && !recording) {
    out << path << ": no vectors: a check that reads nothing fails\n";
    // The extra one keeps an empty or comment-only input from returning 0, which would read as
    // success.
    return mismatches + 1;
  }
  return mismatches;
}

}  // namespace numrt::expression
