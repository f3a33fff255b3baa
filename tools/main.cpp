// numrt: a calculator that hosts the numeric runtime library.  It loads
// libnumrt.so as any host does (_libConstructor, then the table), with the
// reference host as its host, and evaluates expressions in the host
// language's numeric model; see docs/cli.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "expression/evaluator.h"
#include "expression/session.h"
#include "expression/syntax.h"
#include "expression/vectors.h"
#include "interactive.h"
#include "numrt/library_loader.h"
#include "usage.h"

namespace {

using namespace numrt::expression;
using namespace numrt::cli;

struct Options {
  bool explain = false, type = false, bits = false, noLocale = false, lines = false,
       fromStdin = false;
  bool localeSeparatorsGiven = false;
  // check: replay a recording with the reference host as it is, leaving
  // out the recorded host's locale lines and failure points.
  bool referenceHost = false;
  std::string library;
  std::vector<std::string> words;
  numrt::refhost::LocaleSettings locale;
};

// The one shape of every message about a line: the place, the message, and
// the line with a caret under the part concerned (control characters
// escaped, a long line cut to a window around the caret).
void ShowError(const std::string& where, const std::string& text, int column,
               const std::string& message) {
  std::cout.flush();
  std::cerr << "numrt: " << where;
  if (column > 0) std::cerr << (where.empty() ? "" : ", ") << "column " << column;
  std::cerr << (where.empty() && column <= 0 ? "" : ": ") << message << "\n";
  if (column <= 0) return;
  // Each character as shown, with its width.
  std::vector<std::string> pieces;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t length = std::max<size_t>(1, DecodeUtf8(text, i, &cp));
    pieces.push_back(EscapeForDisplay(text.substr(i, length)));
    i += length;
  }
  const auto width = [&](size_t k) {
    return pieces[k].size() == 4 && pieces[k][0] == '\\' ? 4 : 1;
  };
  const size_t target = std::min(static_cast<size_t>(column - 1), pieces.size());
  size_t first = 0;
  int before = 0;  // display columns from the first piece shown to the caret
  for (size_t k = 0; k < target; ++k) before += width(k);
  while (before > 40) before -= width(first++);
  std::string shown;
  int used = 0;
  size_t k = first;
  for (; k < pieces.size() && used + width(k) <= 80; ++k) {
    shown += pieces[k];
    used += width(k);
  }
  const std::string lead = first > 0 ? "..." : "";
  std::cerr << "  " << lead << shown << (k < pieces.size() ? "..." : "") << "\n  "
            << std::string(lead.size() + static_cast<size_t>(before), ' ') << "^\n";
}

// Evaluates one line and prints its value; false on any error.
bool RunLine(Session& session, const Options& o, const std::string& text,
             const std::string& where) {
  LineOptions lo;
  lo.bits = o.bits;
  lo.type = o.type;
  const LineResult r = EvaluateLine(session, text, lo);
  switch (r.status) {
    case LineResult::Status::kValue: std::cout << EscapeForDisplay(r.shown) << "\n"; return true;
    case LineResult::Status::kNothing:
      if (o.lines) std::cout << "\n";
      return true;
    case LineResult::Status::kInterrupted:
      std::cout.flush();
      std::cerr << "numrt: interrupted: the line is dropped, the variables are kept (quit or "
                   "Ctrl-D leaves)\n";
      return false;
    default:
      if (o.lines) std::cout << kFailedLineMarker << "\n";
      ShowError(where, text, r.column, r.message);
      return false;
  }
}

// The vector-file format's comment and directive lines work on standard
// input too; false on a malformed directive.
bool RunInputLine(Session& session, const Options& o, std::string line, const std::string& where) {
  const size_t lead = line.find_first_not_of(" \t\r");
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  if (lead == std::string::npos || IsCommentLine(line.substr(lead))) {
    if (o.lines) std::cout << "\n";
    return true;
  }
  if (line[lead] == '@') {
    const auto fault = ApplyDirective(line.substr(lead), session.host());
    if (o.lines) std::cout << (fault ? kFailedLineMarker : "") << "\n";
    if (!fault) return true;
    ShowError(where, line, fault->column + CharacterColumn(line, lead) - 1, fault->message);
    return false;
  }
  const bool ok = RunLine(session, o, line, where);
  session.host().Collect();
  return ok;
}

