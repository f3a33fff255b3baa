/*
 * Turns the operation table, the short names, the constants and a local table of grammar words
 * into help text and a Markdown table. A name asked about is first reduced to a lower-case key;
 * the grammar words are tried before the constants, and those before the operations, except that a
 * grammar word which is also an operation key gives way. Single entries share one layout function,
 * while the lists walk the operations under their own names so that a short name adds no second
 * row. An operator tied to an operation borrows its slots and summary, so both descriptions stay
 * the same.
 */
#include "help.h"

#include <map>
#include <vector>

#include "expression/operations.h"
#include "expression/suggestions.h"

namespace numrt::cli {
using namespace numrt::expression;
namespace {

// The operations under their own names, in the table's (alphabetical) order.
std::vector<std::pair<std::string, const Operation*>> Canonical() {
  std::vector<std::pair<std::string, const Operation*>> out;
  for (const auto& [key, op] : OperationTable()) {
    // The table also has entries keyed by short names; a key equal to the operation's own
    // lower-cased name keeps one entry per operation. The stored pointer refers into the table,
    // not to a copy.
    if (Lower(op.Name()) == key) out.emplace_back(key, &op);
  }
  return out;
}

// Expects the operation's own name in lower case, not an alias; gives an empty string when it has
// no short names.
std::string ShortNamesOf(const std::string& key) {
  std::string names;
  for (const auto& [alias, name] : ShortNames()) {
    if (name == key) names += (names.empty() ? "" : ", ") + alias;
  }
  return names;
}

// The slots come as a separate argument because callers replace an empty list with a phrase;
// d.slots is not read here.
std::string Entry(const std::string& title, const std::string& shortNames, const OperationDoc& d,
                  const std::string& slots) {
  std::string s = title;
  if (!shortNames.empty()) {
    // The list is joined with ", ", so a comma in it means at least two names and the plural.
    s += "   (short name" + std::string(shortNames.find(',') == std::string::npos ? "" : "s") +
         ": " + shortNames + ")";
  }
  return s + "\n  " + d.summary + "\n  slots: " + slots + "\n  example: " + d.example + "\n";
}

// Words joined by two blanks, in lines of at most width columns; the lines
// after the first are indented by four.
std::string Wrapped(const std::vector<std::string>& words, const std::string& lead, size_t width) {
  std::string out, line = lead;
  bool lineStart = true;
  for (const std::string& w : words) {
    // With width 20, a lead of two blanks and words of 8 characters, the first word makes 10
    // columns and the second exactly 20, which still fits; the third would make 30 and starts a
    // new line. The lineStart test lets a word wider than the line stand alone instead of leaving
    // an empty line before it.
    if (!lineStart && line.size() + 2 + w.size() > width) {
      out += line + "\n";
      line = "    ";
      lineStart = true;
    }
    line += (lineStart ? "" : "  ") + w;
    lineStart = false;
  }
  return out + line + "\n";
}

// The words of the grammar and the operators: what help NAME tells of
// them.  An operator that makes the same call as an operation takes that
// operation's slots and summary.
struct GrammarWord {
  // The first name is the one GrammarHelpEntries reports; the others are further spellings for
  // lookup. Lower case is required because the key they are compared with is lowered.
  std::vector<const char*> names;  // in lower case
  const char* title;
  // Must be a key of the operation table: the lookups use at(), which throws for an unknown key.
  const char* operation;  // the operation whose call it makes, or null
  // The example is taken from here even when an operation is named, so it shows the operator and
  // not the call.
  OperationDoc doc;       // the summary and slots when there is no operation
};

const std::vector<GrammarWord>& GrammarWords() {
  // Built once and kept for the life of the program, so the pointers FindGrammarWord returns stay
  // valid.
  static const std::vector<GrammarWord> words = {
      {{"+"}, "a + b   (operator)", "add", {"", "", "3 + 0.5"}},
      {{"-"},
       "a - b, -x   (operator)",
       nullptr,
       {"3 SubtractWide, 4 SubtractNarrow, 33 NegateWide, 34 NegateNarrow",
        "a - b the difference, as Subtract(a, b); -x before a value its negation, as Negate(x) "
        "(-&h80000000 overflows)",
        "-2 - 0.5"}},
      {{"*"}, "a * b   (operator)", "multiply", {"", "", "1.5 * 4"}},
      {{"/"}, "a / b   (operator)", "divide", {"", "", "7 / 2"}},
      {{"\\"}, "a \\ b   (operator)", "intdivide", {"", "", "7 \\ 2"}},
      {{"mod"}, "a mod b   (operator)", "modulo", {"", "", "7 mod 3"}},
      {{"^"},
       "a ^ b   (operator, from the right: 2 ^ 3 ^ 2 is 2 ^ 9)",
       "power",
       {"", "", "2 ^ 10"}},
      {{"="},
       "a = b   (operator; at the start of a line, name = value assigns)",
       "equal",
       {"", "", "1 + 1 = 2"}},
      {{"<>"}, "a <> b   (operator)", "notequal", {"", "", "1 <> 2"}},
      {{"<"}, "a < b   (operator)", "lessthan", {"", "", "1 < 2"}},
      {{"<="}, "a <= b   (operator)", "lessorequal", {"", "", "2 <= 2"}},
      {{">"}, "a > b   (operator)", "greaterthan", {"", "", "2 > 1"}},
      {{">="}, "a >= b   (operator)", "greaterorequal", {"", "", "2 >= 3"}},
      {{"as"},
       "x as Type   (Type: Long Single Double Currency Boolean Text Date)",
       nullptr,
       {"21 ConvertWide, 22 ConvertNarrow",
        "x converted to the type by the slots as they are: a number by the conversion slots "
        "(not range-checked: 1e300 as Long is 2147483647), a text parsed, a date counted, a "
        "number rendered as Text or made a Date",
        "2.5 as Long"}},
      {{"let"},
       "Let name = value",
       nullptr,
       {"", "assigns the value to the variable (Let may be left out); the value keeps its type",
        "Let rate = 0.05"}},
      {{"ans"}, "ans", nullptr, {"", "the last result, a variable of its own", "ans * 2"}},
      {{"help"},
       "help, help NAME",
       nullptr,
       {"",
        "how to use the command; help NAME tells what an operation, short name, constant, "
        "operator or word of the grammar does (help SquareRoot( too)",
        "help mod"}},
      {{"quit", "exit"}, "quit, exit", nullptr, {"", "leaves the command, as Ctrl-D does", "quit"}},
      {{"true", "false"},
       "True, False",
       nullptr,
       {"", "the truth values, a Boolean: -1 and 0", "True"}},
      {{"#", "#...#", "#null#"},
       "#2000-01-01 12:00:00#, #null#   (a date)",
       nullptr,
       {"",
        "a date of the years 100 to 9999, the time optional, made by the host; #null# is "
        "the null date (1899-12-30 00:00:00); after a number, # makes a Double (7#)",
        "#2000-01-01# + 1.5"}},
      {{"&h", "&o", "&"},
       "&hFF, &o17   (hexadecimal and octal digits)",
       nullptr,
       {"",
        "a Long in hexadecimal or octal digits; with a suffix the bits of a Double (#), "
        "Single (!) or Currency (@): &h3FF0000000000000# is 1; after a number, & makes a "
        "Long (7&)",
        "&hFF + &o17"}},
      {{"@", "@locale", "@fail"},
       "2.5@, @locale ..., @fail ...",
       nullptr,
       {"",
        "after a number, a Currency (2.5@); at the start of a line a directive: @locale "
        "decimal=\",\" grouping=\".\" symbol=\"$\" digits=2 sets the host's locale "
        "(@locale default resets it), @fail createObject|getLocaleInfo|createDate on|off "
        "makes those host calls fail",
        "2.5@ * 3"}},
      {{"!"}, "2.5!   (a Single)", nullptr, {"", "after a number, a Single", "0.1! * 3"}},
      {{"\"", "\"text\""},
       "\"text\"   (a text)",
       nullptr,
       {"", "a text, handed to the slots as a host text; \"\" inside is one quote",
        "TextToNumber(\"1,234.5\")"}},
      {{"[", "[]"},
       "[1, -2.5, 3]   (cash flows)",
       nullptr,
       {"", "a list of Doubles, handed to the finance slots as a host array",
        "NetPresentValue(0.1, [-100, 60, 60])"}},
  };
  return words;
}

const GrammarWord* FindGrammarWord(const std::string& key) {
  for (const GrammarWord& w : GrammarWords()) {
    for (const char* n : w.names) {
      if (key == n) return &w;
    }
  }
  return nullptr;
}

// "SquareRoot(", "SquareRoot()" and " sqrt " all name SquareRoot: Tab
// completes an operation with its "(".
std::string NameKey(const std::string& name) {
  std::string key = Lower(name);
  const size_t a = key.find_first_not_of(" \t");
  // For " sqrt " the first non-blank is at 1 and the last at 4, so 4 characters are kept; a name
  // of blanks alone becomes empty.
  key = a == std::string::npos ? "" : key.substr(a, key.find_last_not_of(" \t") + 1 - a);
  // The size checks keep a bare "()" or "(" as it is instead of reducing it to an empty key.
  if (key.size() > 2 && key.compare(key.size() - 2, 2, "()") == 0) key.resize(key.size() - 2);
  if (key.size() > 1 && key.back() == '(') key.pop_back();
  return key;
}

}  // namespace

std::vector<GrammarHelp> GrammarHelpEntries() {
  std::vector<GrammarHelp> out;
  for (const GrammarWord& w : GrammarWords()) {
    // Words without an operation give their own slots, which may be empty; the phrase for "none"
    // is added in HelpFor alone.
    const std::string slots =
        w.operation != nullptr ? OperationTable().at(w.operation).doc.slots : w.doc.slots;
    out.push_back({w.names.front(), slots, w.doc.example});
  }
  return out;
}

std::optional<std::string> HelpFor(const std::string& name) {
  const std::string key = NameKey(name);
  if (const GrammarWord* w = FindGrammarWord(key);
      w != nullptr && OperationTable().count(key) == 0) {
    // A copy, since the shared table is const and the slots and summary may be replaced below.
    OperationDoc d = w->doc;
    std::string summary = d.summary;
    if (w->operation != nullptr) {
      const Operation& op = OperationTable().at(w->operation);
      summary = std::string(op.doc.summary) + ", the same call as " + op.usage;
      d.slots = op.doc.slots;
    }
    // The doc holds a bare pointer into the local summary, which therefore has to outlive the
    // Entry call; Entry returns a string of its own.
    d.summary = summary.c_str();
    return Entry(w->title, "", d, d.slots[0] != 0 ? d.slots : "none: the command's own");
  }
  if (const Constant* c = FindConstant(key)) {
    return Entry(c->name, "", c->doc, "none: a constant (a variable of the same name hides it)");
  }
  const auto& table = OperationTable();
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  const Operation& op = it->second;
  // The key may be a short name, but ShortNamesOf needs the operation's own name; so asking for
  // any alias lists all of them.
  const std::string own = Lower(op.Name());
  const std::string slots = op.doc.slots[0] != 0 ? op.doc.slots : "none: the command's own";
  return Entry(op.usage, ShortNamesOf(own), op.doc, slots);
}

std::string HelpHint(const std::string& name) {
  // Uses the same key as HelpFor, so a trailing "(" or outer blanks don't count as a difference
  // from the known names.
  return Suggestion(NameKey(name), OperationTable(), {});
}

std::string OperationList(size_t width) {
  std::vector<std::string> usages;
  for (const auto& [key, op] : Canonical()) usages.push_back(op->usage);
  std::vector<std::string> shortNames;
  for (const auto& [alias, name] : ShortNames()) shortNames.push_back(alias);
  std::vector<std::string> constants;
  for (const Constant& c : Constants()) constants.emplace_back(c.name);
  // Each Wrapped call ends its own last line, so the three blocks need no separator.
  return Wrapped(usages, "  ", width) + Wrapped(shortNames, "  short names:  ", width) +
         Wrapped(constants, "  constants:  ", width);
}

std::string OperationsMarkdown() {
  std::string s =
      "| Operation | Short names | Slots | What it gives | Example |\n"
      "|---|---|---|---|---|\n";
  // A bare "|" would end the table cell, even between backticks; "a|b" becomes "a\|b".
  const auto cell = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
  };
  for (const auto& [key, op] : Canonical()) {
    const std::string names = ShortNamesOf(key);
    // The backticks are left out when there are no short names, as an empty pair would show up as
    // text.
    s += "| `" + cell(op->usage) + "` | " + (names.empty() ? "" : "`" + names + "`") + " | " +
         cell(op->doc.slots[0] != 0 ? op->doc.slots : "none") + " | " + cell(op->doc.summary) +
         " | `" + cell(op->doc.example) + "` |\n";
  }
  // Constants follow the operations, with an empty short-name cell and "none" for the slots to
  // keep five columns.
  for (const Constant& c : Constants()) {
    s += "| `" + std::string(c.name) + "` |  | none | " + cell(c.doc.summary) + " | `" +
         c.doc.example + "` |\n";
  }
  return s;
}

}  // namespace numrt::cli