bool RunStream(Session& session, const Options& o) {
  bool ok = true;
  std::string line;
  int number = 0;
  for (;;) {
    const ReadStatus status = ReadLine(std::cin, &line, kMaxLineLength);
    if (status == ReadStatus::kEnd) break;
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (status == ReadStatus::kTooLong) {
      SkipRestOfLine(std::cin);
      if (o.lines) std::cout << kFailedLineMarker << "\n";
      ShowError(where, "", 0,
                "a line longer than " + std::to_string(kMaxLineLength) + " bytes is skipped");
      ok = false;
      continue;
    }
    if (!RunInputLine(session, o, line, where)) ok = false;
  }
  if (std::cin.bad()) {
    ShowError("", "", 0, "a read error on standard input after line " + std::to_string(number));
    ok = false;
  }
  return ok;
}

bool TakeValue(int argc, char** argv, int* i, std::string* value) {
  const std::string arg = argv[*i];
  const size_t eq = arg.find('=');
  if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    *value = arg.substr(eq + 1);
    return true;
  }
  if (*i + 1 >= argc) return false;
  *value = argv[++*i];
  return true;
}

int Usage(const std::string& problem) {
  std::cerr << "numrt: " << problem << "\n" << kUsage << "(numrt --help tells more)\n";
  return 2;
}

// --help, or --help NAME for one operation; the exit status.
int ShowHelp(int argc, char** argv, int i) {
  if (i + 1 >= argc || argv[i + 1][0] == '-') {
    std::cout << HelpText();
    return 0;
  }
  const std::string name = argv[i + 1];
  if (const auto text = HelpFor(name)) {
    std::cout << *text;
    return 0;
  }
  std::cerr << "numrt: no help for '" << EscapeForDisplay(name) << "'" << HelpHint(name) << "\n";
  return 2;
}

bool IsNegativeNumber(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' &&
         (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.' || arg[1] == '&' ||
          arg[1] == '(' || arg[1] == ' ');
}

// Parses the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, Options* o) {
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsDone || arg.size() < 2 || arg[0] != '-' || IsNegativeNumber(arg)) {
      if (arg == "-" && !optionsDone) {
        o->fromStdin = true;
      } else {
        o->words.push_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    if (arg[1] != '-') {
      // Short options combine: -xt is -x -t.
      for (size_t k = 1; k < arg.size(); ++k) {
        switch (arg[k]) {
          case 'x': o->explain = true; break;
          case 't': o->type = true; break;
          case 'b': o->bits = true; break;
          case 'l': o->lines = true; break;
          case 'h': return ShowHelp(argc, argv, i);
          case 'V': return 3;
          default: return Usage("unknown option -" + std::string(1, arg[k]) + " in " + arg);
        }
      }
      continue;
    }
    const std::string name = arg.substr(0, arg.find('='));
    std::string value;
    if (name == "--explain") {
      o->explain = true;
    } else if (name == "--type") {
      o->type = true;
    } else if (name == "--bits") {
      o->bits = true;
    } else if (name == "--lines") {
      o->lines = true;
    } else if (name == "--help") {
      return ShowHelp(argc, argv, i);
    } else if (name == "--version") {
      return 3;
    } else if (name == "--no-locale") {
      o->noLocale = true;
    } else if (name == "--host") {
      if (!TakeValue(argc, argv, &i, &value)) return Usage("--host needs a value");
      if (value != "reference")
        return Usage("--host takes reference (the recorded host's locale and failures left out)");
      o->referenceHost = true;
    } else if (name == "--library" || name == "--decimal" || name == "--grouping" ||
               name == "--currency-symbol" || name == "--currency-digits") {
      if (!TakeValue(argc, argv, &i, &value)) return Usage(name + " needs a value");
      if (name == "--library") {
        o->library = value;
      } else if (name == "--decimal") {
        o->locale.decimalSeparator = FromUtf8(value);
        if (auto refusal = SeparatorRefusal("decimal", *o->locale.decimalSeparator))
          return Usage(*refusal);
        o->localeSeparatorsGiven = true;
      } else if (name == "--grouping") {
        o->locale.thousandsSeparator = FromUtf8(value);
        if (auto refusal = SeparatorRefusal("grouping", *o->locale.thousandsSeparator))
          return Usage(*refusal);
        o->localeSeparatorsGiven = true;
      } else if (name == "--currency-symbol") {
        o->locale.currencySymbol = FromUtf8(value);
        if (auto refusal = CurrencySymbolRefusal(*o->locale.currencySymbol)) return Usage(*refusal);
      } else {
        const auto n = ParseWholeNumber(value);
        if (!n)
          return Usage("--currency-digits needs a whole number, not '" + EscapeForDisplay(value) +
                       "'");
        o->locale.currencyDigits = *n;
      }
    } else {
      return Usage("unknown option " + EscapeForDisplay(arg));
    }
  }
  return -1;
}

// The library defines a result for colliding separators, but on the
// command line they are most likely a slip: say so, and how to set both.
void WarnAboutSeparators(const Options& o) {
  if (!o.localeSeparatorsGiven || o.locale.decimalSeparator != o.locale.thousandsSeparator ||
      !o.locale.decimalSeparator) {
    return;
  }
  const std::string s = ToUtf8(*o.locale.decimalSeparator);
  std::cerr << "numrt: warning: the decimal and the grouping separator are both '"
            << EscapeForDisplay(s)
            << "', so renderings mix them up; set both, e.g. --decimal , --grouping .\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Arguments as UTF-8 on every platform (on Windows the narrow argv would
  // carry the console's code page).
  std::vector<std::string> arguments = numrt::loader::Utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& a : arguments) utf8Argv.push_back(a.data());
  utf8Argv.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = utf8Argv.data();

  Options o;
  int status = ParseOptions(argc, argv, &o);
  const bool version = status == 3;
  if (status >= 0 && !version) return status;
  WarnAboutSeparators(o);

  Library library;
  std::string message;
  if (!library.Load(o.library, argv[0], &message)) {
    std::cerr << "numrt: " << message << "\n";
    return 2;
  }
  if (version) {
    std::cout << "numrt " << kVersion << "\nlibrary " << library.path() << "\n";
    return 0;
  }
  auto makeHost = [&] {
    auto host = std::make_unique<numrt::refhost::ReferenceHost>();
    host->locale = o.locale;
    host->fail.createObject = o.noLocale;
    return host;
  };

  if (!o.words.empty() && o.words[0] == "check") {
    if (o.fromStdin) o.words.push_back("-");
    if (o.words.size() < 2) return Usage("check needs a vector file");
    int failed = 0;
    for (size_t f = 1; f < o.words.size(); ++f) {
      // Each file gets a host and an instance of its own.
      auto host = makeHost();
      int failures;
      {
        Session session(library, *host);
        if (!session.ok()) {
          std::cerr << "numrt: _libConstructor gave no instance\n";
          return 2;
        }
        if (o.explain) session.explain = &std::cout;
        session.replayWithReferenceHost = o.referenceHost;
        failures = CheckFile(o.words[f], session, std::cout);
      }
      if (failures != 0) ++failed;
      if (!host->faults.empty()) {
        std::cout << o.words[f] << ": host fault: " << host->faults.front() << "\n";
        ++failed;
      }
    }
    return failed == 0 ? 0 : 1;
  }
  if (o.fromStdin && !o.words.empty()) return Usage("give an expression or '-', not both");

  auto host = makeHost();
  bool ok = true;
  {
    Session session(library, *host);
    if (!session.ok()) {
      std::cerr << "numrt: _libConstructor gave no instance\n";
      return 2;
    }
    if (o.explain) session.explain = &std::cout;
    if (!o.words.empty()) {
      std::string text;
      for (const std::string& w : o.words) text += (text.empty() ? "" : " ") + w;
      ok = RunLine(session, o, text, "");
    } else if (numrt::loader::InputIsTerminal() && !o.lines) {
      // One session for all lines: the random generator and the locale
      // objects live on from line to line as in a host program.
      ok = RunInteractive(library.path(), session, [&](const std::string& line, int number) {
        return RunInputLine(session, o, line, "line " + std::to_string(number));
      });
    } else {
      ok = RunStream(session, o);
    }
  }
  std::cout.flush();
  if (!host->faults.empty()) {
    std::cerr << "numrt: the host saw a misuse of its objects: " << host->faults.front() << "\n";
    ok = false;
  }
  return ok ? 0 : 1;
}
